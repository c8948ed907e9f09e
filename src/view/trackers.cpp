/*
 * Runs mouse drags as blocking calls, so a tracker returns once its drag has ended. TrackMove,
 * TrackLine and TrackResize lay a TrackOverlay over the viewport and start a TrackLoop, whose
 * callback turns cursor positions into a new outline. TrackHand runs the loop without an overlay
 * and reports movement to its caller. While it runs, the loop filters the events of the whole
 * application and swallows mouse, wheel and key press events. The modifiers stay in a shared
 * variable that outlives the loop, for TrackEndModifiers to read.
 */
#include "view/trackers.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/view_ops.h"

namespace q {
namespace {

// Set when a loop starts and again at each mouse event it sees, so a key let go after the last
// mouse event still counts as held.
Qt::KeyboardModifiers g_endModifiers;

// A still image of the view with the outline drawn over it.
class TrackOverlay : public QWidget {
 public:
  explicit TrackOverlay(QWidget* viewport) : QWidget(viewport) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Taken before show(), so that the overlay is not part of its own picture.
    still_ = viewport->grab();
    setGeometry(viewport->rect());
    show();
  }
  // Replaces the outline (a region in view pixels); only the changed part
  // is drawn again.
  void setOutline(const QPainterPath& path, bool hatched) {
    // Takes in the old outline as well as the new one, so that the old one is wiped by the still
    // image.
    QRect dirty = shape_.boundingRect().toAlignedRect().united(path.boundingRect().toAlignedRect());
    shape_ = path;
    hatched_ = hatched;
    update(dirty.adjusted(-2, -2, 2, 2));
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    // WA_OpaquePaintEvent means that Qt clears nothing beforehand. The still image must refill the
    // area first, as inverting an outline that is already there would cancel it.
    p.drawPixmap(e->rect(), still_, e->rect());
    if (shape_.isEmpty()) return;
    // Inverting keeps the outline visible on any colour.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(Qt::NoPen);
    p.setBrush(hatched_ ? QBrush(Qt::white, Qt::DiagCrossPattern) : QBrush(Qt::white));
    p.drawPath(shape_);
  }

 private:
  QPixmap still_;
  QPainterPath shape_;
  bool hatched_ = false;
};

// With odd-even filling only the ring between the two nested rectangles is painted: a 10 x 10
// rectangle with width 1 keeps an 8 x 8 hole. The overlay fills paths without a pen, so an outline
// has to be an area like this.
QPainterPath frameOf(const QRect& r, int width = 1) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  path.addRect(r);
  path.addRect(r.adjusted(width, width, -width, -width));
  return path;
}

// Runs until every button is up, feeding each cursor position (view pixels)
// to `moved`. Every mouse event goes to the tracker meanwhile, and so do the
// keys: Esc cancels, the others reach nothing but the menu keys, which the
// frame holds back until the drag is over.
class TrackLoop : public QObject {
 public:
  TrackLoop(ChartView* view, Qt::MouseButtons held) : view_(view), held_(held) {}

  void run(const std::function<void(QPoint)>& moved) {
    moved_ = moved;
    g_endModifiers = QApplication::keyboardModifiers();
    // With no button held there is no release to wait for, so the loop is not entered and the
    // caller keeps its starting values.
    if (!held_ || !view_) return;
    QWidget* vp = view_->viewport();
    qApp->installEventFilter(this);
    // The offscreen platform has no grab; the filter sees every event anyway.
    bool grab = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (grab) vp->grabMouse();
    QPointer<QWidget> guard(vp);
    connect(vp, &QObject::destroyed, &loop_, &QEventLoop::quit);
    loop_.exec();
    qApp->removeEventFilter(this);
    // The guard is null if the viewport was destroyed meanwhile, which also ends the loop.
    if (guard && grab) guard->releaseMouse();
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        g_endModifiers = me->modifiers();
        // The filter sees events meant for any widget, so the position is taken from global
        // coordinates. The release passes through here too, which makes the drop point count.
        if (view_) moved_(view_->viewport()->mapFromGlobal(me->globalPosition().toPoint()));
        // On a release, buttons() no longer holds the button just let go, so NoButton means the
        // last one is up.
        if (e->type() == QEvent::MouseButtonRelease && me->buttons() == Qt::NoButton) loop_.quit();
        return true;
      }
      case QEvent::ShortcutOverride:
        // Esc belongs to the drag, whatever shortcut it might also be.
        if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape) return false;
        // Accepting the override makes Qt deliver Esc as an ordinary KeyPress, which the next case
        // turns into a cancel.
        e->accept();
        return true;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
          cancelled_ = true;
          loop_.quit();
        }
        return true;
      case QEvent::KeyRelease:
      case QEvent::Wheel: return true;
      // Ends the drag without marking it cancelled, so the trackers return the last position
      // reached.
      case QEvent::ApplicationDeactivate: loop_.quit(); return false;
      default: return false;
    }
  }

 private:
  QPointer<ChartView> view_;
  Qt::MouseButtons held_;
  QEventLoop loop_;
  std::function<void(QPoint)> moved_;
  bool cancelled_ = false;

 public:
  bool cancelled() const { return cancelled_; }
};

}  // namespace

