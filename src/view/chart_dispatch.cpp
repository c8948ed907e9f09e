#include "view/chart_dispatch.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <map>

#include "dialogs/colors_dialog.h"
#include "dialogs/fonts_dialog.h"
#include "dialogs/frame_dialog.h"
#include "dialogs/get_info_dialog.h"
#include "dialogs/legend_grid_dialog.h"
#include "dialogs/lines_dialog.h"
#include "dialogs/number_dialog.h"
#include "dialogs/perspective_dialog.h"
#include "dialogs/timeline_fonts_dialog.h"
#include "document/chart_doc.h"
#include "document/records.h"
#include "foundation/commands.h"
#include "shell/build_chart.h"
#include "timeline/perspectives.h"
#include "tree/chart_commands.h"
#include "tree/layout_hooks.h"
#include "view/caption_mouse.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/view_ops.h"

namespace q {
namespace {

// Centre the view on the source person's box.
void showSourcePerson(ChartDocRef d) {
  ChartChildWindow* child = activeChildWindow();
  if (!child || IsTimelineKind(d.chartKind()) || !d.boxes()) return;
  ChartRect r;
  ListBounds(d.boxes(), static_cast<int32_t>(d.sourceBox()), r);
  int z = std::clamp<int>(d.zoom(), kMinZoom, kMaxZoom);
  ChartView* v = child->view();
  int h = std::max((r.left + r.right) / 2 / z - v->viewport()->width() / 2, 0);
  int w = std::max((r.top + r.bottom) / 2 / z - v->viewport()->height() / 2, 0);
  v->setScrollMaxima(std::max(h, v->horizontalScrollBar()->maximum()),
                     std::max(w, v->verticalScrollBar()->maximum()));
  v->setScrollPositions(h, w);
  SetScrollOrigin(v->horizontalScrollBar()->value() * z, v->verticalScrollBar()->value() * z);
  v->viewport()->update();
}

// What the core's commands ask of the active chart window.
class ActiveWindowHooks : public ChartViewHooks {
 public:
  void resetChartView(bool keepScroll) override {
    int32_t x = 0, y = 0;
    GetScrollOrigin(x, y);
    ResetChartView();
    if (keepScroll) SetScrollOrigin(x, y);
  }
  void scrollToSourceBox() override {
    if (ChartDocRef d = CurrentDoc()) showSourcePerson(d);
  }
  void repaint() override { InvalidateChartView(activeChildWindow()); }
  // The frame brings its menus up to date after every routed command.
  void refreshMenus() override {}
  void closeChart() override {
    // Destroyed without the close question: the chart is only half built.
    if (ChartChildWindow* child = activeChildWindow()) child->deleteLater();
  }
};

void installHooks() {
  static ActiveWindowHooks hooks;
  setChartViewHooks(&hooks);
}

CommandKeys heldKeys() {
  Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier)};
}

// A popup of `items` at the mouse; the chosen command or 0.
int popupChoice(const std::vector<std::pair<QString, int>>& items, int checked) {
  QMenu menu;
  for (const auto& [text, command] : items) {
    QAction* a = menu.addAction(text);
    a->setData(command);
    a->setCheckable(true);
    a->setChecked(command == checked);
  }
  QAction* chosen = menu.exec(QCursor::pos());
  return chosen ? chosen->data().toInt() : 0;
}

bool isViewOnly(int c) {
  return c == Id(CommandId::ZoomIn) || c == Id(CommandId::ZoomOut) || kZoomCommands.contains(c) ||
         c == Id(CommandId::ZoomPopup);
}

