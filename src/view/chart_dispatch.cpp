/*
 * Runs a command on the current chart by the layer it has in the command table: the view commands
 * in the table here, the shell's start commands, or the core's ChartCommand for the rest.
 * DispatchHandles answers whether a command has a handler, and DispatchChartCommand asks it first,
 * so an unhandled command changes nothing. Before a command runs, a hooks object is installed
 * through which the core reaches the chart window that is active at the time of each call. Popups
 * feed their choice back into the same zoom and chart commands, and commands marked as dialogs are
 * followed by a repaint.
 */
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
#include "shell/menu_state.h"
#include "timeline/perspectives.h"
#include "tree/chart_commands.h"
#include "tree/command_table.h"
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
  // Timelines and charts without a box list have no source box to show.
  if (!child || IsTimelineKind(d.chartKind()) || !d.boxes()) return;
  ChartRect r;
  ListBounds(d.boxes(), static_cast<int32_t>(d.sourceBox()), r);
  // The zoom divides below, so it is clamped to the allowed range first.
  int z = std::clamp<int>(d.zoom(), kMinZoom, kMaxZoom);
  ChartView* v = child->view();
  // h is the horizontal position and w the vertical one, both in view pixels. A box from 1000 to
  // 1200 at zoom 2 has its centre at pixel 550; a viewport 400 wide then scrolls to 550 - 200 =
  // 350. A box near the top or left edge would give a negative position, so 0 is the least.
  int h = std::max((r.left + r.right) / 2 / z - v->viewport()->width() / 2, 0);
  int w = std::max((r.top + r.bottom) / 2 / z - v->viewport()->height() / 2, 0);
  // The maxima are raised first, because a scroll bar limits its value to its range; they are
  // never lowered here.
  v->setScrollMaxima(std::max(h, v->horizontalScrollBar()->maximum()),
                     std::max(w, v->verticalScrollBar()->maximum()));
  v->setScrollPositions(h, w);
  // The origin is in chart units and is taken from the positions the bars really accepted, so that
  // drawing and hit testing agree with them.
  SetScrollOrigin(v->horizontalScrollBar()->value() * z, v->verticalScrollBar()->value() * z);
  v->viewport()->update();
}

