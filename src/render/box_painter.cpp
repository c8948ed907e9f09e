#include "render/box_painter.h"

#include <algorithm>

#include "document/chart_doc.h"
#include "foundation/bytes.h"
#include "render/draw_context.h"
#include "render/line_painter.h"
#include "render/surface.h"
#include "render/text_block.h"

namespace q {
namespace {

// Frame fields every framed record keeps at the same offsets.
constexpr size_t kBorderColor = 22, kBorderWidth = 24, kShadowColor = 26, kShadowDepth = 28;

Rect TargetRectOf(ChartDocRef doc, const uint8_t* rec) {
  return ToTargetRect(doc, rdI32(rec, 4), rdI32(rec, 8), rdI32(rec, 12), rdI32(rec, 16));
}

// Edges far beyond any target are pulled in so that growing the rectangle
// for the border and the shadow cannot overflow; they stay off the target.
Rect DrawableRect(Rect r) {
  static constexpr int32_t kFar = 1 << 30;
  auto pull = [](int32_t v) { return std::clamp(v, -kFar, kFar); };
  return {pull(r.left), pull(r.top), pull(r.right), pull(r.bottom)};
}

}  // namespace

int DrawRecordFrame(const uint8_t* rec) {
  DrawContext* dc = drawTarget();
  if (!dc || !rec) return 0;
  ChartDocRef doc = CurrentDoc();
  dc->useChartPalette();
  const Rect t = TargetRectOf(doc, rec);
  const int32_t d = rdI16(rec, kShadowDepth);
  const int32_t cl = doc ? doc.viewRect(0) : 0, ct = doc ? doc.viewRect(1) : 0;
  const int32_t cr = doc ? doc.viewRect(2) : 0, cb = doc ? doc.viewRect(3) : 0;
  if (!(int64_t{t.right} + d >= cl && t.left <= cr && int64_t{t.bottom} + d >= ct && t.top <= cb))
    return 0;

  Rect r = DrawableRect(t).inflated(1, 1);
  if (ChartZoom(doc) != 1) {
    dc->frameRect(r, Brush::Solid(117));
    return 1;
  }
  const int16_t bw = rdI16(rec, kBorderWidth);
  const uint16_t bc = rdU16(rec, kBorderColor);
  if (bw >= 0 && bc != 102) {
    Pen oldPen = dc->selectPen({PenStyle::InsideFrame, bw + 1, Color(bc)});
    Brush oldBrush = dc->selectBrush(Brush::Null());
    if (bw == 1 || bw == 2) r = r.inflated(bw, bw);
    dc->rectangle(r);
    dc->selectBrush(oldBrush);
    dc->selectPen(oldPen);
    r = r.inflated(1, 1);
  }
  if (d != 0) {
    Pen oldPen = dc->selectPen({PenStyle::Solid, 1, Color(rdU16(rec, kShadowColor))});
    // An L-shaped band along the right and bottom, each line one pixel
    // further out, set in from the top-right and bottom-left corners.
    for (int32_t i = 0; i < d; ++i) {
      dc->moveTo({r.right + i - 1, r.top + d + 1});
      dc->lineTo({r.right + i - 1, r.bottom + i - 1});
      dc->lineTo({r.left + d, r.bottom + i - 1});
    }
    dc->selectPen(oldPen);
  }
  return 1;
}

int32_t RecordFrameOutset(const uint8_t* rec) {
  // The steps of DrawRecordFrame: one unit of outline, the border's own
  // widening and one more unit, then the shadow's lines.
  int32_t edge = 1;
  const int16_t bw = rdI16(rec, kBorderWidth);
  if (bw >= 0 && rdU16(rec, kBorderColor) != 102) edge += (bw == 1 || bw == 2 ? bw : 0) + 1;
  const int32_t d = std::clamp<int32_t>(rdI16(rec, kShadowDepth), 0, 64);
  return std::max(edge, d ? edge + d - 1 : 0);
}

bool RecordVisible(const uint8_t* rec) {
  if (!rec) return false;
  ChartDocRef doc = CurrentDoc();
  const Rect t = TargetRectOf(doc, rec);
  const int32_t cl = doc ? doc.viewRect(0) : 0, ct = doc ? doc.viewRect(1) : 0;
  const int32_t cr = doc ? doc.viewRect(2) : 0, cb = doc ? doc.viewRect(3) : 0;
  return !(t.right < cl || t.left > cr || t.bottom < ct || t.top > cb);
}

int DrawBox(BoxRecord box) {
  if (!box || box.recordLength() < 3) return 0;
  ChartDocRef doc = CurrentDoc();
  if (DrawRecordFrame(box.p)) {
    // The frame may cover lines drawn before it: their repeats are drawn.
    ForgetStrokes();
    DrawTextBlock(box.p, box.textStyle(), RecordText(box.p, kBoxFixedSize));
  }
  if (drawTarget() && doc) {
    const LineStyle own = LineStyle::Of(box.lineStyle());
    if (box.connectGeometry().pointCount() != 0) DrawLine(box.connectGeometry(), own);
    if (box.spouseGeometry().pointCount() != 0)
      DrawLine(box.spouseGeometry(), box.spouseLink() >= 0 ? LineStyle::Of(doc.spouseLine()) : own);
    if (box.parentGeometry().pointCount() != 0)
      DrawLine(box.parentGeometry(), LineStyle::Of(doc.parentLine()));
    SelectLinePen();
  }
  return 1;
}

void BoxExtent(BoxRecord box, int64_t& right, int64_t& bottom) {
  const int64_t extra = box.parentGeometry().pointCount() != 0 && box.lineShape() == 1 ? 12 : 0;
  right = int64_t{box.x()} + box.width() + extra;
  bottom = int64_t{box.y()} + box.height();
}

}  // namespace q
