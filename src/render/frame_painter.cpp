/*
 * Draws the chart's outside and inside frame lines around the whole page area. DrawChartFrame
 * converts that area to target units, DrawFrameLine selects the pen and lays out four sides, and
 * DrawSide draws one side and the corner that follows it. The frame pen is tracked in file-wide
 * variables, so one is selected at a time, and ReleaseFramePen has to run while its context still
 * exists. DrawFrameSides draws the same shape with whatever pen the caller has selected.
 */
#include "render/frame_painter.h"

#include <algorithm>

#include "document/chart_doc.h"
#include "render/draw_context.h"
#include "render/surface.h"

namespace q {
namespace {

// The target's own pen while a frame pen is selected.
bool g_penSelected = false;
Pen g_replacedPen;
DrawContext* g_penTarget = nullptr;

// The straight part runs from s to e and the corner from e to c, which is the next side's s; the
// sides go clockwise from the left one.
struct Side {
  Point s, e, c;
};

void DrawSide(DrawContext& dc, FrameLineRef line, int side, int32_t p, Point s, Point e, Point c,
              int32_t viewW, int32_t viewH) {
  const uint16_t style = line.cornerStyle();
  if (style != kCornerNone && e.x + 30 > 0 && e.x - 30 < viewW && e.y + 30 > 0 &&
      e.y - 30 < viewH) {
    // lineTo leaves out its last pixel, so e is drawn from here and c by the next side.
    dc.moveTo(e);
    const bool vertical = side == 0 || side == 2;
    switch (style) {
      case kCorner90:
        dc.lineTo(vertical ? Point{e.x, c.y} : Point{c.x, e.y});
        dc.lineTo(c);
        break;
      case kCornerInset90:
        dc.lineTo(vertical ? Point{c.x, e.y} : Point{e.x, c.y});
        dc.lineTo(c);
        break;
      case kCornerDiagonal: dc.lineTo(c); break;
      case kCornerRound:
      case kCornerInsetRound: {
        int32_t x1 = std::min(e.x, c.x), y1 = std::min(e.y, c.y);
        // Right and bottom are exclusive, hence the + 1. With e (0, 25), c (25, 0) and p 0 the box
        // is 0..26 both ways; a round corner grows it to 0..52, centred inside the frame, an inset
        // one to -26..26, centred on the frame's corner.
        int32_t x2 = std::max(e.x, c.x) + p + 1, y2 = std::max(e.y, c.y) + p + 1;
        // Widen the corner's box to the whole ellipse it is a quarter of.
        auto growRight = [&] { x2 = 2 * x2 - x1; };
        auto growLeft = [&] { x1 = 2 * x1 - x2; };
        auto growDown = [&] { y2 = 2 * y2 - y1; };
        auto growUp = [&] { y1 = 2 * y1 - y2; };
        const bool round = style == kCornerRound;
        switch (side) {
          case 0: round ? (growRight(), growDown()) : (growLeft(), growUp()); break;
          case 1: round ? (growLeft(), growDown()) : (growRight(), growUp()); break;
          case 2: round ? (growLeft(), growUp()) : (growRight(), growDown()); break;
          default: round ? (growRight(), growUp()) : (growLeft(), growDown()); break;
        }
        // arc runs counter-clockwise, so the round corner goes from c back to e and the inset one
        // from e to c.
        if (round)
          dc.arc({x1, y1, x2, y2}, c, e);
        else
          dc.arc({x1, y1, x2, y2}, e, c);
        break;
      }
      default: break;
    }
  }
  if (line.cornersOnly() != 0) return;
  // Sides are axis-parallel, so differing y values mark a vertical one.
  if (s.y != e.y) {
    if (e.x + p < 0 || e.x > viewW) return;
    e.y = std::clamp(e.y, 0, viewH);
  } else {
    if (e.y + p < 0 || e.y > viewH) return;
    e.x = std::clamp(e.x, 0, viewW);
  }
  s.y = std::clamp(s.y, 0, viewH);
  s.x = std::clamp(s.x, 0, viewW);
  dc.moveTo(s);
  dc.lineTo(e);
}

void DrawFrameLine(DrawContext& dc, FrameLineRef line, int32_t inset, int32_t zoom, Rect area,
                   int32_t viewW, int32_t viewH) {
  const int32_t p = SelectFramePen(dc, line, zoom);
  const int32_t d = 25 / zoom;
  const int32_t L = area.left + inset + 2, T = area.top + inset + 2;
  // The pen's extra width p comes off the right and bottom: with an area 0..1000, inset 0 and p 2,
  // L is 2 and R is 996.
  const int32_t R = area.right - inset - 2 - p, B = area.bottom - inset - 2 - p;
  const Side sides[4] = {
      {{L, B - d}, {L, T + d}, {L + d, T}},
      {{L + d, T}, {R - d, T}, {R, T + d}},
      {{R, T + d}, {R, B - d}, {R - d, B}},
      {{R - d, B}, {L + d, B}, {L, B - d}},
  };
  for (int i = 0; i < 4; ++i)
    DrawSide(dc, line, i, p, sides[i].s, sides[i].e, sides[i].c, viewW, viewH);
}

}  // namespace

void DrawFrameSides(DrawContext& dc, FrameLineRef line, Rect r, int32_t p, int32_t corner) {
  if (!line || line.width() < 0) return;
  const int32_t d = corner, L = r.left, T = r.top, R = r.right, B = r.bottom;
  const Side sides[4] = {
      {{L, B - d}, {L, T + d}, {L + d, T}},
      {{L + d, T}, {R - d, T}, {R, T + d}},
      {{R, T + d}, {R, B - d}, {R - d, B}},
      {{R - d, B}, {L + d, B}, {L, B - d}},
  };
  // Nothing is off screen in a sample, so the view limits are open.
  constexpr int32_t kOpen = 1 << 30;
  for (int i = 0; i < 4; ++i)
    DrawSide(dc, line, i, p, sides[i].s, sides[i].e, sides[i].c, kOpen, kOpen);
}

void ReleaseFramePen() {
  if (g_penSelected && g_penTarget) g_penTarget->selectPen(g_replacedPen);
  g_penSelected = false;
  g_penTarget = nullptr;
}

int32_t SelectFramePen(DrawContext& dc, FrameLineRef line, int32_t zoom) {
  // Releasing first keeps an earlier frame pen from being saved as the target's own when two lines
  // are drawn in a row.
  ReleaseFramePen();
  if (!line || line.width() < 0) return 0;
  const int32_t w = line.width();
  // A positive width never shrinks to the hairline 0: width 5 at zoom 2 gives 2 and returns 1,
  // width 1 at zoom 4 gives 1 and returns 0.
  const int32_t penWidth = w > 0 ? std::max(1, w / std::max(1, zoom)) : 0;
  g_replacedPen = dc.selectPen({PenStyle::Solid, penWidth, Color(line.color())});
  g_penSelected = true;
  g_penTarget = &dc;
  return std::max(0, std::max(penWidth, 1) - 1);
}

void DrawChartFrame(DrawContext& dc, FrameLineRef outside, FrameLineRef inside,
                    const ChartExtent& pages) {
  const ViewMapping& view = dc.view();
  dc.useChartPalette();
  const int32_t zoom = ViewZoom(view);
  const int32_t g = 5 / zoom;
  // 64 bits keep page size times page count from overflowing.
  const int64_t w = int64_t{pages.pageWidth} * static_cast<int32_t>(pages.pagesAcross);
  const int64_t h = int64_t{pages.pageHeight} * static_cast<int32_t>(pages.pagesDown);
  // Edges of a page area far beyond any view are pulled in so that the insets
  // and corners cannot overflow; they stay off the view.
  const int64_t ox = view.originX, oy = view.originY;
  auto edge = [zoom](int64_t v, int64_t origin) {
    constexpr int64_t kFar = 1 << 30;
    return static_cast<int32_t>(std::clamp<int64_t>((v - origin) / zoom, -kFar, kFar));
  };
  const Rect area{edge(0, ox), edge(0, oy), edge(w, ox), edge(h, oy)};
  const int32_t viewW = view.width, viewH = view.height;
  bool drawn = false;
  if (outside && outside.width() > -1) {
    DrawFrameLine(dc, outside, 0, zoom, area, viewW, viewH);
    drawn = true;
  }
  if (inside && inside.width() > -1) {
    DrawFrameLine(dc, inside, g, zoom, area, viewW, viewH);
    drawn = true;
  }
  if (drawn) ReleaseFramePen();
}

void DrawChartFrame(ChartDocRef doc, DrawContext& dc, const ChartExtent& pages) {
  if (doc) DrawChartFrame(dc, doc.frameOutside(), doc.frameInside(), pages);
}

}  // namespace q