Qt::KeyboardModifiers TrackEndModifiers() { return g_endModifiers; }

void SetChartCursor(int shape) {
  ChartChildWindow* child = activeChildWindow();
  if (!child || !child->view()) return;
  QWidget* vp = child->view()->viewport();
  switch (shape) {
    case 0: vp->unsetCursor(); break;
    case -1: vp->setCursor(Qt::WaitCursor); break;
    case 10: vp->setCursor(Qt::CrossCursor); break;
    case 11: vp->setCursor(Qt::SizeAllCursor); break;
    case 12: vp->setCursor(Qt::ClosedHandCursor); break;
    case 13: vp->setCursor(Qt::PointingHandCursor); break;
    default: vp->unsetCursor(); break;
  }
}

QPoint TrackMove(ChartView* view, const PixelRect& r, QPoint press, Qt::MouseButtons held) {
  if (!view) return {};
  view->viewport()->setCursor(Qt::SizeAllCursor);
  // The right and bottom of a PixelRect lie one past the last pixel, while this QRect constructor
  // takes the last pixel itself: left 10 and right 30 give a width of 20.
  QRect rect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
  MoveTrack track(press.x(), press.y());
  bool cancelled = false;
  {
    TrackOverlay overlay(view->viewport());
    TrackLoop loop(view, held);
    loop.run([&](QPoint c) {
      if (track.update(c.x(), c.y()))
        overlay.setOutline(frameOf(rect.translated(track.outlineDx(), track.outlineDy())), true);
    });
    cancelled = loop.cancelled();
  }
  view->viewport()->unsetCursor();
  // A cancelled move looks the same to the caller as no move.
  if (cancelled) return {};
  int dx = 0, dy = 0;
  track.result(dx, dy);
  return {dx, dy};
}

// Follows the end in view pixels and converts it to chart units only after the drop; Esc returns
// endChart itself, unconverted.
QPoint TrackLine(ChartView* view, QPoint startChart, QPoint endChart, Qt::MouseButtons held) {
  if (!view) return endChart;
  QPoint a = view->pixelOf(startChart), end = view->pixelOf(endChart);
  // Turns the line into a filled strip one pixel wide, since the overlay draws no pen strokes.
  auto lineShape = [&](QPoint b) {
    QPainterPathStroker stroker;
    stroker.setWidth(1);
    QPainterPath line(a);
    line.lineTo(b);
    return stroker.createStroke(line);
  };
  {
    TrackOverlay overlay(view->viewport());
    overlay.setOutline(lineShape(end), false);
    TrackLoop loop(view, held);
    loop.run([&](QPoint c) {
      if (c == end) return;
      end = c;
      overlay.setOutline(lineShape(end), false);
    });
    if (loop.cancelled()) return endChart;
  }
  return view->chartPointAt(end);
}

QSize TrackResize(ChartView* view, QPoint press, const PixelRect& r, const ResizeLimits& limits,
                  int aspectW, int aspectH, Qt::MouseButtons held) {
  int w = r.right - r.left, h = r.bottom - r.top;
  if (!view) return {w, h};
  view->viewport()->setCursor(Qt::PointingHandCursor);
  ResizeTrack track(press.x(), press.y(), r, limits, aspectW, aspectH);
  auto outline = [&](int ww, int hh) {
    QRect rect(r.left, r.top, ww, hh);
    QPainterPath path = frameOf(rect);
    // A solid grip inside the bottom right corner. For a 100 pixel wide outline at x 0, right() is
    // 99 and the grip covers 94 to 98; as the third rectangle there, it makes the odd-even count
    // odd and is filled.
    path.addRect(QRect(QPoint(rect.right() - 5, rect.bottom() - 5), QSize(5, 5)));
    return path;
  };
  {
    TrackOverlay overlay(view->viewport());
    overlay.setOutline(outline(w, h), false);
    TrackLoop loop(view, held);
    loop.run([&](QPoint c) {
      int nw = 0, nh = 0;
      track.sizeAt(c.x(), c.y(), nw, nh);
      if (nw == w && nh == h) return;
      w = nw;
      h = nh;
      overlay.setOutline(outline(w, h), false);
    });
    if (loop.cancelled()) {
      // w and h have followed the cursor, so a cancel has to put the starting size back.
      w = r.right - r.left;
      h = r.bottom - r.top;
    }
  }
  view->viewport()->unsetCursor();
  return {w, h};
}

// Reports steps, not a total: cursor positions 100, 104, 101 give +4 and then -3. Steps already
// reported stand when Esc ends the drag.
void TrackHand(ChartView* view, QPoint press, Qt::MouseButtons held,
               const std::function<void(int, int)>& moved) {
  if (!view) return;
  QPoint last = view->viewport()->mapToGlobal(press);
  bool first = true;
  TrackLoop loop(view, held);
  loop.run([&](QPoint c) {
    QPoint g = view->viewport()->mapToGlobal(c);
    if (g == last) return;
    // Set at the first real movement, so a plain click does not change the cursor.
    if (first) view->viewport()->setCursor(Qt::ClosedHandCursor);
    first = false;
    moved(g.x() - last.x(), g.y() - last.y());
    last = g;
  });
  view->viewport()->unsetCursor();
}

}  // namespace q
