#include "render/caption_painter.h"

#include "document/chart_doc.h"
#include "render/box_painter.h"
#include "render/font_state.h"
#include "render/line_painter.h"
#include "render/surface.h"
#include "render/text_block.h"

namespace q {
namespace {

// Pointer ends keep 32 bits: a caption at the far edge of the chart wraps
// like every other coordinate instead of overflowing.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

// The pointer's mode word doubles as the point count of its line geometry.
LineGeometryRef CaptionPointer(CaptionRecord c) { return LineGeometryRef(c.pointerMode().data()); }
// Likewise the pointer's width begins its line style.
LineStyleRef CaptionPointerStyle(CaptionRecord c) { return LineStyleRef(c.pointerWidth().data()); }

void MeasureCaption(CaptionRecord c) {
  if (!c || c.recordLength() < 3) return;
  MeasuringFontScope fonts(ReferenceDC());
  FontStateSetFace(c.fontNumber());
  FontStateApply();
  // A caption is as wide as its text whatever the chart's trim mode: the
  // trims are rules for boxes.
  c.width() = MeasureTextBlock(c.p, c.textStyle(), RecordText(c.p, kCaptionFixedSize));
  AnchorPointer(c);
}

void AnchorPointer(CaptionRecord c) {
  const int64_t x = c.x(), y = c.y(), w = c.width(), h = c.height();
  LineGeometryRef line = CaptionPointer(c);
  int64_t sx, sy, tx, ty;
  switch (c.pointerSide()) {
    case 1: sx = x, sy = y + h / 2, tx = sx - 25, ty = sy; break;
    case 2: sx = x + w, sy = y + h / 2, tx = sx + 25, ty = sy; break;
    case 3: sx = x + w / 2, sy = y, tx = sx, ty = sy - 25; break;
    case 4: sx = x + w / 2, sy = y + h, tx = sx, ty = sy + 25; break;
    default: c.pointerMode() = 0; return;
  }
  line.pointX(0) = Wrap32(sx);
  line.pointY(0) = Wrap32(sy);
  if (c.pointerMode() != 2) {
    line.pointX(1) = Wrap32(tx);
    line.pointY(1) = Wrap32(ty);
  }
  c.pointerMode() = 2;
}

int DrawCaption(ChartDocRef doc, DrawContext& dc, CaptionRecord c) {
  if (!c || c.recordLength() < 3) return 1;
  if (DrawRecordFrame(dc, c.p)) {
    FontStateSetFace(c.fontNumber());
    FontStateApply();
    DrawTextBlock(doc, dc, c.p, c.textStyle(), RecordText(c.p, kCaptionFixedSize));
  }
  if (c.pointerMode() == 2) {
    const LineStyle style = LineStyle::Of(CaptionPointerStyle(c));
    DrawLine(dc, CaptionPointer(c), style);
    if (c.pointerEnd() != 0 && ViewZoom(dc.view()) == 1)
      DrawArrowhead(dc, CaptionPointer(c), style);
  }
  return 1;
}

}  // namespace q
