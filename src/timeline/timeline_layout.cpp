#include "timeline/timeline_layout.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/commands.h"
#include "foundation/ports.h"
#include "foundation/record_list.h"
#include "render/font_state.h"
#include "render/render_pass.h"
#include "render/surface.h"
#include "render/text_block.h"

namespace q {
namespace {

// Records shorter than the bar's fixed part are damaged; their fields would
// run into the next record, so they are neither read nor placed.
bool CompleteBar(const uint8_t* rec) { return rec && rdI16(rec, 0) >= kBarFixedSize; }

int16_t Lo16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
int32_t Lo32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

int64_t Span(TimelineHeader t) {
  const int64_t span = int64_t{t.lastYear()} - t.firstYear();
  return span == 0 ? 1 : span;
}

// The margin the chart frame takes at the chart's edges.
int32_t FrameMargin(ChartDocRef doc) {
  const int32_t inside = doc.frameInside().width();
  if (inside >= 0) return std::max(1, inside) + 7;
  const int32_t outside = doc.frameOutside().width();
  if (outside >= 0) return std::max(1, outside) + 2;
  return 0;
}

// Measures names on one context, selecting a font only when it changes.
class NameMeasurer {
 public:
  explicit NameMeasurer(DrawContext* ref) : ref_(ref) {}
  ~NameMeasurer() {
    if (ref_ && selected_) ref_->selectFont(previous_);
  }
  NameMeasurer(const NameMeasurer&) = delete;
  NameMeasurer& operator=(const NameMeasurer&) = delete;

  int16_t measure(TimelineHeader t, TimelineBarRecord bar) {
    bar.fontNumber() = t.textFontNumber();
    bar.pointSize() = t.textPointSize();
    bar.shadowDepth() = t.barShadowDepth();
    if (!ref_) return bar.nameWidth();
    FontSpec want = FontSpecFor(bar.fontNumber(), bar.pointSize(), bar.bold() != 0);
    if (!selected_) {
      previous_ = ref_->selectFont(want);
      selected_ = true;
    } else if (!(ref_->font() == want)) {
      ref_->selectFont(want);
    }
    const int16_t w = TextWidth(ref_, RecordText(bar.p, kBarFixedSize));
    bar.nameWidth() = w;
    return w;
  }

 private:
  DrawContext* ref_;
  FontSpec previous_;
  bool selected_ = false;
};

}  // namespace

TimelineHeaderLock::TimelineHeaderLock() : TimelineHeaderLock(CurrentDoc()) {}

TimelineHeaderLock::TimelineHeaderLock(ChartDocRef doc) {
  if (!doc || !doc.timeline()) return;
  uint8_t* p = MemLock(doc.timeline());
  if (!p) return;
  handle_ = doc.timeline();
  if (MemSize(handle_) >= TimelineHeader::kSize) header_ = TimelineHeader(p);
}

TimelineHeaderLock::~TimelineHeaderLock() {
  if (handle_) MemUnlock(handle_);
}

int16_t MeasureBarName(TimelineBarRecord bar) {
  TimelineHeaderLock t;
  if (!t || !CompleteBar(bar.p)) return 0;
  NameMeasurer m(ReferenceDC());
  return m.measure(*t, bar);
}

int16_t WidestBarName() {
  ChartDocRef doc = CurrentDoc();
  TimelineHeaderLock t(doc);
  if (!t || !doc.boxes()) return 0;
  NameMeasurer m(ReferenceDC(doc));
  int16_t widest = 0;
  ListBinding bars(doc.boxes());
  for (int32_t i = 0; i < bars.count(); ++i)
    if (CompleteBar(bars[i])) widest = std::max(widest, m.measure(*t, TimelineBarRecord(bars[i])));
  return widest;
}

bool BarIsDated(TimelineBarRecord bar) { return bar.startYear() != 0 || bar.stopYear() != 0; }

YearRange BarYearRange() {
  YearRange r;
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.boxes()) return r;
  ListBinding bars(doc.boxes());
  for (int32_t i = 0; i < bars.count(); ++i) {
    if (!CompleteBar(bars[i])) continue;
    TimelineBarRecord bar(bars[i]);
    if (!BarIsDated(bar)) continue;
    r.first = std::min<int32_t>(r.first, bar.startYear());
    r.last = std::max<int32_t>(r.last, bar.stopYear());
  }
  return r;
}

YearRange WithPerspectiveYears(YearRange r) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.events()) return r;
  ListBinding events(doc.events());
  for (int32_t i = 0; i < events.count(); ++i) {
    const uint8_t* rec = events[i];
    if (!rec || rdI16(rec, 0) < kEventFixedSize) continue;
    const int32_t year = EventRecord(events[i]).year();
    if (r.empty()) {
      r.first = r.last = year;
    } else {
      r.first = std::min(r.first, year);
      r.last = std::max(r.last, year);
    }
  }
  return r;
}

