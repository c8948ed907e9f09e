/*
 * Turns a press on a perspective into a delete, a drag or a dialog edit of its event record. The
 * press is mapped from view pixels to chart units and hit-tested first, and a miss returns 0 with
 * nothing touched. Deletes and moves record undo before they change the list, and whatever is
 * carried out ends with a repaint and the modified mark.
 */
#include "timeline/perspectives_mouse.h"

#include "document/chart_doc.h"
#include "foundation/record_list.h"
#include "render/text_block.h"
#include "tree/undo.h"

namespace q {
namespace {

int32_t Zoom(ChartDocRef doc) { return doc && doc.zoom() > 0 ? doc.zoom() : 1; }
int32_t Lo32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

void Call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

int64_t ViewToChartX(int32_t x) {
  ChartDocRef doc = CurrentDoc();
  // A pixel spans zoom chart units: with zoom 4 and origin 100, pixel 10 gives 10 * 4 + 100 = 140.
  return int64_t{x} * Zoom(doc) + (doc ? static_cast<int32_t>(doc.originX()) : 0);
}

int64_t ViewToChartY(int32_t y) {
  ChartDocRef doc = CurrentDoc();
  return int64_t{y} * Zoom(doc) + (doc ? static_cast<int32_t>(doc.originY()) : 0);
}

int PerspectiveMouse(int32_t index, int32_t x, int32_t y, bool doubleClick,
                     const TimelineMouse& m) {
  if (!PerspectiveHit(index, ViewToChartX(x), ViewToChartY(y))) return 0;
  ChartDocRef doc = CurrentDoc();
  auto changed = [&] {
    Call(m.repaint);
    doc.modified() = 1;
  };
  if (doubleClick && m.ctrl && m.shift) {
    RecordUndo(index, kUndoDeletePerspective);
    RemovePerspective(index);
    Call(m.resetExtent);
    changed();
    return 1;
  }
  if (!doubleClick) {
    const std::string first = TextLine(ListRecordText(doc.events(), index, kEventFixedSize), 0);
    const YearPoint d = m.trackMove ? m.trackMove(first) : YearPoint{};
    if (d.x == 0 && d.y == 0) return 1;
    RecordUndo(index, kUndoMovePerspective);
    {
      ListBinding events(doc.events());
      EventRecord e(events[index]);
      e.x() = Lo32(int64_t{e.x()} + int64_t{d.x} * Zoom(doc));
      e.y() = Lo32(int64_t{e.y()} + int64_t{d.y} * Zoom(doc));
    }
    // The binding above has closed before this callback runs; the record is bound afresh below to
    // be measured.
    if (m.normalizePositions) m.normalizePositions(index);
    Call(m.resetExtent);
    {
      ListBinding events(doc.events());
      MeasurePerspective(EventRecord(events[index]));
    }
    changed();
    return 1;
  }
  // Without a dialog callback the result is 2, Cancel, so nothing changes.
  const int result = m.perspectiveDialog ? m.perspectiveDialog(index) : 2;
  if (result == kTimelineDialogCancel) return 1;
  if (result == kTimelineDialogOk) {
    ListBinding events(doc.events());
    MeasurePerspective(EventRecord(events[index]));
  } else if (result == kTimelineDialogDelete) {
    RecordUndo(index, kUndoDeletePerspective);
    RemovePerspective(index);
    Call(m.resetExtent);
    Call(m.refreshMenus);
  }
  changed();
  return 1;
}

}  // namespace q
