/*
 * Turns a press on a caption into a move, an edit, a deletion or a drag of its pointer tip, and
 * adds new captions through the dialog. The press is mapped from view pixels to chart units, then
 * tested against the caption's rectangle first and the pointer tip second. Drags work on a local
 * copy of the record; the list itself is changed afterwards, with the caller's binding released
 * meanwhile. An edit or an added caption clears the pending undo step, while a moved tip records
 * one.
 */
#include "view/caption_mouse.h"

#include <QCursor>
#include <QGuiApplication>
#include <QString>
#include <cstring>
#include <utility>

#include "dialogs/caption_dialog.h"
#include "document/chart_doc.h"
#include "foundation/record_list.h"
#include "platform/qt_draw_context.h"
#include "render/caption_painter.h"
#include "render/hit_test.h"
#include "tree/caption_edit.h"
#include "tree/undo.h"
#include "view/chart_child.h"
#include "view/mouse.h"
#include "view/status_strip.h"
#include "view/trackers.h"
#include "view/view_ops.h"

namespace q {
namespace {

CaptionTrackers& trackers() {
  static CaptionTrackers t;
  return t;
}

// The view's own trackers, on the press being dispatched.
QPoint trackMove(const uint8_t* record, int px, int py) {
  // An installed tracker wins. Without one and without a press being dispatched, the result is (0,
  // 0), which the caller takes as no move.
  if (trackers().trackMove) return trackers().trackMove(record, px, py);
  ChartView* view = PressView();
  if (!view) return {};
  return TrackMove(view, ObjectPixelRect(CurrentViewMapping(), record), QPoint(px, py),
                   PressButtons());
}

QPoint trackLine(QPoint start, QPoint end) {
  if (trackers().trackLine) return trackers().trackLine(start, end);
  ChartView* view = PressView();
  // With no view to drag in, the tip stays where it was.
  if (!view) return end;
  return TrackLine(view, start, end, PressButtons());
}

// Lets go of the caller's binding of the caption list for a while (a
// dialog, or a change to the list itself) and binds it again afterwards.
class ReleaseCaptions {
 public:
  // Only a binding of this very list is released, and held_ remembers it, so the destructor never
  // locks a list the caller had not bound.
  explicit ReleaseCaptions(ListHandle list) : list_(list), held_(ListBound() == list) {
    if (held_) ListUnlock(list_);
  }
  ~ReleaseCaptions() {
    if (held_) ListLock(list_);
  }

 private:
  ListHandle list_;
  bool held_;
};

void setStatus(const QString& text) {
  if (ChartChildWindow* child = activeChildWindow())
    if (StatusStrip* strip = child->statusStrip()) strip->setText(text);
}

void changed(bool extent) {
  ChartDocRef doc = CurrentDoc();
  if (doc) doc.modified() = 1;
  if (extent) ResetChartExtent();
  InvalidateChartView(activeChildWindow());
}

QString firstLine(ListHandle list, int32_t index) {
  const std::string text = ListRecordText(list, index, kCaptionFixedSize);
  // The text ends at the first tab or carriage return; when neither occurs, find_first_of gives
  // npos and substr keeps the whole text.
  const size_t end = text.find_first_of("\t\r");
  return StringFromAnsi(text.substr(0, end));
}

// Opens the dialog on an existing caption and applies its result.
void editCaption(QWidget* owner, ListHandle list, int32_t index) {
  int result;
  {
    ReleaseCaptions unbound(list);
    result = RunCaptionDialog(owner, index);
    if (result == kCaptionDelete) {
      DeleteCaptionWithUndo(index);
    } else if (result == kCaptionOk) {
      {
        // The inner block ends this binding before unbound gives the caller's one back.
        ListBinding bound(CurrentDoc().captions());
        MeasureCaption(CaptionRecord(bound[index]));
      }
      // The edit has no undo step; a pending one could bring the old caption back.
      RecordUndo(0, 0);
    }
  }
  if (result == kCaptionCancel) return;
  // Only a deletion recomputes the chart's extent here.
  changed(result == kCaptionDelete);
}

}  // namespace

void SetCaptionTrackers(CaptionTrackers t) { trackers() = std::move(t); }

bool CaptionMouseDown(int32_t index, int px, int py, bool isDouble) {
  return CaptionMouseDown(index, px, py, isDouble, QGuiApplication::queryKeyboardModifiers());
}

bool CaptionMouseDown(int32_t index, int px, int py, bool isDouble,
                      Qt::KeyboardModifiers modifiers) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return false;
  ListHandle list = doc.captions();
  uint8_t fixed[kCaptionFixedSize];
  // A bad index or a record shorter than the fixed part is refused, so the fields read below are
  // all filled.
  if (index < 0 || index >= ListCount(list) ||
      ListCopyOut(list, index, fixed, kCaptionFixedSize) < kCaptionFixedSize)
    return false;
  CaptionRecord c(fixed);
  // A zoom below 1 counts as 1; with 0 every pixel would map to the origin.
  const int zoom = doc.zoom() < 1 ? 1 : doc.zoom();
  // Widened to 64 bits so that the product and sum cannot overflow. At zoom 2 and origin 100,
  // pixel 30 becomes 30 * 2 + 100 = 160.
  const int64_t cx = static_cast<int64_t>(px) * zoom + static_cast<int32_t>(doc.originX());
  const int64_t cy = static_cast<int64_t>(py) * zoom + static_cast<int32_t>(doc.originY());
  // The borders do not count as inside: a caption at x 150 with width 10 takes 151 to 159, so 160
  // misses it.
  const bool inside = c.x() < cx && cx < static_cast<int64_t>(c.x()) + c.width() && c.y() < cy &&
                      cy < static_cast<int64_t>(c.y()) + c.height();

