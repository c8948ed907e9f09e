// The legend of a timeline chart: its hit zones, the resize limits and the
// move and resize of the whole timeline area.
#pragma once
#include <cstdint>

#include "timeline/perspectives_mouse.h"

namespace q {

enum class LegendZone { None, Resize, Header, NameColumn };

// The zone of a chart point; the resize handle is tested first.
LegendZone LegendZoneAt(TimelineHeader t, int64_t px, int64_t py, int32_t zoom);
// Limits of a resize of the current document's area, in view pixels.
SizeLimits LegendResizeLimits();
// New size in pixels: false (and no undo step) when it is the present size;
// else "Size Legend", the bars and perspectives follow.
bool ResizeLegend(int32_t widthPx, int32_t heightPx);
// Offset in pixels: "Move Legend", the area and every perspective move.
bool MoveLegend(int32_t dxPx, int32_t dyPx, const TimelineMouse& m);
// After the Legend/Grid dialog's OK: bars and perspectives follow the span.
void ApplyLegendSettings();

int LegendMouse(int32_t x, int32_t y, bool doubleClick, const TimelineMouse& m);

// An interval menu's item texts are numbers or "None" (0).
int32_t IntervalValue(std::string_view itemText);

}  // namespace q