// What the core's commands ask of the active chart window.
class ActiveWindowHooks : public ChartViewHooks {
 public:
  void resetChartView(bool keepScroll) override {
    int32_t x = 0, y = 0;
    // Read before the reset so that keepScroll can put the old origin back after it.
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
  // One object serves all charts: it holds no window and looks up the active one in each call, so
  // installing it again for every command does no harm.
  static ActiveWindowHooks hooks;
  setChartViewHooks(&hooks);
}

CommandKeys heldKeys() {
  // Asks for the state of the keyboard now, not the state at the last event handled, so the moment
  // of the call matters.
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
  // Blocks until the menu closes. A dismissed menu gives 0, which the callers treat as no choice,
  // so no item may carry 0 as its number.
  QAction* chosen = menu.exec(QCursor::pos());
  return chosen ? chosen->data().toInt() : 0;
}

// The popups list the items of their menu, by the items' texts.
std::vector<std::pair<QString, int>> choicesOf(int first, int last) {
  std::vector<std::pair<QString, int>> out;
  // Numbers in the range without a row in the command table are skipped.
  for (int c = first; c <= last; ++c)
    if (const CommandInfo* row = FindCommand(c))
      out.push_back({PlainMenuText(QString::fromUtf8(row->text)), c});
  return out;
}

void sortPopup(ChartDocRef d) {
  // The popup offers the whole sort range only for a descendants timeline; for other charts it
  // ends at Sort Last Name.
  const int last =
      d.chartKind() == kTimelineDescendants ? kSortCommands.last() : Id(CommandId::SortLastName);
  // The keys are read before the popup opens, as they may be released by the time an item is
  // chosen.
  CommandKeys held = heldKeys();
  if (int s = popupChoice(choicesOf(Id(kSortCommands.first), last),
                          kSortCommands.command(d.dragMode())))
    ChartCommand(s, held);
}

void dragPopup(ChartDocRef d) {
  if (int m = popupChoice(choicesOf(Id(kDragModeCommands.first), kDragModeCommands.last()),
                          kDragModeCommands.command(d.dragMode())))
    ChartCommand(m);
}

// The view's own commands (those of the View layer in the command table), on
// the current document: zoom, the popups, and the dialogs, after which the
// chart is repainted.
struct ViewCommand {
  // The command number is passed along so that one handler can serve a range of commands, as the
  // fixed zoom levels do.
  std::function<void(ChartDocRef d, int command, QWidget* owner)> run;
  bool dialog = false;
};

const std::map<int, ViewCommand>& viewCommands() {
  using C = CommandId;
  // Wraps a function that needs only the owner window and marks it as a dialog. f is copied into
  // the handler, since the table outlives this call.
  auto dialog = [](std::function<void(QWidget*)> f) {
    return ViewCommand{[f](ChartDocRef, int, QWidget* owner) { f(owner); }, true};
  };
  // Built once, on first use, and kept for the life of the program, so pointers to its entries
  // stay valid.
  static const std::map<int, ViewCommand> table = [&] {
    std::map<int, ViewCommand> t{
        {Id(C::ZoomIn), {[](ChartDocRef d, int, QWidget*) { SetZoom(d.zoom() - 1); }}},
        {Id(C::ZoomOut), {[](ChartDocRef d, int, QWidget*) { SetZoom(d.zoom() + 1); }}},
        {Id(C::ZoomPopup), {[](ChartDocRef d, int, QWidget*) {
           std::vector<std::pair<QString, int>> levels;
           // These items carry the zoom level itself, not a command number.
           for (int z = 1; z <= 10; ++z) levels.push_back({QStringLiteral("%1:1").arg(z), z});
           if (int z = popupChoice(levels, d.zoom())) SetZoom(z);
         }}},
        {Id(C::SortPopup), {[](ChartDocRef d, int, QWidget*) { sortPopup(d); }}},
        {Id(C::DragPopup), {[](ChartDocRef d, int, QWidget*) { dragPopup(d); }}},
        {Id(C::GetInfo), dialog([](QWidget* owner) { ShowGetInfo(owner); })},
        {Id(C::EditFrame), dialog([](QWidget* owner) { RunEditFrameDialog(owner); })},
        {Id(C::AddCaption), dialog([](QWidget* owner) { AddCaption(owner); })},
        {Id(C::Lines), dialog([](QWidget* owner) { RunLinesDialog(owner); })},
        {Id(C::TreeFonts), dialog([](QWidget* owner) {
           // Ctrl is read once, before the dialog opens: the same answer goes to the dialog and
           // decides about the layout after it, whatever keys are down when it closes.
           const bool ctrl = heldKeys().ctrl;
           // Without Ctrl the new sizes are laid out again.
           if (RunFontsDialog(owner, ctrl) == 1 && !ctrl)
             if (ChartDocRef d = CurrentDoc())
               ChartCommand(kStartCommands.command(d.orientation()));
         })},
        {Id(C::TreeColors), dialog([](QWidget* owner) { RunColorsDialog(owner); })},
        {Id(C::LegendGrid), dialog([](QWidget* owner) { RunLegendGridCommand(owner); })},
        {Id(C::TimelineFonts), dialog([](QWidget* owner) { RunTimelineFontsCommand(owner); })},
        {Id(C::AddPerspective), dialog([](QWidget* owner) { RunAddPerspectiveCommand(owner); })},
        {Id(C::EditAllPerspectives),
         dialog([](QWidget* owner) { RunEditAllPerspectivesCommand(owner); })},
        {Id(C::OpenPerspectiveSet),
         dialog([](QWidget* owner) { RunOpenPerspectiveSetCommand(owner); })},
        {Id(C::SavePerspectiveSet),
         dialog([](QWidget* owner) { RunSavePerspectiveSetCommand(owner); })},
        {Id(C::TimelineColors), dialog([](QWidget* owner) { RunColorsDialog(owner); })},
        {Id(C::CleanUpLeft), dialog([](QWidget*) { RunCleanUpCommand(Id(C::CleanUpLeft)); })},
        {Id(C::CleanUpSplit), dialog([](QWidget*) { RunCleanUpCommand(Id(C::CleanUpSplit)); })},
        {Id(C::WidthOther), dialog([](QWidget* owner) {
           ChartDocRef d = CurrentDoc();
           // The dialog starts from the chart's present width in pages, or from 1 without a
           // document.
           uint16_t pages = d ? static_cast<uint16_t>(d.pagesAcross()) : 1;
           if (AskNumber(pages, kSetWidthDialog, owner) == 1) SetTimelineWidthInPages(pages);
         })},
        {Id(C::BarHeightOther), dialog([](QWidget* owner) {
           // The value proposed when there is no timeline to read the bar height from.
           uint16_t height = 9;
           if (ChartDocRef d = CurrentDoc(); d && d.timeline())
             height = TimelineHeader(MemLockGuard(d.timeline()).bytes()).barHeight();
           if (AskNumber(height, kBarHeightDialog, owner) == 1) SetTimelineBarHeight(height);
         })},
    };
    // Adds the fixed zoom levels; the shared handler works out the level from the command number.
    for (int c = Id(kZoomCommands.first); c <= kZoomCommands.last(); ++c)
      t[c] = {[](ChartDocRef, int command, QWidget*) { SetZoom(kZoomCommands.value(command)); }};
    return t;
  }();
  return table;
}

const ViewCommand* viewCommand(int c) {
  // Null both for a command of another layer and for a View command without an entry in the table.
  if (!IsCommandOfLayer(c, CommandLayer::View)) return nullptr;
  auto it = viewCommands().find(c);
  return it == viewCommands().end() ? nullptr : &it->second;
}

}  // namespace

bool DispatchHandles(int c) {
  // A View command is settled here even when it has no handler; it is not offered to the other
  // layers.
  if (IsCommandOfLayer(c, CommandLayer::View)) return viewCommand(c) != nullptr;
  if (IsCommandOfLayer(c, CommandLayer::Start)) return ShellHasStartCommand(c);
  return ChartCommandHandles(c);
}

int DispatchChartCommand(int c, intptr_t) {
  ChartDocRef d = CurrentDoc();
  // 0 means that nothing ran. The 1 at the end says only that a handler was called, not that it
  // succeeded or that a dialog was accepted.
  if (!d || !DispatchHandles(c)) return 0;
  installHooks();
  if (const ViewCommand* view = viewCommand(c)) {
    view->run(d, c, activeChildWindow());
    // What a dialog changed shows as soon as it closes.
    if (view->dialog) InvalidateChartView(activeChildWindow());
  } else if (IsCommandOfLayer(c, CommandLayer::Start)) {
    // Posted after a chart is built: the shell also places its pictures.
    ShellRunStartCommand(c);
  } else {
    // The keys held now go along, since a chart command can act differently with Shift or Ctrl.
    ChartCommand(c, heldKeys());
  }
  return 1;
}

}  // namespace q
