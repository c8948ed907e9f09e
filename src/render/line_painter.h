// Drawing stored lines: the connecting lines of tree boxes, caption pointers
// and timeline event lines, with their pens, clipping and arrowheads; and the
// small operations that move lines and records.
#pragma once
#include <cstdint>

#include "document/records.h"
#include "render/draw_context.h"

namespace q {

enum LinePattern : int16_t {
  kPatternSolid = 0,
  kPatternDot = 1,
  kPatternDashDot = 2,
  kPatternDashDotDot = 3
};
enum Arrowhead : int16_t { kArrowNone = 0, kArrowOpen = 1, kArrowClosed = 2, kArrowCross = 3 };

// A line style as the painter reads it, whatever record it comes from.
struct LineStyle {
  int16_t width = 0;  // 0 hairline, else pen width in target units (up to 5)
  uint16_t color = 117;
  int16_t pattern = kPatternSolid;
  int16_t arrowhead = kArrowNone;
  static LineStyle Of(LineStyleRef s);
};

// The pen of a style: patterns only for widths 0 and 1; wider lines solid.
Pen LinePen(const LineStyle& style);

// Releases the pen this painter selected last (putting back the one it
// replaced on `dc`), then selects the style's pen into `dc` when its width is
// not negative. Without a style it only releases.
void SelectLinePen(DrawContext& dc, const LineStyle& style);
void SelectLinePen(DrawContext& dc);

// Draws up to three segments on `dc`, each converted to target units through
// its view mapping and clipped to the view's width and height; a diagonal
// segment is drawn when one of its ends is in view. Releases the pen
// afterwards.
void DrawLine(DrawContext& dc, LineGeometryRef line, const LineStyle& style);
// While a run is open, a segment stroked again on the same target with the
// same pen and ends, with only other segments drawn since, is left out: it
// would paint the same pixels again. The connecting lines of a wall chart
// cross a page by the thousand along the same few columns. The box layer
// opens a run; a box whose frame is drawn ends what came before.
class StrokeRunScope {
 public:
  StrokeRunScope();
  ~StrokeRunScope();
  StrokeRunScope(const StrokeRunScope&) = delete;
  StrokeRunScope& operator=(const StrokeRunScope&) = delete;

 private:
  bool previous_;
};
// Something other than a segment was drawn: repeats are drawn again.
void ForgetStrokes();
// Counts the ForgetStrokes calls, so that a caller can tell whether a
// painter drew anything but segments.
uint64_t StrokesForgotten();

// The style's head at the line's last point (zoom 1 only, the caller checks).
void DrawArrowhead(DrawContext& dc, LineGeometryRef line, const LineStyle& style);
// The compass sector 0..7 (0 up, clockwise) of a segment's direction, y down.
int ArrowSector(int64_t fromX, int64_t fromY, int64_t toX, int64_t toY);

void OffsetLine(LineGeometryRef line, int32_t dx, int32_t dy);
// Moves every box (or bar), caption with its pointer, picture and event of
// the current document. Box and event lines are routed again by their owners.
void OffsetChart(int32_t dx, int32_t dy);
// Moves record `index` of the bound list; nothing for an empty slot.
void OffsetRecord(int32_t index, int32_t dx, int32_t dy);
// The record's rectangle relative to the view's origin, not divided by the
// zoom.
Rect RecordViewRect(const ViewMapping& view, const uint8_t* record);

}  // namespace q
