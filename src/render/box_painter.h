// The tree box painter, and the frame (border and drop shadow) that boxes,
// captions and pictures share: the same fields at the same record offsets.
#pragma once
#include <cstdint>

#include "document/chart_doc.h"
#include "document/records.h"
#include "render/draw_context.h"

namespace q {

// Draws the record's frame on `dc` through its view mapping. Returns 1 when
// the record (with its shadow) meets the clipping rectangle and the frame was
// drawn, 0 when it lies outside. At zoom levels other than 1 the frame is a
// black one-pixel outline.
int DrawRecordFrame(DrawContext& dc, const uint8_t* record);
// How far past its rectangle's right and bottom edges the record's frame
// (border and shadow) reaches at zoom 1.
int32_t RecordFrameOutset(const uint8_t* record);
// Whether the record's rectangle, without shadow, meets the view's clipping
// rectangle.
bool RecordVisible(const ViewMapping& view, const uint8_t* record);

// Draws one box of `doc` on `dc`: frame, fill and text when it is visible,
// and its three connecting lines (each clips itself). Returns 0 for a record
// shorter than 3 bytes, else 1.
int DrawBox(ChartDocRef doc, DrawContext& dc, BoxRecord box);

// The right and bottom edges a box adds to the chart's extent: its rectangle,
// widened by 12 for a side-by-side box with a parent line (whose jog may stand
// out to the right).
void BoxExtent(BoxRecord box, int64_t& right, int64_t& bottom);

}  // namespace q
