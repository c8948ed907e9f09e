/*
 * Decides what a press on a chart view does and sees it through. OnViewButtonDown publishes the
 * view, buttons and modifiers in file-wide variables, lists the chart's layers front to back with
 * a handler for each, and hands the list to OfferPress; a press nobody takes goes to emptySpace,
 * which pans, toggles the zoom or starts a popup timer. The handlers read those variables, run a
 * tracker or dialog, then change the document and repaint. PressScope counts nested presses, so
 * that the hook and the work queued by AfterPress wait until the outermost one has ended.
 */
#include "view/mouse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "dialogs/bar_dialog.h"
#include "dialogs/color_groups_dialog.h"
#include "dialogs/legend_grid_dialog.h"
#include "dialogs/perspective_dialog.h"
#include "document/chart_doc.h"
#include "document/records.h"
#include "document/related_links.h"
#include "foundation/commands.h"
#include "foundation/record_list.h"
#include "platform/qt_draw_context.h"
#include "render/hit_test.h"
#include "render/render_pass.h"
#include "timeline/bar_edit.h"
#include "timeline/legend.h"
#include "timeline/perspectives_mouse.h"
#include "tree/adjust.h"
#include "tree/box_edit.h"
#include "tree/line_routing.h"
#include "tree/undo.h"
#include "view/caption_mouse.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/status_strip.h"
#include "view/trackers.h"
#include "view/view_ops.h"