int32_t LabelColumnLimit(int32_t width) { return Lo32(int64_t{width} * 2 / 3); }

void LayoutTimeline(int32_t newLabelWidth) {
  ChartDocRef doc = CurrentDoc();
  TimelineHeaderLock lock(doc);
  if (!lock) return;
  TimelineHeader t = *lock;
  const int64_t n = doc.boxes() ? ListCount(doc.boxes()) : 0;
  const int64_t P = int64_t{t.barHeight()} + t.barShadowDepth();
  const int64_t H = t.legendPointSize();
  const int64_t height = t.height();
  // Equal gaps above, between and below the bars; what the integer division
  // leaves over is split above and below.
  const int64_t gap = Lo32((height - H - n * P) / (n + 1));
  const int64_t half = Lo32((height - H - gap - (P + gap) * n) / 2);
  // A name wider than two thirds of the area would squeeze the scale to
  // nothing or turn it backwards: the column stops there and the painter
  // cuts such names short.
  const int64_t limit = std::max<int64_t>(0, std::min<int64_t>(LabelColumnLimit(t.width()), 32767));
  if (newLabelWidth != 0)
    t.labelWidth() = Lo16(std::min(int64_t{newLabelWidth} + 2, limit));
  else if (t.labelWidth() >= t.width() && t.width() > 0)
    t.labelWidth() = Lo16(limit);
  const int64_t labelWidth = t.labelWidth();
  const int64_t W = int64_t{t.width()} - labelWidth;
  const int64_t span = Span(t);
  t.gridTop() = Lo16(H + gap + half - gap / 2);
  t.gridStep() = Lo16((P + gap) * t.gridEveryBars());
  if (n == 0) return;

  const int64_t left = int64_t{t.x()} + labelWidth;
  const int64_t first = t.firstYear();
  const int64_t top = int64_t{t.y()} + H + half;
  ListBinding bars(doc.boxes());
  for (int32_t i = 0; i < bars.count(); ++i) {
    if (!CompleteBar(bars[i])) continue;
    TimelineBarRecord bar(bars[i]);
    const int64_t start = bar.startYear(), stop = bar.stopYear();
    if (BarIsDated(bar)) {
      bar.x() = Lo32(left + (start - first) * W / span);
      // A death before the birth (or a backwards scale) gives no bar rather
      // than one reaching back across the names.
      bar.width() = Lo32(std::max<int64_t>(0, (stop - start) * W / span));
    } else {
      // Undated: the name only, and nothing that reaches outside the area.
      bar.x() = Lo32(left);
      bar.width() = 0;
    }
    bar.y() = Lo32(top + (i + 1) * gap + i * P);
    bar.height() = t.barHeight();
    // A name too wide for the column starts at the column's left edge and
    // is cut short where it is drawn; its text stays whole.
    bar.nameX() =
        Lo16(left - std::min<int64_t>(bar.nameWidth(), std::max<int64_t>(0, labelWidth - 2)));
  }
}

int32_t YearToX(TimelineHeader t, int32_t year) {
  // The full width of the scale, as the bars and the grid use it: a 16-bit
  // width would put the years of areas wider than 32767 points elsewhere.
  const int64_t axis = int64_t{t.width()} - t.labelWidth();
  return Lo32(int64_t{t.x()} + t.labelWidth() + (int64_t{year} - t.firstYear()) * axis / Span(t));
}

void SetTimelineSize(int32_t pages, bool optimizeHeight) {
  ChartDocRef doc = CurrentDoc();
  TimelineHeaderLock lock(doc);
  if (!lock) return;
  TimelineHeader t = *lock;
  const int64_t m = FrameMargin(doc) + 12;
  const int64_t n = doc.boxes() ? ListCount(doc.boxes()) : 0;
  const int64_t P =
      std::max<int64_t>(t.barHeight(), t.textPointSize()) + int64_t{t.barShadowDepth()} + 4;
  if (pages > 0) {
    t.x() = Lo32(m);
    const int64_t width = int64_t{doc.pageWidth()} * pages - 12 - 2 * m;
    // Without a page size the area keeps a width of its own rather than a
    // negative one.
    if (width > 0)
      t.width() = Lo32(width);
    else if (t.width() <= 0)
      t.width() = 100;
  }
  if (optimizeHeight) {
    t.height() = Lo32(P * n + t.legendPointSize() + 4);
    // A document without page sizes yet counts pages of one point.
    const int64_t pageHeight = std::max<int64_t>(1, doc.pageHeight());
    const int64_t k = (int64_t{t.height()} + 2 * m) / pageHeight + 1;
    t.y() = Lo32(pageHeight * k / 2 - t.height() / 2 + m);
  }
}