// Commands carried out by a dialog, on the current document.
using DialogCommand = std::function<void(QWidget* owner)>;
const std::map<int, DialogCommand>& dialogCommands() {
  static const std::map<int, DialogCommand> table{
      {Id(CommandId::GetInfo), [](QWidget* owner) { ShowGetInfo(owner); }},
      {Id(CommandId::EditFrame), [](QWidget* owner) { RunEditFrameDialog(owner); }},
      {Id(CommandId::AddCaption), [](QWidget* owner) { AddCaption(owner); }},
      {Id(CommandId::Lines), [](QWidget* owner) { RunLinesDialog(owner); }},
      {Id(CommandId::TreeFonts),
       [](QWidget* owner) {
         const bool ctrl = heldKeys().ctrl;
         // Without Ctrl the new sizes are laid out again.
         if (RunFontsDialog(owner, ctrl) == 1 && !ctrl)
           if (ChartDocRef d = CurrentDoc()) ChartCommand(kStartCommands.command(d.orientation()));
       }},
      {Id(CommandId::TreeColors), [](QWidget* owner) { RunColorsDialog(owner); }},
      {Id(CommandId::LegendGrid), [](QWidget* owner) { RunLegendGridCommand(owner); }},
      {Id(CommandId::TimelineFonts), [](QWidget* owner) { RunTimelineFontsCommand(owner); }},
      {Id(CommandId::AddPerspective), [](QWidget* owner) { RunAddPerspectiveCommand(owner); }},
      {Id(CommandId::EditAllPerspectives),
       [](QWidget* owner) { RunEditAllPerspectivesCommand(owner); }},
      {Id(CommandId::OpenPerspectiveSet),
       [](QWidget* owner) { RunOpenPerspectiveSetCommand(owner); }},
      {Id(CommandId::SavePerspectiveSet),
       [](QWidget* owner) { RunSavePerspectiveSetCommand(owner); }},
      {Id(CommandId::TimelineColors), [](QWidget* owner) { RunColorsDialog(owner); }},
      {Id(CommandId::CleanUpLeft), [](QWidget*) { RunCleanUpCommand(Id(CommandId::CleanUpLeft)); }},
      {Id(CommandId::CleanUpSplit),
       [](QWidget*) { RunCleanUpCommand(Id(CommandId::CleanUpSplit)); }},
      {Id(CommandId::WidthOther),
       [](QWidget* owner) {
         ChartDocRef d = CurrentDoc();
         uint16_t pages = d ? static_cast<uint16_t>(d.pagesAcross()) : 1;
         if (AskNumber(pages, 148, owner) == 1) SetTimelineWidthInPages(pages);
       }},
      {Id(CommandId::BarHeightOther),
       [](QWidget* owner) {
         uint16_t height = 9;
         if (ChartDocRef d = CurrentDoc(); d && d.timeline())
           height = TimelineHeader(MemLockGuard(d.timeline()).bytes()).barHeight();
         if (AskNumber(height, 149, owner) == 1) SetTimelineBarHeight(height);
       }},
  };
  return table;
}

}  // namespace

bool DispatchHandles(int c) {
  if (isViewOnly(c) || c == Id(CommandId::SortPopup) || c == Id(CommandId::DragPopup) ||
      dialogCommands().count(c))
    return true;
  if (kStartCommands.contains(c)) return ShellHasStartCommand(c);
  return ChartCommandHandles(c);
}

int DispatchChartCommand(int c, intptr_t) {
  ChartDocRef d = CurrentDoc();
  if (!d || !DispatchHandles(c)) return 0;
  installHooks();
  if (c == Id(CommandId::ZoomIn) || c == Id(CommandId::ZoomOut)) {
    SetZoom(d.zoom() + (c == Id(CommandId::ZoomIn) ? -1 : 1));
  } else if (kZoomCommands.contains(c)) {
    SetZoom(kZoomCommands.value(c));
  } else if (c == Id(CommandId::ZoomPopup)) {
    std::vector<std::pair<QString, int>> levels;
    for (int z = 1; z <= 10; ++z) levels.push_back({QStringLiteral("%1:1").arg(z), z});
    if (int z = popupChoice(levels, d.zoom())) SetZoom(z);
  } else if (c == Id(CommandId::SortPopup)) {
    std::vector<std::pair<QString, int>> keys{{"Birth Date", Id(CommandId::SortBirth)},
                                              {"Death Date", Id(CommandId::SortDeath)},
                                              {"Age", Id(CommandId::SortAge)},
                                              {"Last Name", Id(CommandId::SortLastName)}};
    if (d.chartKind() == kTimelineDescendants)
      keys.push_back({"Descendants", Id(CommandId::SortDescendants)});
    CommandKeys held = heldKeys();
    if (int s = popupChoice(keys, kSortCommands.command(d.dragMode()))) ChartCommand(s, held);
  } else if (c == Id(CommandId::DragPopup)) {
    std::vector<std::pair<QString, int>> modes{{"Single", Id(CommandId::DragSingle)},
                                               {"Branch", Id(CommandId::DragBranch)},
                                               {"Global", Id(CommandId::DragGlobal)},
                                               {"Generation", Id(CommandId::DragGeneration)},
                                               {"Generation+", Id(CommandId::DragGenerationPlus)}};
    if (int m = popupChoice(modes, kDragModeCommands.command(d.dragMode()))) ChartCommand(m);
  } else if (auto it = dialogCommands().find(c); it != dialogCommands().end()) {
    it->second(activeChildWindow());
    // What a dialog changed shows as soon as it closes.
    InvalidateChartView(activeChildWindow());
  } else if (kStartCommands.contains(c)) {
    // Posted after a chart is built: the shell also places its pictures.
    ShellRunStartCommand(c);
  } else {
    ChartCommand(c, heldKeys());
  }
  return 1;
}

}  // namespace q
