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

Rect TargetRectOf(const ViewMapping& view, const uint8_t* rec) {
  return ToTargetRect(view, rdI32(rec, 4), rdI32(rec, 8), rdI32(rec, 12), rdI32(rec, 16));
}

// Edges far beyond any target are pulled in so that growing the rectangle
// for the border and the shadow cannot overflow; they stay off the target.
Rect DrawableRect(Rect r) {
  static constexpr int32_t kFar = 1 << 30;
  auto pull = [](int32_t v) { return std::clamp(v, -kFar, kFar); };
  return {pull(r.left), pull(r.top), pull(r.right), pull(r.bottom)};
}

}  // namespace

int DrawRecordFrame(DrawContext& dc, const uint8_t* rec) {
  if (!rec) return 0;
  const ViewMapping& view = dc.view();
  dc.useChartPalette();
  const Rect t = TargetRectOf(view, rec);
  const int32_t d = rdI16(rec, kShadowDepth);
  const Rect& clip = view.clip;
  if (!(int64_t{t.right} + d >= clip.left && t.left <= clip.right &&
        int64_t{t.bottom} + d >= clip.top && t.top <= clip.bottom))
    return 0;

  Rect r = DrawableRect(t).inflated(1, 1);
  if (ViewZoom(view) != 1) {
    dc.frameRect(r, Brush::Solid(117));
    return 1;
  }
  const int16_t bw = rdI16(rec, kBorderWidth);
  const uint16_t bc = rdU16(rec, kBorderColor);
  if (bw >= 0 && bc != 102) {
    Pen oldPen = dc.selectPen({PenStyle::InsideFrame, bw + 1, Color(bc)});
    Brush oldBrush = dc.selectBrush(Brush::Null());
    if (bw == 1 || bw == 2) r = r.inflated(bw, bw);
    dc.rectangle(r);
    dc.selectBrush(oldBrush);
    dc.selectPen(oldPen);
    r = r.inflated(1, 1);
  }
  if (d != 0) {
    Pen oldPen = dc.selectPen({PenStyle::Solid, 1, Color(rdU16(rec, kShadowColor))});
    // An L-shaped band along the right and bottom, each line one pixel
    // further out, set in from the top-right and bottom-left corners.
    for (int32_t i = 0; i < d; ++i) {
      dc.moveTo({r.right + i - 1, r.top + d + 1});
      dc.lineTo({r.right + i - 1, r.bottom + i - 1});
      dc.lineTo({r.left + d, r.bottom + i - 1});
    }
    dc.selectPen(oldPen);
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

bool RecordVisible(const ViewMapping& view, const uint8_t* rec) {
  if (!rec) return false;
  const Rect t = TargetRectOf(view, rec);
  const Rect& clip = view.clip;
  return !(t.right < clip.left || t.left > clip.right || t.bottom < clip.top ||
           t.top > clip.bottom);
}

int DrawBox(ChartDocRef doc, DrawContext& dc, BoxRecord box) {
  if (!box || box.recordLength() < 3) return 0;
  if (DrawRecordFrame(dc, box.p)) {
    // The frame may cover lines drawn before it: their repeats are drawn.
    ForgetStrokes();
    DrawTextBlock(doc, dc, box.p, box.textStyle(), RecordText(box.p, kBoxFixedSize));
  }
  if (doc) {
    const LineStyle own = LineStyle::Of(box.lineStyle());
    if (box.connectGeometry().pointCount() != 0) DrawLine(dc, box.connectGeometry(), own);
    if (box.spouseGeometry().pointCount() != 0)
      DrawLine(dc, box.spouseGeometry(),
               box.spouseLink() >= 0 ? LineStyle::Of(doc.spouseLine()) : own);
    if (box.parentGeometry().pointCount() != 0)
      DrawLine(dc, box.parentGeometry(), LineStyle::Of(doc.parentLine()));
    SelectLinePen(dc);
  }
  return 1;
}

void BoxExtent(BoxRecord box, int64_t& right, int64_t& bottom) {
  const int64_t extra = box.parentGeometry().pointCount() != 0 && box.lineShape() == 1 ? 12 : 0;
  right = int64_t{box.x()} + box.width() + extra;
  bottom = int64_t{box.y()} + box.height();
}

}  // namespace q
