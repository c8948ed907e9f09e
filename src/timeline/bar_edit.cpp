#include "timeline/bar_edit.h"

#include <cstring>
#include <string>

#include "document/chart_doc.h"
#include "foundation/bytes.h"
#include "foundation/record_list.h"
#include "timeline/timeline_layout.h"

namespace q {
namespace {

void Call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

bool BarHit(TimelineBarRecord bar, int64_t px, int64_t py) {
  if (!bar || bar.recordLength() < kBarFixedSize) return false;
  const int64_t x = bar.x(), y = bar.y(), w = bar.width(), h = bar.height();
  if (py < y || py > y + h) return false;
  if (bar.nameX() <= px && px <= int64_t{bar.nameX()} + bar.nameWidth()) return true;
  // A person without years shows only the name: there is no bar or cross
  // to press.
  if (!BarIsDated(bar)) return false;
  if (x <= px && px <= x + w) return true;
  return w < 9 && x - h / 2 <= px && px <= x + h / 2;
}

bool RemoveBar(int32_t index) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.boxes() || index < 0 || index >= ListCount(doc.boxes())) return false;
  return ListPut(doc.boxes(), index, nullptr, 0, nullptr);
}

void RefitTimeline(bool alwaysReposition) {
  ChartDocRef doc = CurrentDoc();
  // The bars give the span; perspectives the user placed outside it widen
  // it rather than being thrown away with a bar edit.
  const YearRange r = WithPerspectiveYears(BarYearRange());
  {
    TimelineHeaderLock lock(doc);
    if (!lock) return;
    // Without dated bars or perspectives the range is empty (32767..0); the
    // span stays as it was rather than turning backwards.
    if (!r.empty()) {
      TimelineHeader t = *lock;
      t.firstYear() = static_cast<int16_t>(r.first);
      t.lastYear() = static_cast<int16_t>(r.last);
    }
  }
  LayoutTimeline(WidestBarName());
  const bool dropped = DropPerspectivesOutsideSpan();
  if (dropped || alwaysReposition) RepositionPerspectives();
  doc.modified() = 1;
}

bool StoreBar(int32_t index, const uint8_t* fixed, std::string_view name) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.boxes() || !fixed || index < 0 || index >= ListCount(doc.boxes())) return false;
  uint8_t buf[kBarFixedSize];
  std::memcpy(buf, fixed, kBarFixedSize);
  wrI16(buf, 0, kBarFixedSize);
  const std::string text(name.substr(0, std::min<size_t>(name.size(), 300)));
  return ListPut(doc.boxes(), index, buf, kBarFixedSize, text.c_str());
}

int BarMouse(int32_t index, int32_t x, int32_t y, bool doubleClick, const TimelineMouse& m) {
  if (!doubleClick) return 0;
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.boxes() || index < 0 || index >= ListCount(doc.boxes())) return 0;
  const int64_t px = ViewToChartX(x), py = ViewToChartY(y);
  uint32_t person = 0;
  {
    ListBinding bars(doc.boxes());
    if (!BarHit(TimelineBarRecord(bars[index]), px, py)) return 0;
    person = TimelineBarRecord(bars[index]).relatedLink();
  }
  if (m.ctrl && m.shift) {
    RemoveBar(index);
    // The span may change with the bar; the labels follow their years.
    RefitTimeline(true);
    Call(m.repaint);
    return 1;
  }
  if (m.ctrl) {
    if (m.writeRelatedLink) m.writeRelatedLink(person);
    return 1;
  }
  const int result = m.barDialog ? m.barDialog(index) : 2;
  if (result == kTimelineDialogCancel) return 1;
  if (result == kTimelineDialogDelete) RemoveBar(index);
  if (result == kTimelineDialogOk || result == kTimelineDialogDelete) RefitTimeline(true);
  Call(m.repaint);
  doc.modified() = 1;
  return 1;
}

}  // namespace q
