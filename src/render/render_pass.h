// The render passes: one fixed sequence of element painters (the layers), run
// on the screen, on printed pages and into the two exports, each pass with its
// own target and settings; the measuring pass; the page grid; and the chart's
// extent, which is computed from every object of the chart.
#pragma once
#include <cstdint>

#include "document/records.h"
#include "render/draw_context.h"

namespace q {

enum class PassKind : uint8_t { None, Screen, PrintedPage, Metafile, Bitmap };
// The pass now drawing (None between passes).
PassKind CurrentPassKind();

// The screen pass: draws the current document on `dc` (prepared by the view:
// cleared to white) with `client` as the clipping rectangle.
void DrawChart(DrawContext& dc, const Rect& client);

// The layer sequence on the prepared drawing target: lower pictures, boxes,
// captions, upper pictures, then the page grid (screen only) and the chart
// frame (not in the metafile).
void DrawChartLayers();

// Brings every box's and caption's size up to date on the reference context,
// routes the connecting lines again and updates the extent.
void MeasureChart();
// The fewest boxes that MeasureChart shares out among threads (the tests
// lower it to check that the widths do not depend on it).
constexpr int32_t kParallelMeasureFrom = 20000;
void SetParallelMeasureFrom(int32_t boxes);
// Sizes one box from its text on the reference context, as MeasureChart does.
void MeasureBoxOnReference(BoxRecord box);

// The screen's page grid: a dot every inch and dotted page breaks.
void DrawPageGrid(int32_t dpi);

// The largest right and bottom edges of the current document's objects
// (boxes by the painter's rule, timeline bars, events and area, captions and
// pictures), written to extentX and extentY, and the page counts that follow
// from them (pagesAcross, pagesDown).
void UpdateChartExtent();

// One printed page (column, row of the page grid) on the printer context.
void DrawPrintedPage(DrawContext& printer, int32_t column, int32_t row);

// The export passes. Each computes the extent first, sets its own settings
// and restores every setting it changed when it ends.
Size MetafilePassSize();  // extent + 5 both ways
void DrawMetafilePass(DrawContext& target);
Size BitmapPassSize();  // the whole page area, one pixel per point
void DrawBitmapPass(DrawContext& target);
// Rows top .. top + rows - 1 of the bitmap pass on a target whose first row
// is `top`: the same pixels as that band of DrawBitmapPass, so that a bitmap
// of any height can be drawn a strip at a time. `rows` is at most 32,000.
void DrawBitmapPassStrip(DrawContext& target, int32_t top, int32_t rows);
// The same for the metafile pass, whose drawing is a vector file's: a
// vector export of any size is written a band at a time. `size` is
// MetafilePassSize() of the chart, measured once for all its bands.
void DrawMetafilePassStrip(DrawContext& target, Size size, int32_t top, int32_t rows);

}  // namespace q
