#include "shell/menu_state.h"

#include <QAction>

#include "document/preferences.h"
#include "foundation/bytes.h"
#include "foundation/commands.h"
#include "platform/qt_draw_context.h"
#include "tree/box_edit.h"
#include "tree/start_commands.h"
#include "tree/undo.h"

namespace q {
namespace {

using C = CommandId;

class Rules {
 public:
  Rules(MenuBars& bars, MenuFamily f, const std::function<bool(int)>& available)
      : bars_(bars), f_(f), available_(available) {}
  void grey(CommandId c) { set(c, false); }
  void allow(CommandId c) { set(c, true); }
  void set(CommandId id, bool on) {
    if (QAction* a = bars_.action(f_, Id(id))) a->setEnabled(on && available_(Id(id)));
  }
  // Marks `chosen` alone among the commands first..last (none when 0).
  void checkOnly(int first, int last, int chosen) {
    for (int c = first; c <= last; ++c) bars_.check(f_, c, c == chosen);
  }
  void checkOnly(const CommandRun& run, int chosen) {
    checkOnly(Id(run.first), run.last(), chosen);
  }
  QString text(int c) {
    QAction* a = bars_.action(f_, c);
    return a ? PlainMenuText(a->text()) : QString();
  }

 private:
  MenuBars& bars_;
  MenuFamily f_;
  const std::function<bool(int)>& available_;
};

}  // namespace

QString PlainMenuText(const QString& text) {
  QString t = text.section('\t', 0, 0);
  QString out;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] == '&' && i + 1 < t.size()) ++i;
    out += t[i];
  }
  return out;
}

int UndoMenuText(ChartDocRef doc, QString& text) {
  std::string t;
  int result = UndoMenuText(doc, t);
  text = StringFromAnsi(t);
  return result;
}

MenuStateOutput UpdateMenuState(MenuBars& bars, MenuFamily f, const MenuStateInput& in) {
  MenuStateOutput out;
  for (QAction* a : bars.commandActions(f)) a->setEnabled(in.available(a->data().toInt()));
  ChartDocRef d = in.doc;
  if (f == MenuFamily::Frame || !d) return out;
  Rules r(bars, f, in.available);
  const bool timeline = f == MenuFamily::Timeline;
  const uint16_t kind = d.chartKind();

  // Edit menu.
  r.set(C::PastePicture, in.clipboardHasImage);
  QString undo;
  int canUndo = UndoMenuText(d, undo);
  bars.setText(f, Id(C::Undo), undo + "\tCtrl+Z");
  r.set(C::Undo, canUndo != 0);
  if (timeline) {
    MemLockGuard lock(d.timeline());
    TimelineHeader th(lock.bytes());
    int barHeight = th ? static_cast<int>(th.barHeight()) : 0;
    int depth = th ? static_cast<int>(th.barShadowDepth()) : 0;
    r.checkOnly(kBarHeightCommands, kBarHeightCommands.command(barHeight));
    r.checkOnly(Id(C::ShadowNone), Id(C::Shadow7), ShadowCommand(depth));
  }

  // Orientation and trimming (tree charts).
  if (!timeline && kind != kNoChartKind) {
    int orientation = d.orientation();
    r.checkOnly(kOrientationCommands, kOrientationCommands.command(orientation));
    if (orientation == kTopToBottom) {
      r.allow(C::TrimEach);
      for (C c : {C::TrimJustify, C::TrimUniform, C::TrimByGeneration, C::Squeeze}) r.grey(c);
    } else if (orientation == kWaterfall) {
      for (C c : {C::TrimEach, C::TrimByGeneration, C::TrimJustify, C::TrimUniform}) r.allow(c);
      r.grey(C::Squeeze);
    } else if (orientation == kLeftToRight) {
      r.set(C::TrimEach, kind != kEnhancedHourglass);
      r.grey(C::TrimJustify);
      r.grey(C::TrimUniform);
      r.allow(C::TrimByGeneration);
      r.allow(C::Squeeze);
    }
  }

  // Drag mode or sort order.
  r.set(C::Waterfall, kind != kEnhancedHourglass && kind != kPedigreeWithSiblings);
  int mode = d.dragMode();
  r.checkOnly(kDragModeCommands, kDragModeCommands.command(mode));
  if (mode < 1 || mode > 5) {
    mode = kDragBranch;
    d.dragMode() = kDragBranch;
  }
  if (timeline) {
    int32_t perspectives = d.events() ? ListOccupied(d.events()) : 0;
    for (C c : {C::EditAllPerspectives, C::DeleteAllPerspectives, C::SavePerspectiveSet})
      r.set(c, perspectives > 0);
    r.set(C::SortDescendants, kind != kTimeline);
    out.modeText = r.text(kSortCommands.command(mode));
  } else {
    out.modeText = r.text(kDragModeCommands.command(mode));
  }

  // Zoom.
  int zoom = d.zoom();
  if (zoom < 1 || zoom > 10) {
    zoom = 1;
    d.zoom() = 1;
  }
  r.set(C::ZoomIn, zoom != 1);
  r.set(C::ZoomOut, zoom != 10);
  r.checkOnly(kZoomCommands, kZoomCommands.command(zoom));
  out.zoom = zoom;

  if (!timeline) {
    r.checkOnly(kTrimCommands, kTrimCommands.command(d.trimMode()));
    r.checkOnly(Id(C::ShadowNone), Id(C::Shadow7), ShadowCommand(prefs().fields().shadowDepth()));
    r.checkOnly(Id(C::BorderNone), Id(C::Border2Point),
                BorderCommand(prefs().fields().borderWidth()));
  }
  return out;
}

}  // namespace q
