// The painters of timeline charts: the year grid with its labels, the size
// mark of the timeline area, perspective events and the bars. They draw the
// stored geometry of the current document on the drawing target.
#pragma once
#include "document/records.h"

namespace q {

// Vertical year lines and year labels of the timeline header, and the
// horizontal grid every few bars. Labels only below zoom 3.
void DrawYearGrid();
// A 6 x 6 pixel black square inside the area's bottom-right corner, the
// handle the area is resized by.
void DrawTimelineSizeMark();
// An event's label (when visible) and its pointer line with its head.
void DrawEvent(EventRecord event);
// A bar with its name to the left of the scale; a cross for bars too short to
// show.
void DrawBar(TimelineBarRecord bar);

// The timeline layers in their order: grid, size mark, events in list order,
// bars in list order. The layer sequence calls it for timeline charts in
// place of the tree boxes: after the lower pictures, before the captions.
void DrawTimelineLayers();

}  // namespace q