namespace q {
namespace {

DoubleClickMemory g_clicks;
QPointer<QTimer> g_popup;  // a Control press's popup, waiting for the double-click time
// Set only while OnViewButtonDown runs and null again afterwards; the buttons and modifiers below
// keep the values of the last press.
ChartView* g_view = nullptr;
Qt::MouseButtons g_buttons;
Qt::KeyboardModifiers g_modifiers;
// A count and not a flag, because a press can arrive while an earlier one is still being handled;
// only the return to zero ends the press.
int g_pressDepth = 0;
std::vector<std::function<void()>> g_afterPress;
std::function<void()> g_pressEnded;

// Does nothing while a press is open; the queue stays as it is, and the outermost PressScope
// schedules another run. The queue is swapped out before the calls, so a function that calls
// AfterPress again adds to a fresh list and not to the one being walked.
void runAfterPress() {
  if (g_pressDepth > 0) return;
  std::vector<std::function<void()>> due;
  due.swap(g_afterPress);
  for (auto& f : due) f();
}

// The press being handled, from the dispatcher's entry to its return.
class PressScope {
 public:
  PressScope() { ++g_pressDepth; }
  ~PressScope() {
    // What waited runs from the event loop, after the view's handler has
    // returned: a close may delete the view.
    if (--g_pressDepth > 0) return;
    if (!g_afterPress.empty()) QTimer::singleShot(0, qApp, runAfterPress);
    // At once, not from the event loop: a key already queued behind the
    // release must find the menus up to date.
    if (g_pressEnded) g_pressEnded();
  }
  PressScope(const PressScope&) = delete;
  PressScope& operator=(const PressScope&) = delete;
};

// Looks up the active window on each call, so a window that has gone since the press began gives
// null and the status text is dropped.
StatusStrip* strip() {
  ChartChildWindow* c = activeChildWindow();
  return c ? c->statusStrip() : nullptr;
}
void setStatus(const QString& text) {
  if (StatusStrip* s = strip()) s->setText(text);
}
void repaint() { InvalidateChartView(activeChildWindow()); }

// The text of a record up to its first tab or carriage return.
QString firstLine(ListHandle list, int32_t i, int16_t fixedSize) {
  // With no tab or carriage return, find_first_of gives npos and substr keeps the whole text.
  std::string text = ListRecordText(list, i, fixedSize);
  text = text.substr(0, text.find_first_of("\t\r"));
  return StringFromAnsi(text);
}

// Runs f on record i of list while it is bound; false when there is none.
template <class F>
bool withRecord(ListHandle list, int32_t i, F f) {
  if (!list) return false;
  ListBinding bound(list);
  uint8_t* p = i >= 0 && i < bound.count() ? bound[i] : nullptr;
  if (!p) return false;
  f(p);
  return true;
}

bool hits(ListHandle list, int32_t i, int px, int py) {
  bool hit = false;
  withRecord(list, i, [&](uint8_t* p) { hit = HitObject(p, px, py); });
  return hit;
}

// An absent record leaves the rectangle as PixelRect's default.
PixelRect pixelRectOf(ListHandle list, int32_t i) {
  PixelRect r;
  withRecord(list, i, [&](uint8_t* p) { r = ObjectPixelRect(CurrentViewMapping(), p); });
  return r;
}

// Scrolls so that chart point (cx, cy) lies mid-view, stopping at the left and top edges. Here h
// is the horizontal bar position and w the vertical one, both in pixels. At zoom 1, cx = 3000 in a
// view 800 wide gives h = 3000 - 400 = 2600; cx = 300 would give -100 and becomes 0.
void centreOn(ChartView* v, int32_t cx, int32_t cy) {
  ChartDocRef d = CurrentDoc();
  int z = std::clamp<int>(d.zoom(), kMinZoom, kMaxZoom);
  int h = cx / z - v->viewport()->width() / 2;
  int w = cy / z - v->viewport()->height() / 2;
  h = std::max(h, 0);
  w = std::max(w, 0);
  // The maxima must grow before the positions are set, because a scroll bar clamps its value to
  // its range. They are never lowered here.
  v->setScrollMaxima(std::max(h, v->horizontalScrollBar()->maximum()),
                     std::max(w, v->verticalScrollBar()->maximum()));
  v->setScrollPositions(h, w);
  // setScrollPositions leaves the stored origin alone, so it is written here, from the values the
  // bars really took. The origin is in chart units: bar position times zoom.
  SetScrollOrigin(v->horizontalScrollBar()->value() * z, v->verticalScrollBar()->value() * z);
  v->viewport()->update();
}

// A double click on empty space switches between zoom 1 and the last other zoom. Leaving that zoom
// saves it with the bar ranges and positions, so that the next double click can bring back the
// same view.
void zoomToggle(ChartView* v, int px, int py) {
  ChartDocRef d = CurrentDoc();
  if (!d) return;
  if (d.zoom() != 1) {
    d.savedZoom() = d.zoom();
    d.savedScrollMax(0) = static_cast<uint32_t>(v->horizontalScrollBar()->maximum());
    d.savedScrollMax(1) = static_cast<uint32_t>(v->verticalScrollBar()->maximum());
    d.savedScrollPos(0) = static_cast<uint32_t>(v->horizontalScrollBar()->value());
    d.savedScrollPos(1) = static_cast<uint32_t>(v->verticalScrollBar()->value());
    // Must come before the zoom command: chartPointAt uses the current zoom and origin, and the
    // same pixel would name another chart point afterwards.
    QPoint c = v->chartPointAt(QPoint(px, py));
    if (ChartChildWindow* child = activeChildWindow()) child->command(Id(CommandId::Zoom1));
    centreOn(v, c.x(), c.y());
    return;
  }
  // A saved zoom of 0 or 1 means there is no view to go back to, so the Zoom3 command is run
  // instead.
  if (d.savedZoom() < 2) {
    if (ChartChildWindow* child = activeChildWindow()) child->command(Id(CommandId::Zoom3));
    return;
  }
  SetChartCursor(10);
  d.zoom() = std::min<uint16_t>(d.savedZoom(), kMaxZoom);
  int h = static_cast<int32_t>(d.savedScrollPos(0)), w = static_cast<int32_t>(d.savedScrollPos(1));
  // Ranges first, then positions, or the bars would clamp the saved positions to the ranges of
  // zoom 1.
  v->setScrollMaxima(static_cast<int32_t>(d.savedScrollMax(0)),
                     static_cast<int32_t>(d.savedScrollMax(1)));
  v->setScrollPositions(h, w);
  SetScrollOrigin(h * d.zoom(), w * d.zoom());
  v->viewport()->update();
  SetChartCursor(0);
  if (ChartChildWindow* child = activeChildWindow()) child->statusStrip()->setZoom(d.zoom());
}

// Runs when no object took the press. The double click is tested before Control, so a Control
// double click also toggles the zoom and opens no popup.
void emptySpace(ChartView* v, int px, int py, bool isDouble) {
  ChartDocRef d = CurrentDoc();
  if (!d) return;
  if (isDouble) {
    zoomToggle(v, px, py);
    return;
  }
  if (g_modifiers & Qt::ControlModifier) {
    // The Drag popup (tree charts) or the Sort popup (timelines), once the
    // double-click time has passed without another press. A timeline bar
    // takes only double clicks, so the first press of a Control double click
    // on a bar lands here; its second press belongs to the bar.
    QPointer<ChartChildWindow> child = activeChildWindow();
    if (!child) return;
    const int command =
        Id(IsTimelineKind(d.chartKind()) ? CommandId::SortPopup : CommandId::DragPopup);
    // The window owns the timer, so closing it while the popup waits deletes the timer, and
    // g_popup becomes null by itself.
    g_popup = new QTimer(child);
    g_popup->setSingleShot(true);
    QObject::connect(g_popup, &QTimer::timeout, g_popup, [child, command] {
      // deleteLater, because the timer is still emitting the signal that runs this function.
      // g_popup is cleared before the command, so a press that arrives while the popup is open has
      // no timer to delete.
      g_popup->deleteLater();
      g_popup = nullptr;
      if (child) child->command(command);
    });
    g_popup->start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    return;
  }
  QPoint c = v->chartPointAt(QPoint(px, py));
  setStatus(PositionReadout(c.x(), c.y(), d.printScale(), d.pageWidth(), d.pageHeight(),
                            static_cast<int32_t>(d.pagesDown())));
  QScrollBar* hb = v->horizontalScrollBar();
  QScrollBar* vb = v->verticalScrollBar();
  // A hand movement of 10 pixels to the right lowers the horizontal bar by 10, which moves the
  // chart 10 to the right. setValue goes through scrollContentsBy, and that stores the new origin.
  TrackHand(v, QPoint(px, py), g_buttons, [&](int dx, int dy) {
    // The chart follows the hand.
    hb->setValue(hb->value() - dx);
    vb->setValue(vb->value() - dy);
  });
  setStatus(QString());
}

}  // namespace

bool PressInProgress() { return g_pressDepth > 0; }

// During a press the function is only queued, and PressScope starts the timer at the end.
// Otherwise each call starts its own; the first to fire empties the queue and the later ones find
// nothing to do.
void AfterPress(std::function<void()> f) {
  g_afterPress.push_back(std::move(f));
  if (g_pressDepth == 0) QTimer::singleShot(0, qApp, runAfterPress);
}

ChartView* PressView() { return g_view; }
Qt::MouseButtons PressButtons() { return g_buttons; }
Qt::KeyboardModifiers PressModifiers() { return g_modifiers; }

// Each call counts as a press, so it may be asked only once per press; OnViewButtonDown passes the
// answer on to the handlers. The clock starts at the first call, and the double-click interval is
// read once and kept.
bool IsDoubleClick(int px, int py) {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  static int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  return g_clicks.press(clock.elapsed(), px, py, interval);
}

// The press-ended hook goes too, so whoever relies on it must set it again. The press depth is
// left to PressScope.
void ResetMouseState() {
  g_clicks = DoubleClickMemory{};
  g_view = nullptr;
  g_buttons = {};
  g_modifiers = {};
  g_afterPress.clear();
  g_pressEnded = nullptr;
}

void SetPressEndedHook(std::function<void()> hook) { g_pressEnded = std::move(hook); }

// Scales the chart position by printScale percent and takes 72 units to the inch. Pages are
// numbered down each column, then across. With scale 100, pages of 540 by 720 and two pages down,
// the point (600, 800) lies in column 1, row 1, counted from 0: page 1 * 2 + 1 + 1 = 4, shown as
// 8.33", 11.11", page 4. A page size of zero counts as 1 to avoid dividing by zero.
QString PositionReadout(int32_t cx, int32_t cy, int printScale, int pageWidth, int pageHeight,
                        int pagesDown) {
  int64_t sx = int64_t{cx} * printScale / 100, sy = int64_t{cy} * printScale / 100;
  int64_t page = sx / std::max(pageWidth, 1) * pagesDown + sy / std::max(pageHeight, 1) + 1;
  auto inches = [](int64_t s) {
    return QString("%1.%2\"").arg(s / 72).arg((s % 72) * 100 / 72, 2, 10, QChar('0'));
  };
  return QString("%1, %2, page %3").arg(inches(sx), inches(sy)).arg(page);
}

// A single press drags the box. A double click deletes it with Control and Shift, writes its
// related link with Control, adds a person with Shift, and otherwise opens the edit dialog. Once
// the pixel is on the box the result is 1, even when nothing changes, so that no layer below sees
// the press.
int TreeBoxMouse(int32_t i, int px, int py, bool isDouble) {
  ChartDocRef d = CurrentDoc();
  if (!d || !hits(d.boxes(), i, px, py)) return 0;
  ChartView* v = g_view;
  if (!isDouble) {
    setStatus(firstLine(d.boxes(), i, kBoxFixedSize));
    QPoint off = TrackMove(v, pixelRectOf(d.boxes(), i), QPoint(px, py), g_buttons);
    setStatus(QString());
    // No movement means a plain click: the box stays put and nothing is repainted.
    if (off.isNull()) return 1;
    // The tracker's modifiers are joined with those of the press, so a key reported by either one
    // counts for the drop.
    Qt::KeyboardModifiers m = TrackEndModifiers() | g_modifiers;
    DragBox(i, off.x(), off.y(), m & Qt::ControlModifier, m & Qt::ShiftModifier);
    repaint();
    return 1;
  }
  bool ctrl = g_modifiers & Qt::ControlModifier, shift = g_modifiers & Qt::ShiftModifier;
  if (ctrl && shift) {
    DeleteBoxCommand(i);
    repaint();
    return 1;
  }
  if (ctrl) {
    // The family-tree program reads the person named in the related-links file.
    int32_t link = 0;
    withRecord(d.boxes(), i, [&](uint8_t* p) { link = BoxRecord(p).relatedLink(); });
    WriteRelatedLink(link);
    return 1;
  }
  if (shift) {
    AddPersonCommand(i);
    repaint();
    return 1;
  }
  switch (RunEditBoxDialog(i, false)) {
    case kEditBoxOk:
      // The edited text may need a different size, so the box is measured again before the trim is
      // applied.
      withRecord(d.boxes(), i, [](uint8_t* p) { MeasureBoxOnReference(BoxRecord(p)); });
      ApplyTrim();
      // The edit has no undo step; the pending one would bring the old box back.
      RecordUndo(0, kUndoNone);
      break;
    // Returns before the modified flag is set below, so a cancelled dialog does not mark the chart
    // as changed.
    case kEditBoxCancel: return 1;
    case kEditBoxDelete:
      // The undo step is recorded while record i still exists. Extent and lines are worked out
      // after the deletion, from the boxes that remain.
      RecordUndo(i, kUndoDeleteBox);
      DeleteBoxAndDependants(i);
      ResetChartExtent();
      RouteAllLines();
      break;
    case kEditBoxAdd:
      // The box is stored as edited and a person is added: neither can be undone.
      AddPersonCommand(i);
      break;
    case kEditBoxColorGroups:
      RecordUndo(i, kUndoColorGroup);
      RunColorGroupsDialog(v, i);
      break;
    default: break;
  }
  d.modified() = 1;
  repaint();
  return 1;
}

// What the timeline handlers need from the view, for the object whose
// pixel rectangle is `rect`.
TimelineMouse timelineMouse(const PixelRect& rect, int px, int py) {
  TimelineMouse m;
  m.ctrl = g_modifiers & Qt::ControlModifier;
  m.shift = g_modifiers & Qt::ShiftModifier;
  ChartView* v = g_view;
  const Qt::MouseButtons buttons = g_buttons;
  m.trackMove = [v, rect, px, py, buttons](std::string_view status) {
    setStatus(StringFromAnsi(status));
    QPoint off = TrackMove(v, rect, QPoint(px, py), buttons);
    setStatus(QString());
    return YearPoint{off.x(), off.y()};
  };
  m.trackResize = [v, px, py, buttons](const ViewRect& start, const SizeLimits& limits) {
    // Turns position and size into edges: x = 10 with width 50 gives a right edge of 60.
    PixelRect r{start.x, start.y, start.x + start.width, start.y + start.height};
    ResizeLimits l{limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight};
    QSize size = TrackResize(v, QPoint(px, py), r, l, 0, 0, buttons);
    return YearPoint{size.width(), size.height()};
  };
  m.legendDialog = [v] { return LegendGridDialog(v); };
  m.perspectiveDialog = [v](int32_t event) { return PerspectiveEventDialog(event, v); };
  m.barDialog = [v](int32_t bar) { return TimelineBarDialog(bar, v); };
  m.writeRelatedLink = [](uint32_t person) { WriteRelatedLink(static_cast<int32_t>(person)); };
  m.normalizePositions = [](int32_t event) {
    ChartDocRef d = CurrentDoc();
    if (!d) return;
    // A negative index stands for the legend; any other names the one event whose record is
    // adjusted.
    if (event >= 0) {
      withRecord(d.events(), event, [](uint8_t* p) { NormalizePositions(p); });
      return;
    }
    // The legend: the whole chart moves clear of the edges, as after a box
    // drag, and the legend's undo step takes it back.
    NormalizeChartPositions(d.undo());
  };
  m.resetExtent = [] { ResetChartExtent(); };
  m.repaint = [] { repaint(); };
  // Nothing to do at this point: the press-ended hook brings the menus up to date when the press
  // is over.
  m.refreshMenus = [] {};
  return m;
}

// Returns what the handler that took the press returned, or 0 when it went to empty space. Without
// a view or a current document it leaves at once, and the press does not count towards a double
// click.
int OnViewButtonDown(ChartView* view, QPoint pixel, Qt::MouseButtons held,
                     Qt::KeyboardModifiers modifiers) {
  ChartDocRef d = CurrentDoc();
  if (!view || !d) return 0;
  // Any further press takes the place of a popup still waiting.
  delete g_popup.data();
  PressScope scope;
  g_view = view;
  g_buttons = held;
  g_modifiers = modifiers;
  int px = pixel.x(), py = pixel.y();
  bool isDouble = IsDoubleClick(px, py);
  bool timeline = IsTimelineKind(d.chartKind());
  ListHandle boxes = d.boxes(), captions = d.captions(), events = d.events();
  std::vector<PressLayer> layers;
  // The picture list is offered twice, here for layer 1 and at the end for layer 0. The handler
  // refuses pictures of the other layer, so each is reached at its own depth.
  layers.push_back({d.pictures(), false, [](int32_t i, int x, int y, bool dbl) {
                      return OnPictureButtonDown(i, x, y, dbl, 1);
                    }});
  layers.push_back({captions, false, [](int32_t i, int x, int y, bool dbl) {
                      return CaptionMouseDown(i, x, y, dbl, PressModifiers()) ? 1 : 0;
                    }});
  layers.push_back({events, false, [events](int32_t i, int x, int y, bool dbl) {
                      return PerspectiveMouse(i, x, y, dbl,
                                              timelineMouse(pixelRectOf(events, i), x, y));
                    }});
  if (timeline) {
    layers.push_back({boxes, false, [boxes](int32_t i, int x, int y, bool dbl) {
                        return BarMouse(i, x, y, dbl, timelineMouse(pixelRectOf(boxes, i), x, y));
                      }});
    // The legend is a single object, so this entry has no list and its handler ignores the index.
    // The rectangle is read from the timeline block, which is unlocked again before LegendMouse
    // runs.
    layers.push_back({0, true, [](int32_t, int x, int y, bool dbl) {
                        ChartDocRef d = CurrentDoc();
                        PixelRect r;
                        if (uint8_t* t = d && d.timeline() ? MemLock(d.timeline()) : nullptr) {
                          r = ObjectPixelRect(CurrentViewMapping(), t);
                          MemUnlock(d.timeline());
                        }
                        return LegendMouse(x, y, dbl, timelineMouse(r, x, y));
                      }});
  } else {
    layers.push_back({boxes, false, TreeBoxMouse});
  }
  layers.push_back({d.pictures(), false, [](int32_t i, int x, int y, bool dbl) {
                      return OnPictureButtonDown(i, x, y, dbl, 0);
                    }});
  int taken = OfferPress(layers, px, py, isDouble);
  if (!taken) emptySpace(view, px, py, isDouble);
  g_view = nullptr;
  return taken;
}

}  // namespace q
