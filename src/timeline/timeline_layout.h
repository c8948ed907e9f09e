// Timeline charts: the timeline area (its header), the placing of one bar per
// person along the year scale, the sizing of the area to pages, and the
// sorting of the bars. Everything works on the current document.
#pragma once
#include <cstdint>

#include "document/chart_doc.h"
#include "document/records.h"

namespace q {

// The current document's timeline header, locked for a scope; empty (no
// header) for tree charts, documents without one or a block too short to
// hold it.
class TimelineHeaderLock {
 public:
  TimelineHeaderLock();
  explicit TimelineHeaderLock(ChartDocRef doc);
  ~TimelineHeaderLock();
  TimelineHeaderLock(const TimelineHeaderLock&) = delete;
  TimelineHeaderLock& operator=(const TimelineHeaderLock&) = delete;
  explicit operator bool() const { return static_cast<bool>(header_); }
  TimelineHeader operator*() const { return header_; }
  const TimelineHeader* operator->() const { return &header_; }

 private:
  MemHandle handle_ = 0;
  TimelineHeader header_;
};

// Copies the header's name font, size and shadow depth into the bar, then
// measures its name in that font (bold when the bar is) on the reference
// context and stores the width in nameWidth. Returns the width (the stored
// one when there is no reference context; 0 without a header).
int16_t MeasureBarName(TimelineBarRecord bar);
// MeasureBarName over every bar; the largest width.
int16_t WidestBarName();

// A bar without usable years (0 and 0, as hand-off files give people whose
// dates are unknown) is shown by its name alone and has no say in the span.
bool BarIsDated(TimelineBarRecord bar);

struct YearRange {
  int32_t first = 32767;  // smallest startYear
  int32_t last = 0;       // largest stopYear
  bool empty() const { return first > last; }
};
// Over the dated bars only; 32767..0 when there are none.
YearRange BarYearRange();
// The span needed to keep every perspective on the scale as well.
YearRange WithPerspectiveYears(YearRange r);

// The widest the label column may be in an area `width` wide: two thirds,
// so that the scale always keeps at least a third.
int32_t LabelColumnLimit(int32_t width);

// Places every bar in list order, top to bottom, and sets the grid's first
// line and step. A new label column width of v (not 0) makes the column
// v + 2 wide, but never wider than LabelColumnLimit; 0 keeps it unless it
// leaves no scale at all. Bars never get a negative width; undated bars sit
// at the start of the scale with width 0.
void LayoutTimeline(int32_t newLabelWidth);

// The x of a year on the scale of the timeline area.
int32_t YearToX(TimelineHeader t, int32_t year);

// Fits the area to `pages` pages wide (0 keeps the width) and, with
// `optimizeHeight`, makes it just tall enough for the bars and centres it on
// the pages it then covers.
void SetTimelineSize(int32_t pages, bool optimizeHeight);

// The sort commands.
enum SortCommand : int {
  kSortBirthDate = 331,
  kSortDeathDate = 332,
  kSortAge = 333,
  kSortLastName = 334,
  kSortDescendants = 335,
};
// The key a sort command orders a bar by (signed 32-bit).
int32_t BarSortKey(TimelineBarRecord bar, int command);
// Reorders the bars by the command's key, ascending or descending; bars with
// equal keys keep their order either way. The bars move into a new list with
// the old one's capacity. Returns false (after a beep) when the new list
// cannot be made or the command is not a sort command; nothing changes then.
bool SortBars(int command, bool descending);
// The sort command as the user gives it: Shift held sorts descending.
bool SortBars(int command);
// Sort commands 331..335 of a timeline chart: remembers the key in dragMode,
// sorts (Shift: descending), lays the bars out again with the label column
// kept and marks the chart modified. False for other charts or commands.
bool RunTimelineSortCommand(int command);

// Gives every bar the colours of its colour group: by list index for
// Timeline charts, by the bar's generation for Timeline/Descendants.
void ApplyBarColorGroups(uint16_t chartKind);

// The initial layout of a new timeline chart (start command 606): sized to
// pagesAcross pages with the height optimized, sorted by the document's sort
// key (dragMode), laid out with a label column for the widest name, coloured
// by group, the extent updated and the chart marked modified. The caller
// clears the undo record and resets the view. False when the current
// document is not a timeline chart with a header.
bool RunTimelineStartCommand();

}  // namespace q
