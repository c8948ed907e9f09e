/*
 * Fills new picture records with defaults and paints existing ones. DrawPicture passes over
 * pictures of the other layer; for the rest it draws the frame, then the image through PaintDib,
 * then the corner ornament, so each step lies over the one before. Image and ornament appear only
 * at zoom 1. The ornament table is constant, and its empty entry 0 answers for unknown numbers.
 */
#include "pictures/picture.h"

#include <algorithm>

#include "document/chart_doc.h"
#include "foundation/bytes.h"
#include "pictures/dib.h"
#include "render/box_painter.h"
#include "render/draw_context.h"
#include "render/surface.h"

namespace q {
namespace {

// The twelve ornaments (one 192 x 16 strip in the original resources).
const CornerOrnament kOrnaments[kCornerOrnamentCount + 1] = {
    {0, {}},
    {3,
     {0xFFFE, 0x8004, 0xBFF8, 0xA000, 0xA000, 0xA000, 0xA000, 0xA000, 0xA000, 0xA000, 0xA000,
      0xA000, 0xA000, 0xC000, 0x8000, 0x0000}},
    {2,
     {0xFFFE, 0xFFFC, 0xFFF8, 0xE000, 0xE000, 0xE000, 0xE000, 0xE000, 0xE000, 0xE000, 0xE000,
      0xE000, 0xE000, 0xC000, 0x8000, 0x0000}},
    {2,
     {0xFFFE, 0x8004, 0x8008, 0x8010, 0x8020, 0x8040, 0x8080, 0x8100, 0x8200, 0x8400, 0x8800,
      0x9000, 0xA000, 0xC000, 0x8000, 0x0000}},
    {2,
     {0xFFFE, 0xFFFC, 0xFFF8, 0xFFF0, 0xFFE0, 0xFFC0, 0xFF80, 0xFF00, 0xFE00, 0xFC00, 0xF800,
      0xF000, 0xE000, 0xC000, 0x8000, 0x0000}},
    {2,
     {0xFFFE, 0x8004, 0xBFF8, 0xA000, 0xA000, 0xA000, 0xC000, 0x8000, 0x0000, 0x0000, 0x0000,
      0x0000, 0x0000, 0x0000, 0x0000, 0x0000}},
    {4,
     {0xFFFE, 0xFFFC, 0xFFF8, 0xE000, 0xE000, 0xE000, 0xC000, 0x8000, 0x0000, 0x0000, 0x0000,
      0x0000, 0x0000, 0x0000, 0x0000, 0x0000}},
    {4,
     {0xFFFE, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000,
      0x8000, 0x8000, 0x8000, 0x8000, 0x0000}},
    {5,
     {0xF000, 0x9000, 0x9000, 0xFFFE, 0x1000, 0x1000, 0x1000, 0x1000, 0x1000, 0x1000, 0x1000,
      0x1000, 0x1000, 0x1000, 0x1000, 0x0000}},
    {4,
     {0x2000, 0x2000, 0xFFFE, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000,
      0x2000, 0x2000, 0x2000, 0x2000, 0x0000}},
    {4,
     {0xE000, 0x8000, 0xBFFE, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000,
      0x2000, 0x2000, 0x2000, 0x2000, 0x0000}},
    {2,
     {0xFFFE, 0xFFFC, 0xFFF8, 0xFFF0, 0xFFF0, 0xFFF0, 0xFFF0, 0xFFF0, 0xFFF0, 0xFFF0, 0xFFF0,
      0xF000, 0xE000, 0xC000, 0x8000, 0x0000}},
    {2,
     {0xFFFE, 0x8008, 0x8010, 0x8020, 0x8040, 0x8080, 0x8100, 0x8200, 0x8400, 0x8800, 0x9000,
      0xA000, 0xC000, 0x8000, 0x8000, 0x0000}},
};

// Sets the ornament's pixels at all four corners of (l, t, r, b).
void DrawOrnament(DrawContext& dc, const CornerOrnament& o, const Rect& rc) {
  // The right and bottom edges are exclusive. With inset 3, left 100 and right 200, mask column 0
  // lands at x = 97 on the left and, mirrored, at 200 + 3 - 16 + 15 = 202 on the right: three
  // pixels beyond the edge pixels 100 and 199.
  const int i = o.inset;
  const Color black(117);
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16; ++col) {
      // Column 0 is bit 15, so 0xFFFE sets columns 0 to 14 and leaves 15 clear. Passing 15 - row
      // or 15 - col mirrors the mask.
      auto set = [&](int r, int c) { return (o.rows[r] >> (15 - c)) & 1; };
      if (set(row, col)) dc.setPixel({rc.left - i + col, rc.top - i + row}, black);
      if (set(row, 15 - col)) dc.setPixel({rc.right + i - 16 + col, rc.top - i + row}, black);
      if (set(15 - row, 15 - col))
        dc.setPixel({rc.right + i - 16 + col, rc.bottom + i - 16 + row}, black);
      if (set(15 - row, col)) dc.setPixel({rc.left - i + col, rc.bottom + i - 16 + row}, black);
    }
}

}  // namespace

void NewPictureRecord(PictureRecord rec, int32_t originX, int32_t originY) {
  // Fields not set below stay zero, which DrawPicture reads as lower layer and no ornament. The
  // memory must hold kPictureFixedSize bytes, and an image handle already in it is overwritten,
  // not freed.
  std::fill(rec.p, rec.p + kPictureFixedSize, 0);
  rec.recordLength() = kPictureFixedSize;
  rec.x() = originX + kNewElementInset;
  rec.y() = originY + kNewElementInset;
  rec.width() = 10;
  rec.height() = 10;
  rec.borderColor() = 102;
  rec.borderWidth() = 1;
  rec.shadowColor() = 101;
  rec.shadowDepth() = 2;
  // Reserved words a new record carries.
  wrU16(rec.p, 38, 1);
  wrU16(rec.p, 40, 117);
}

const CornerOrnament& CornerOrnamentOf(int n) {
  return kOrnaments[n >= 1 && n <= kCornerOrnamentCount ? n : 0];
}

int PaintDib(DrawContext& target, int32_t x, int32_t y, int32_t w, int32_t h, MemHandle dib) {
  DibInfo info = DibInfoOf(dib);
  if (!info.valid) return 0;
  target.drawDibBlock({x, y, x + w, y + h}, dib, {0, 0, info.width, info.rows()});
  return 1;
}

int DrawPicture(DrawContext& dc, PictureRecord pic, int layer) {
  if (!pic) return 0;
  // Any non-zero onTop means the upper layer, so both sides are reduced to bool before comparing.
  if ((pic.onTop() != 0) != (layer != 0)) return 0;
  // Still 1 without an image: the result only tells that the picture belongs to this layer.
  if (!DrawRecordFrame(dc, pic.p) || ViewZoom(dc.view()) != 1) return 1;
  Rect r = ToTargetRect(dc.view(), pic.x(), pic.y(), pic.width(), pic.height());
  PaintDib(dc, r.left, r.top, r.width(), r.height(), pic.pictureData());
  const uint16_t n = pic.cornerStyle();
  // PaintDib's result is not consulted, so the ornament is drawn even when the image cannot be
  // used.
  if (n >= 1 && n <= kCornerOrnamentCount) {
    int depth = dc.save();
    DrawOrnament(dc, CornerOrnamentOf(n), r);
    dc.restore(depth);
  }
  return 1;
}

}  // namespace q
