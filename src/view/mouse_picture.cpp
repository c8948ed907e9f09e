// The picture handler of the mouse dispatcher.
#include <algorithm>

#include "dialogs/picture_dialog.h"
#include "document/chart_doc.h"
#include "document/records.h"
#include "foundation/record_list.h"
#include "pictures/picture_mouse.h"
#include "render/hit_test.h"
#include "tree/undo.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/mouse.h"
#include "view/status_strip.h"
#include "view/trackers.h"
#include "view/view_ops.h"

namespace q {
namespace {

void setStatus(const QString& text) {
  if (ChartChildWindow* c = activeChildWindow()) c->statusStrip()->setText(text);
}

}  // namespace

// Returns 0 when the picture is absent, belongs to the other layer or is not under the pixel,
// which leaves the press to the next object.
int OnPictureButtonDown(int32_t index, int px, int py, bool isDouble, int layer) {
  ChartDocRef d = CurrentDoc();
  if (!d || !d.pictures() || index < 0 || index >= ListCount(d.pictures())) return 0;
  if (PictureLayer(index) != layer) return 0;
  bool onHandle = false, inside = false;
  {
    // The list is bound only for the two hit tests, so no record pointer is held while a tracker
    // or dialog runs or the list changes.
    ListBinding bound(d.pictures());
    uint8_t* p = bound[index];
    if (!p) return 0;
    onHandle = HitSizeHandle(p, px, py);
    inside = HitObject(p, px, py);
  }
  ChartView* v = PressView();
  // The size handle goes before the picture's body and before the double-click test, so any press
  // on it resizes.
  if (onHandle) {
    // Recorded before tracking, while the picture still has its old size.
    RecordUndo(index, kUndoSizePicture);
    PictureResizeSetup s = PictureResizeFor(index);
    QSize size =
        TrackResize(v, QPoint(px, py), s.rect, s.limits, s.aspectW, s.aspectH, PressButtons());
    // Only an accepted size changes the chart, so only then are the extent reset and the view
    // redrawn.
    if (SetPictureSize(index, size.width(), size.height())) {
      ResetChartExtent();
      InvalidateChartView(activeChildWindow());
    }
    return 1;
  }
  if (!inside) return 0;
  if (!isDouble) {
    setStatus(QStringLiteral("Picture"));
    PixelRect rect;
    {
      ListBinding bound(d.pictures());
      rect = ObjectPixelRect(CurrentViewMapping(), bound[index]);
    }
    QPoint off = TrackMove(v, rect, QPoint(px, py), PressButtons());
    setStatus(QString());
    if (MovePicture(index, off.x(), off.y())) InvalidateChartView(activeChildWindow());
    return 1;
  }
  Qt::KeyboardModifiers m = PressModifiers();
  // Control and Shift together delete the picture without opening the dialog; either key alone
  // opens it as usual.
  if ((m & Qt::ControlModifier) && (m & Qt::ShiftModifier)) {
    DeletePicture(index);
    InvalidateChartView(activeChildWindow());
    return 1;
  }
  int result = RunPictureDialog(index, v);
  // A result of 2 leaves the chart unmarked and not redrawn. Every other result, deletion
  // included, sets the modified flag and repaints.
  if (result == 2) return 1;
  if (result == kPictureDelete) DeletePicture(index);
  d.modified() = 1;
  InvalidateChartView(activeChildWindow());
  return 1;
}

}  // namespace q
