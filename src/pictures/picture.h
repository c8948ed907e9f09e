// Pictures: bitmaps placed on the chart, framed like boxes and optionally
// decorated with a corner ornament. The image is a packed DIB owned by the
// record (`pictureData`).
#pragma once
#include <array>
#include <cstdint>

#include "document/records.h"
#include "foundation/memory.h"

namespace q {

class DrawContext;

// Fills a new record with the defaults (placed kNewElementInset units inside
// the view's top-left corner).
void NewPictureRecord(PictureRecord rec, int32_t originX, int32_t originY);

// A corner ornament: a 16 x 16 mask drawn at the top-left corner (bit 15 is
// the leftmost pixel, set bits are black) and mirrored for the other corners;
// `inset` is how far its outer corner lies outside the picture's corner.
struct CornerOrnament {
  int inset = 0;
  std::array<uint16_t, 16> rows{};
};
constexpr int kCornerOrnamentCount = 12;
// Ornament n (1..12); an empty one for any other number.
const CornerOrnament& CornerOrnamentOf(int n);

// Draws the picture on `dc` through its view mapping when it belongs to
// `layer` (0: lower, `onTop` clear; 1: upper). Returns 0 when it belongs to
// the other layer, else 1.
int DrawPicture(DrawContext& dc, PictureRecord pic, int layer);

// Stretches the whole DIB into (x, y, w, h) on the target. Returns 0 when the
// block cannot be used.
int PaintDib(DrawContext& target, int32_t x, int32_t y, int32_t w, int32_t h, MemHandle dib);

}  // namespace q
