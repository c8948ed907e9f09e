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

bool isViewOnly(int c) { return c == 271 || c == 272 || (c >= 274 && c <= 283) || c == 713; }

// Commands carried out by a dialog, on the current document.
using DialogCommand = std::function<void(QWidget* owner)>;
const std::map<int, DialogCommand>& dialogCommands() {
  static const std::map<int, DialogCommand> table{
      {106, [](QWidget* owner) { ShowGetInfo(owner); }},
      {157, [](QWidget* owner) { RunEditFrameDialog(owner); }},
      {158, [](QWidget* owner) { AddCaption(owner); }},
      {205, [](QWidget* owner) { RunLinesDialog(owner); }},
      {206,
       [](QWidget* owner) {
         const bool ctrl = heldKeys().ctrl;
         // Without Ctrl the new sizes are laid out again.
         if (RunFontsDialog(owner, ctrl) == 1 && !ctrl)
           if (ChartDocRef d = CurrentDoc()) ChartCommand(600 + d.orientation());
       }},
      {207, [](QWidget* owner) { RunColorsDialog(owner); }},
      {301, [](QWidget* owner) { RunLegendGridCommand(owner); }},
      {302, [](QWidget* owner) { RunTimelineFontsCommand(owner); }},
      {351, [](QWidget* owner) { RunAddPerspectiveCommand(owner); }},
      {352, [](QWidget* owner) { RunEditAllPerspectivesCommand(owner); }},
      {354, [](QWidget* owner) { RunOpenPerspectiveSetCommand(owner); }},
      {355, [](QWidget* owner) { RunSavePerspectiveSetCommand(owner); }},
      {303, [](QWidget* owner) { RunColorsDialog(owner); }},
      {357, [](QWidget*) { RunCleanUpCommand(357); }},
      {358, [](QWidget*) { RunCleanUpCommand(358); }},
      {366,
       [](QWidget* owner) {
         ChartDocRef d = CurrentDoc();
         uint16_t pages = d ? static_cast<uint16_t>(d.pagesAcross()) : 1;
         if (AskNumber(pages, 148, owner) == 1) SetTimelineWidthInPages(pages);
       }},
      {386,
       [](QWidget* owner) {
         uint16_t height = 9;
         if (ChartDocRef d = CurrentDoc(); d && d.timeline())
           height = TimelineHeader(MemLock(d.timeline())).barHeight(), MemUnlock(d.timeline());
         if (AskNumber(height, 149, owner) == 1) SetTimelineBarHeight(height);
       }},
  };
  return table;
}

}  // namespace

bool DispatchHandles(int c) {
  if (isViewOnly(c) || c == 714 || c == 715 || dialogCommands().count(c)) return true;
  if (c >= 601 && c <= 606) return ShellHasStartCommand(c);
  return ChartCommandHandles(c);
}

int DispatchChartCommand(int c, intptr_t) {
  ChartDocRef d = CurrentDoc();
  if (!d || !DispatchHandles(c)) return 0;
  installHooks();
  if (c == 271 || c == 272) {
    SetZoom(d.zoom() + (c == 271 ? -1 : 1));
  } else if (c >= 274 && c <= 283) {
    SetZoom(c - 273);
  } else if (c == 713) {
    std::vector<std::pair<QString, int>> levels;
    for (int z = 1; z <= 10; ++z) levels.push_back({QStringLiteral("%1:1").arg(z), z});
    if (int z = popupChoice(levels, d.zoom())) SetZoom(z);
  } else if (c == 714) {
    std::vector<std::pair<QString, int>> keys{
        {"Birth Date", 331}, {"Death Date", 332}, {"Age", 333}, {"Last Name", 334}};
    if (d.chartKind() == kTimelineDescendants) keys.push_back({"Descendants", 335});
    CommandKeys held = heldKeys();
    if (int s = popupChoice(keys, 330 + d.dragMode())) ChartCommand(s, held);
  } else if (c == 715) {
    std::vector<std::pair<QString, int>> modes{{"Single", 181},
                                               {"Branch", 182},
                                               {"Global", 183},
                                               {"Generation", 184},
                                               {"Generation+", 185}};
    if (int m = popupChoice(modes, 180 + d.dragMode())) ChartCommand(m);
  } else if (auto it = dialogCommands().find(c); it != dialogCommands().end()) {
    it->second(activeChildWindow());
    // What a dialog changed shows as soon as it closes.
    InvalidateChartView(activeChildWindow());
  } else if (c >= 601 && c <= 606) {
    // Posted after a chart is built: the shell also places its pictures.
    ShellRunStartCommand(c);
  } else {
    ChartCommand(c, heldKeys());
  }
  return 1;
}

}  // namespace q
