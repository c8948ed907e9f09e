// The tree box painter, and the frame (border and drop shadow) that boxes,
// captions and pictures share: the same fields at the same record offsets.
#pragma once
#include <cstdint>

#include "document/records.h"

namespace q {

// Draws the record's frame on the drawing target. Returns 1 when the record
// (with its shadow) meets the clipping rectangle and the frame was drawn, 0
// when it lies outside or there is no target. At zoom levels other than 1 the
// frame is a black one-pixel outline.
int DrawRecordFrame(const uint8_t* record);
// How far past its rectangle's right and bottom edges the record's frame
// (border and shadow) reaches at zoom 1.
int32_t RecordFrameOutset(const uint8_t* record);
// Whether the record's rectangle, without shadow, meets the clipping
// rectangle.
bool RecordVisible(const uint8_t* record);

// Draws one box: frame, fill and text when it is visible, and its three
// connecting lines (each clips itself). Returns 0 for a record shorter than 3
// bytes, else 1.
int DrawBox(BoxRecord box);

// The right and bottom edges a box adds to the chart's extent: its rectangle,
// widened by 12 for a side-by-side box with a parent line (whose jog may stand
// out to the right).
void BoxExtent(BoxRecord box, int64_t& right, int64_t& bottom);

}  // namespace q
