/*
 * Handles presses on the timeline area: moving it, resizing it and following up its settings
 * dialog. LegendMouse finds the zone under the mouse, then lets the TimelineMouse callbacks supply
 * a size, an offset or a dialog answer. A move or resize is written to the shared timeline header
 * inside a locked block, and the bars and perspectives are brought into line after that block.
 * Mouse sizes and offsets are view pixels, so they are multiplied by the zoom before they reach
 * the header.
 */
#include "timeline/legend.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "document/chart_doc.h"
#include "foundation/record_list.h"
#include "timeline/timeline_layout.h"
#include "tree/undo.h"

namespace q {
namespace {

// At least 1, so callers can divide by it.
int32_t Zoom(ChartDocRef doc) { return doc && doc.zoom() > 0 ? doc.zoom() : 1; }
int32_t Lo32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

void Call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

LegendZone LegendZoneAt(TimelineHeader t, int64_t px, int64_t py, int32_t zoom) {
  const int64_t x = t.x(), y = t.y();
  const int64_t right = x + t.width(), bottom = y + t.height();
  const int64_t handle = int64_t{8} * std::max(zoom, 1);
  // The handle is 8 view pixels square: at zoom 4 with the right edge at 1000, px from 969 to 999
  // hits it.
  if (right - handle < px && px < right && bottom - handle < py && py < bottom)
    return LegendZone::Resize;
  if (x <= px && px < right && y <= py && py < y + 12) return LegendZone::Header;
  if (x <= px && px < x + t.labelWidth() && y <= py && py < bottom) return LegendZone::NameColumn;
  return LegendZone::None;
}

SizeLimits LegendResizeLimits() {
  ChartDocRef doc = CurrentDoc();
  TimelineHeaderLock lock(doc);
  if (!lock) return {};
  const TimelineHeader t = *lock;
  const int64_t zoom = Zoom(doc);
  const int64_t minRow =
      std::max<int64_t>(t.textPointSize(), int64_t{t.barHeight()} + t.barShadowDepth() + 1);
  // An interval of 0 would divide by zero below, so 100 takes its place.
  const int64_t yl = t.yearLinesEvery() ? t.yearLinesEvery() : 100;
  const int64_t n = doc.boxes() ? ListCount(doc.boxes()) : 0;
  const int64_t span = int64_t{t.lastYear()} - t.firstYear();
  SizeLimits s;
  // Two chart units per year-line interval: label width 80, span 200, a line every 10 years and
  // zoom 2 give (80 + 40) / 2 = 60 pixels.
  s.minWidth = Lo32((t.labelWidth() + span * 2 / yl) / zoom);
  s.minHeight = Lo32(n * minRow / zoom);
  s.maxWidth = Lo32((span * 100 + t.labelWidth()) / zoom);
  s.maxHeight = Lo32(n * (minRow + 25) / zoom);
  return s;
}

bool ResizeLegend(int32_t widthPx, int32_t heightPx) {
  ChartDocRef doc = CurrentDoc();
  {
    TimelineHeaderLock lock(doc);
    if (!lock) return false;
    TimelineHeader t = *lock;
    const int64_t w = int64_t{widthPx} * Zoom(doc), h = int64_t{heightPx} * Zoom(doc);
    if (w == t.width() && h == t.height()) return false;
    // Recorded while the header still has the old size.
    RecordUndo(0, kUndoSizeLegend);
    t.width() = Lo32(w);
    t.height() = Lo32(h);
  }
  LayoutTimeline(0);
  RepositionPerspectives();
  return true;
}

bool MoveLegend(int32_t dxPx, int32_t dyPx, const TimelineMouse& m) {
  ChartDocRef doc = CurrentDoc();
  if (dxPx == 0 && dyPx == 0) return false;
  const int32_t dx = Lo32(int64_t{dxPx} * Zoom(doc)), dy = Lo32(int64_t{dyPx} * Zoom(doc));
  {
    TimelineHeaderLock lock(doc);
    if (!lock) return false;
    RecordUndo(0, kUndoMoveLegend);
    TimelineHeader t = *lock;
    t.x() = Lo32(int64_t{t.x()} + dx);
    t.y() = Lo32(int64_t{t.y()} + dy);
  }
  // The same offset as the area, so labels and pointer ends stay in step without new anchors.
  MovePerspectivesBy(dx, dy);
  if (m.normalizePositions) m.normalizePositions(-1);
  LayoutTimeline(0);
  return true;
}

void ApplyLegendSettings() {
  LayoutTimeline(0);
  // Repositioning must come before the remeasure, which overwrites the old pointer ends that the
  // offsets are taken from.
  if (DropPerspectivesOutsideSpan()) RepositionPerspectives();
  RemeasureAllPerspectives();
}

int LegendMouse(int32_t x, int32_t y, bool doubleClick, const TimelineMouse& m) {
  ChartDocRef doc = CurrentDoc();
  LegendZone zone;
  ViewRect start;
  {
    TimelineHeaderLock lock(doc);
    if (!lock) return 0;
    const TimelineHeader t = *lock;
    zone = LegendZoneAt(t, ViewToChartX(x), ViewToChartY(y), Zoom(doc));
    const int32_t zoom = Zoom(doc);
    start = {Lo32((int64_t{t.x()} - static_cast<int32_t>(doc.originX())) / zoom),
             Lo32((int64_t{t.y()} - static_cast<int32_t>(doc.originY())) / zoom), t.width() / zoom,
             t.height() / zoom};
  }
  if (zone == LegendZone::None) return 0;
  if (zone == LegendZone::Resize) {
    const YearPoint size = m.trackResize ? m.trackResize(start, LegendResizeLimits())
                                         : YearPoint{start.width, start.height};
    if (ResizeLegend(size.x, size.y)) {
      Call(m.resetExtent);
      Call(m.repaint);
      doc.modified() = 1;
    }
    return 1;
  }
  if (doubleClick) {
    // Any answer but 1 skips the follow-up, yet the press counts as handled.
    if (!m.legendDialog || m.legendDialog() != 1) return 1;
    ApplyLegendSettings();
  } else {
    const YearPoint d = m.trackMove ? m.trackMove("Legend") : YearPoint{};
    if (!MoveLegend(d.x, d.y, m)) return 1;
  }
  Call(m.resetExtent);
  Call(m.repaint);
  doc.modified() = 1;
  return 1;
}

int32_t IntervalValue(std::string_view text) {
  if (text == "None") return 0;
  // The copy gives atoi its terminating NUL; text that starts with no number yields 0, the same as
  // "None".
  return std::atoi(std::string(text).c_str());
}

}  // namespace q
