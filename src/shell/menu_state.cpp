#include "shell/menu_state.h"

#include <QAction>

#include "document/preferences.h"
#include "foundation/bytes.h"
#include "platform/qt_draw_context.h"
#include "tree/undo.h"

namespace q {
namespace {

class Rules {
 public:
  Rules(MenuBars& bars, MenuFamily f, const std::function<bool(int)>& available)
      : bars_(bars), f_(f), available_(available) {}
  void grey(int c) { set(c, false); }
  void allow(int c) { set(c, true); }
  void set(int c, bool on) {
    if (QAction* a = bars_.action(f_, c)) a->setEnabled(on && available_(c));
  }
  void checkOnly(int first, int last, int chosen) {
    for (int c = first; c <= last; ++c) bars_.check(f_, c, c == chosen);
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
  r.set(153, in.clipboardHasImage);
  QString undo;
  int canUndo = UndoMenuText(d, undo);
  bars.setText(f, 151, undo + "\tCtrl+Z");
  r.set(151, canUndo != 0);
  if (timeline) {
    MemLockGuard lock(d.timeline());
    TimelineHeader th(lock.bytes());
    int barHeight = th ? static_cast<int>(th.barHeight()) : 0;
    int depth = th ? static_cast<int>(th.barShadowDepth()) : 0;
    r.checkOnly(381, 385, barHeight >= 8 && barHeight <= 12 ? 373 + barHeight : 0);
    r.checkOnly(261, 269, depth == 0 ? 261 : 262 + depth);
  }

  // Orientation and trimming (tree charts).
  if (!timeline && kind != kNoChartKind) {
    int orientation = d.orientation();
    r.checkOnly(201, 203, 200 + orientation);
    if (orientation == 1) {
      r.allow(231);
      for (int c : {233, 234, 232, 212}) r.grey(c);
    } else if (orientation == 2) {
      for (int c : {231, 232, 233, 234}) r.allow(c);
      r.grey(212);
    } else if (orientation == 3) {
      r.set(231, kind != kEnhancedHourglass);
      r.grey(233);
      r.grey(234);
      r.allow(232);
      r.allow(212);
    }
  }

  // Drag mode or sort order.
  r.set(202, kind != kEnhancedHourglass && kind != kPedigreeWithSiblings);
  int mode = d.dragMode();
  r.checkOnly(181, 185, 180 + mode);
  if (mode < 1 || mode > 5) {
    mode = 2;
    d.dragMode() = 2;
  }
  if (timeline) {
    int32_t perspectives = d.events() ? ListOccupied(d.events()) : 0;
    for (int c : {352, 353, 355}) r.set(c, perspectives > 0);
    r.set(335, kind != kTimeline);
    out.modeText = r.text(330 + mode);
  } else {
    out.modeText = r.text(180 + mode);
  }

  // Zoom.
  int zoom = d.zoom();
  if (zoom < 1 || zoom > 10) {
    zoom = 1;
    d.zoom() = 1;
  }
  r.set(271, zoom != 1);
  r.set(272, zoom != 10);
  r.checkOnly(274, 283, 273 + zoom);
  out.zoom = zoom;

  if (!timeline) {
    static const int trimItem[] = {0, 231, 232, 233, 234};
    int trim = d.trimMode();
    r.checkOnly(231, 234, trim >= 1 && trim <= 4 ? trimItem[trim] : 0);
    int depth = prefs().fields().shadowDepth();
    r.checkOnly(261, 269, depth == 0 ? 261 : 262 + depth);
    int border = prefs().fields().borderWidth();
    int chosen = border == -1 ? 251 : (border >= 0 && border <= 2 ? 253 + border : 0);
    r.checkOnly(251, 255, chosen);
  }
  return out;
}

}  // namespace q
