// The render passes: one fixed sequence of element painters (the layers), run
// on the screen, on printed pages and into the two exports, each pass with its
// own target and settings; the measuring pass; the page grid; and the chart's
// extent, which is computed from every object of the chart.
#pragma once
#include <cstdint>

#include "document/chart_doc.h"
#include "document/records.h"
#include "render/draw_context.h"
#include "render/surface.h"

namespace q {

enum class PassKind : uint8_t { Screen, PrintedPage, Metafile, Bitmap };

// Every pass takes the document it draws and the context it draws on, works
// out its own view mapping (set on that context while it draws) and the
// chart's extent, and writes nothing into the document. What the document
// keeps of a pass (the extent and page counts after a screen pass) its
// caller stores from what the pass returned.

// The screen pass: draws `doc` on `dc` (prepared by the view: cleared to
// white) through the view the document keeps, with `client` as the clipping
// rectangle. Returns the extent and page grid it drew, which the view stores
// (StoreChartExtent) for its scroll ranges and the status strip.
ChartExtent DrawChart(ChartDocRef doc, DrawContext& dc, const Rect& client);

// The layer sequence on `dc` through its view mapping: lower pictures,
// boxes, captions, upper pictures, then the page grid (screen only) and the
// chart frame (not in the metafile) around the page area of `pages`.
void DrawChartLayers(ChartDocRef doc, DrawContext& dc, PassKind kind, const ChartExtent& pages);

// Brings every box's and caption's size up to date on the reference context,
// routes the connecting lines again and updates the extent, all on the
// current document (this is the layouts' measuring, not a painting pass).
void MeasureChart();
// The fewest boxes that MeasureChart shares out among threads (the tests
// lower it to check that the widths do not depend on it).
constexpr int32_t kParallelMeasureFrom = 20000;
void SetParallelMeasureFrom(int32_t boxes);
// Sizes one box from its text on the reference context, as MeasureChart does.
void MeasureBoxOnReference(BoxRecord box);

// The screen's page grid over the page area of `pages`: a dot every inch and
// dotted page breaks.
void DrawPageGrid(ChartDocRef doc, DrawContext& dc, const ChartExtent& pages, int32_t dpi);

// The largest right and bottom edges of the document's objects (boxes by the
// painter's rule, timeline bars, events and area, captions and pictures) and
// the page grid that follows from them; the open chart index keeps it for
// the rest of its job. Writes nothing.
ChartExtent ChartExtentOf(ChartDocRef doc);
// Keeps an extent in the document: extentX, extentY, the page size (at least
// 1) and pagesAcross, pagesDown.
void StoreChartExtent(ChartDocRef doc, const ChartExtent& extent);
// Both, for the layouts and commands that keep the document's extent
// current; without an argument, on the current document.
void UpdateChartExtent(ChartDocRef doc);
void UpdateChartExtent();

// One printed page (column, row of the page grid) on the printer context.
void DrawPrintedPage(ChartDocRef doc, DrawContext& printer, int32_t column, int32_t row);

// The export passes, each with its own view: zoom 1, origin 0, the size
// below.
Size MetafilePassSize(ChartDocRef doc);  // extent + 5 both ways
void DrawMetafilePass(ChartDocRef doc, DrawContext& target);
Size BitmapPassSize(ChartDocRef doc);  // the whole page area, one pixel per point
void DrawBitmapPass(ChartDocRef doc, DrawContext& target);
// Rows top .. top + rows - 1 of the bitmap pass on a target whose first row
// is `top`: the same pixels as that band of DrawBitmapPass, so that a bitmap
// of any height can be drawn a strip at a time. `rows` is at most 32,000.
void DrawBitmapPassStrip(ChartDocRef doc, DrawContext& target, int32_t top, int32_t rows);
// The same for the metafile pass, whose drawing is a vector file's: a
// vector export of any size is written a band at a time. `size` is
// MetafilePassSize() of the chart, measured once for all its bands.
void DrawMetafilePassStrip(ChartDocRef doc, DrawContext& target, Size size, int32_t top,
                           int32_t rows);

}  // namespace q