  if (inside) {
    if (!isDouble) {
      setStatus(firstLine(list, index));
      const QPoint offset = trackMove(fixed, px, py);
      setStatus(QString());
      // A press without a move is still a press on the caption, so it reports true but leaves the
      // document unmodified.
      if (offset.isNull()) return true;
      ReleaseCaptions unbound(list);
      // The tracker's offset is in view pixels, the move in chart units: 5 pixels at zoom 3 move
      // the caption by 15.
      MoveCaptionBy(index, offset.x() * zoom, offset.y() * zoom);
      changed(true);
      return true;
    }
    const bool deleteAtOnce =
        modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::ShiftModifier);
    if (deleteAtOnce) {
      {
        ReleaseCaptions unbound(list);
        DeleteCaptionWithUndo(index);
      }
      changed(true);
      return true;
    }
    editCaption(activeChildWindow(), list, index);
    return true;
  }

  if (!OnPointerTip(c, static_cast<int32_t>(cx), static_cast<int32_t>(cy))) return false;
  QPoint start(c.pointerStart(0), c.pointerStart(1)), tip(c.pointerTip(0), c.pointerTip(1));
  tip = trackLine(start, tip);
  // A drag given up with Esc, or a tip put back where it was, changes
  // nothing: the step before it stays the one that Undo takes back.
  uint8_t dropped[kCaptionFixedSize];
  // The drop is tried on a copy first, and comparing the bytes shows whether it would change the
  // record at all.
  std::memcpy(dropped, fixed, sizeof dropped);
  DropPointerTip(CaptionRecord(dropped), tip.x(), tip.y());
  if (std::memcmp(dropped, fixed, sizeof dropped) == 0) return true;
  // Must come before the drop below, because an undo record keeps the document's state at the time
  // it is taken.
  RecordUndo(index, kUndoMoveLine);
  {
    // Locals go in reverse order, so the new binding ends before the caller's is restored.
    ReleaseCaptions unbound(list);
    ListBinding bound(list);
    DropPointerTip(CaptionRecord(bound[index]), tip.x(), tip.y());
  }
  changed(false);
  return true;
}

int AddCaption(QWidget* owner) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return kCaptionCancel;
  // The caption is stored before the dialog opens, since the dialog works on a caption by its
  // index; any result but OK has to remove it again.
  const int32_t index = StoreNewCaption();
  if (index < 0) return kCaptionCancel;
  const int result = RunCaptionDialog(owner, index);
  doc = CurrentDoc();
  if (result == kCaptionOk) {
    ListBinding bound(doc.captions());
    MeasureCaption(CaptionRecord(bound[index]));
    doc.modified() = 1;
  } else {
    RemoveCaption(index);
  }
  InvalidateChartView(activeChildWindow());
  RecordUndo(0, 0);
  return result;
}

}  // namespace q
