// Editing the bars of a timeline chart: hit testing, deleting and fitting
// the year span to the bars that remain.
#pragma once
#include <cstdint>

#include "timeline/perspectives_mouse.h"

namespace q {

// Whether a chart point is on the bar, its name, or (for bars narrower than
// 9 points) the cross drawn in its place; an undated bar only by its name.
bool BarHit(TimelineBarRecord bar, int64_t px, int64_t py);
bool RemoveBar(int32_t index);
// Fits the span to the dated bars, widened to keep every perspective's year,
// and lays the bars out with a column for the widest name; with
// `alwaysReposition` every label follows its year.
void RefitTimeline(bool alwaysReposition);

int BarMouse(int32_t index, int32_t x, int32_t y, bool doubleClick, const TimelineMouse& m);

// Stores an edited copy (fixed part and name) into bar i.
bool StoreBar(int32_t index, const uint8_t* fixed, std::string_view name);

}  // namespace q