int32_t BarSortKey(TimelineBarRecord bar, int command) {
  switch (command) {
    case kSortBirthDate: return bar.startYear();
    case kSortDeathDate: return bar.stopYear();
    case kSortAge: return int32_t{bar.stopYear()} - bar.startYear();
    case kSortLastName: return static_cast<int32_t>(bar.lastNameRank());
    case kSortDescendants: return static_cast<int32_t>(bar.sequence());
    default: return 0;
  }
}

bool SortBars(int command, bool descending) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.boxes() || command < kSortBirthDate || command > kSortDescendants) {
    ui().beep(0);
    return false;
  }
  const ListHandle old = doc.boxes();
  const int32_t capacity = ListCapacity(old);
  const uint32_t used = ListBytesUsed(old);
  const uint32_t table = kListHeaderSize + 4u * static_cast<uint32_t>(std::max(capacity, 0));
  const uint32_t recordBytes = used > table ? used - table : 0;

  ListHandle sorted = 0;
  {
    ListBinding bars(old);
    std::vector<std::pair<int32_t, int32_t>> keys;  // (key, index)
    keys.reserve(static_cast<size_t>(bars.count()));
    for (int32_t i = 0; i < bars.count(); ++i) {
      const uint8_t* rec = bars[i];
      // An empty slot (or a length too short to be a record) holds nothing
      // to carry over.
      if (!rec || rdI16(rec, 0) < 2) continue;
      keys.emplace_back(CompleteBar(rec) ? BarSortKey(TimelineBarRecord(bars[i]), command) : 0, i);
    }
    // Stable, so that bars with equal keys keep their order both ways.
    if (descending)
      std::stable_sort(keys.begin(), keys.end(),
                       [](const auto& a, const auto& b) { return a.first > b.first; });
    else
      std::stable_sort(keys.begin(), keys.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });

    sorted = ListCreate(capacity, recordBytes + kListGrowBytes, "BOXS");
    bool ok = sorted != 0;
    int32_t next = 0;
    for (size_t k = 0; ok && k < keys.size(); ++k) {
      const uint8_t* rec = bars[keys[k].second];
      // Whole records, name and all, whatever their length.
      ok = ListPut(sorted, next++, rec, rdI16(rec, 0), nullptr);
    }
    if (!ok) {
      ListDestroy(sorted);
      sorted = 0;
    }
  }
  if (!sorted) {
    ui().beep(0);
    return false;
  }
  ListDestroy(old);
  doc.boxes() = sorted;
  return true;
}

bool SortBars(int command) { return SortBars(command, ui().shiftHeld()); }

bool RunTimelineSortCommand(int command) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !IsTimelineKind(doc.chartKind())) return false;
  if (command < kSortBirthDate || command > kSortDescendants) return false;
  doc.dragMode() = static_cast<uint16_t>(kSortCommands.value(command));
  SortBars(command);
  LayoutTimeline(0);
  doc.modified() = 1;
  return true;
}

void ApplyBarColorGroups(uint16_t chartKind) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.boxes() || !IsTimelineKind(chartKind)) return;
  const int32_t n = std::clamp<int32_t>(doc.colorGroupCount(), 1, 6);
  ListBinding bars(doc.boxes());
  for (int32_t i = 0; i < bars.count(); ++i) {
    if (!CompleteBar(bars[i])) continue;
    TimelineBarRecord bar(bars[i]);
    const int32_t key = chartKind == kTimelineDescendants ? bar.generation() : i;
    // A negative generation still falls into one of the groups.
    ColorGroupRef g = doc.colorGroups(((key % n) + n) % n);
    bar.barFillColor() = g.fillColor();
    bar.barBorderColor() = g.borderColor();
    bar.barShadowColor() = g.shadowColor();
    bar.barTextColor() = g.textColor();
  }
}

bool RunTimelineStartCommand() {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !IsTimelineKind(doc.chartKind())) return false;
  if (!TimelineHeaderLock(doc)) return false;
  SetTimelineSize(static_cast<int32_t>(doc.pagesAcross()), true);
  const int mode = doc.dragMode();
  if (mode >= 1 && mode <= 5) SortBars(330 + mode, false);
  LayoutTimeline(WidestBarName());
  ApplyBarColorGroups(doc.chartKind());
  UpdateChartExtent();
  doc.modified() = 1;
  return true;
}

}  // namespace q
