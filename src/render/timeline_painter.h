// The painters of timeline charts: the year grid with its labels, the size
// mark of the timeline area, perspective events and the bars. They draw the
// stored geometry of a document on a context through its view mapping.
#pragma once
#include "document/chart_doc.h"
#include "document/records.h"
#include "render/draw_context.h"

namespace q {

// Vertical year lines and year labels of the timeline header, and the
// horizontal grid every few bars. Labels only below zoom 3.
void DrawYearGrid(ChartDocRef doc, DrawContext& dc);
// A 6 x 6 pixel black square inside the area's bottom-right corner, the
// handle the area is resized by.
void DrawTimelineSizeMark(ChartDocRef doc, DrawContext& dc);
// An event's label (when visible, in the chart's event font) and its pointer
// line with its head.
void DrawEvent(ChartDocRef doc, DrawContext& dc, EventRecord event);
// A bar with its name to the left of the scale; a cross for bars too short to
// show.
void DrawBar(ChartDocRef doc, DrawContext& dc, TimelineBarRecord bar);

// The timeline layers in their order: grid, size mark, events in list order,
// bars in list order. The layer sequence calls it for timeline charts in
// place of the tree boxes: after the lower pictures, before the captions.
void DrawTimelineLayers(ChartDocRef doc, DrawContext& dc);

}  // namespace q
