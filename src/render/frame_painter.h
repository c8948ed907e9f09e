// The chart frame: up to two lines (outside and inside) around the whole
// page area, with one of six corner styles.
#pragma once
#include <cstdint>

#include "document/records.h"
#include "render/draw_context.h"
#include "render/surface.h"

namespace q {

enum FrameCorner : uint16_t {
  kCornerNone = 0,
  kCorner90 = 1,
  kCornerInset90 = 2,
  kCornerDiagonal = 3,
  kCornerRound = 4,
  kCornerInsetRound = 5,
};

// Releases the frame pen selected last, then (for a line of width 0 or more)
// selects into `dc` a solid pen of the line's colour, max(1, width / zoom)
// wide (0 for a hairline). Returns width - 1, at least 0. Without a line it
// only releases.
int32_t SelectFramePen(DrawContext& dc, FrameLineRef line, int32_t zoom);
void ReleaseFramePen();
// The four sides of one frame line along the rectangle (its edges already
// moved in by the pen), with corners of `corner` units, on `dc` in the pen
// selected last. The frame samples use it.
void DrawFrameSides(DrawContext& dc, FrameLineRef line, Rect r, int32_t p, int32_t corner);

// The frame around the page area that `pages` spans, on `dc` through its
// view mapping; the document's own frame lines by default.
void DrawChartFrame(DrawContext& dc, FrameLineRef outside, FrameLineRef inside,
                    const ChartExtent& pages);
void DrawChartFrame(ChartDocRef doc, DrawContext& dc, const ChartExtent& pages);

}  // namespace q
