/*
 * Strokes stored lines and arrowheads onto a DrawContext and shifts stored points and records.
 * DrawLine maps each segment through the context's view, drops or clips what falls outside, and
 * skips repeats while a stroke run is open. Both painters share one remembered pen, g_pen, which
 * has to be released before another is selected so that the context gets its own pen back. The set
 * of strokes already drawn is shared as well, and ForgetStrokes has to empty it once anything else
 * has been painted. The offset functions write straight into the record bytes.
 */
#include "render/line_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "document/chart_doc.h"
#include "foundation/record_list.h"
#include "render/surface.h"

namespace q {
namespace {

// The pen to put back and the context it belongs to; a null target means that no pen is
// outstanding.
struct SelectedPen {
  DrawContext* target = nullptr;
  Pen replaced{};
};
SelectedPen g_pen;

// Keeps the low 32 bits, so a coordinate past the range wraps around: 2147483648 becomes
// -2147483648.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

struct Stroke {
  const DrawContext* target;
  Pen pen;
  int32_t x1, y1, x2, y2;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};
// Fields left out of the hash, such as the colour's direct flag, can only cause collisions; the
// set still compares the pens themselves before it calls two strokes equal.
struct StrokeHash {
  size_t operator()(const Stroke& s) const {
    uint64_t h = reinterpret_cast<uintptr_t>(s.target);
    for (int64_t v :
         {int64_t{s.x1}, int64_t{s.y1}, int64_t{s.x2}, int64_t{s.y2}, int64_t{s.pen.width},
          int64_t{static_cast<int>(s.pen.style)}, int64_t{s.pen.color.code},
          int64_t{s.pen.color.rgb.r} << 16 | s.pen.color.rgb.g << 8 | s.pen.color.rgb.b})
      h = (h ^ static_cast<uint64_t>(v)) * 0x100000001B3ull;
    return static_cast<size_t>(h);
  }
};
bool g_strokeRun = false;
std::unordered_set<Stroke, StrokeHash>& StrokesOfRun() {
  static std::unordered_set<Stroke, StrokeHash> strokes;
  return strokes;
}

// Here `p` is the x field, with y in the four bytes after it. Sums are formed in 64 bits and
// wrapped, which avoids signed overflow.
void AddToPoint(uint8_t* p, int32_t dx, int32_t dy) {
  LeField<int32_t> x(p), y(p + 4);
  x = Wrap32(int64_t{x} + dx);
  y = Wrap32(int64_t{y} + dy);
}

// Does nothing when a different list is already bound, so callers must not hold another binding.
// Empty slots are skipped.
template <class F>
void ForEachRecord(uint32_t list, F&& f) {
  if (!list || (ListBound() != 0 && ListBound() != list)) return;
  ListBinding b(list);
  for (int32_t i = 0; i < b.count(); ++i)
    if (uint8_t* r = b[i]) f(r);
}

}  // namespace

// A null reference gives the default style: a solid hairline in colour 117 without an arrowhead.
LineStyle LineStyle::Of(LineStyleRef s) {
  if (!s) return {};
  return {static_cast<int16_t>(s.width()), s.color(), static_cast<int16_t>(s.pattern()),
          static_cast<int16_t>(s.endMark())};
}

Pen LinePen(const LineStyle& style) {
  Pen pen;
  pen.width = style.width;
  pen.color = style.color;
  // Dots and dashes exist only for one-unit pens; wider ones are solid.
  switch (style.width <= 1 ? style.pattern : int16_t{kPatternSolid}) {
    case kPatternDot: pen.style = PenStyle::Dot; break;
    case kPatternDashDot: pen.style = PenStyle::DashDot; break;
    case kPatternDashDotDot: pen.style = PenStyle::DashDotDot; break;
    default: pen.style = PenStyle::Solid; break;
  }
  return pen;
}

void SelectLinePen(DrawContext& dc) {
  if (g_pen.target) {
    // Only put the pen back on the context it was selected into; one that a
    // pass has finished with has its own pens restored already.
    if (g_pen.target == &dc) g_pen.target->selectPen(g_pen.replaced);
    g_pen = {};
  }
}

void SelectLinePen(DrawContext& dc, const LineStyle& style) {
  // Releasing first matters: otherwise selectPen would return this painter's previous pen, and
  // that one would be put back at the end instead of the context's own.
  SelectLinePen(dc);
  if (style.width < 0) return;
  g_pen.replaced = dc.selectPen(LinePen(style));
  g_pen.target = &dc;
}

void DrawLine(DrawContext& dc, LineGeometryRef line, const LineStyle& style) {
  if (!line) return;
  const ViewMapping& view = dc.view();
  const int64_t zoom = ViewZoom(view);
  const int64_t ox = view.originX, oy = view.originY;
  const int64_t viewW = view.width;
  const int64_t viewH = view.height;
  // How far a stroke may start left of or above the view and still count as visible. A hairline
  // has width 0 but still counts as one unit.
  const int64_t m = std::max<int64_t>(1, style.width);
  auto X = [&](int i) { return (int64_t{line.pointX(i)} - ox) / zoom; };
  auto Y = [&](int i) { return (int64_t{line.pointY(i)} - oy) / zoom; };
  auto inView = [&](int64_t x, int64_t y) {
    return x + m > 0 && x < viewW && y + m > 0 && y < viewH;
  };
  // During a run, a failed insert means that this stroke was already drawn, so neither pen nor
  // position is touched. The key holds the clipped ends, so lines that differ only outside the
  // view count as repeats.
  auto stroke = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    if (g_strokeRun &&
        !StrokesOfRun()
             .insert({&dc, LinePen(style), Wrap32(x1), Wrap32(y1), Wrap32(x2), Wrap32(y2)})
             .second)
      return;
    SelectLinePen(dc, style);
    dc.moveTo({Wrap32(x1), Wrap32(y1)});
    dc.lineTo({Wrap32(x2), Wrap32(y2)});
  };

  // Zero or one point leaves no segment to draw.
  const int segments = std::min<int>(line.pointCount() - 1, kMaxLinePoints - 1);
  for (int i = 0; i < segments; ++i) {
    // Direction is judged on chart coordinates, before the zoom division; a slightly slanted
    // segment stays in the diagonal branch even if both ends land on one pixel row.
    const bool sameX = line.pointX(i) == line.pointX(i + 1);
    const bool sameY = line.pointY(i) == line.pointY(i + 1);
    if (sameY && !sameX) {
      int64_t y = Y(i);
      if (!(y + m > 0 && y < viewH)) continue;
      int64_t x1 = std::min(X(i), X(i + 1)), x2 = std::max(X(i), X(i + 1));
      if (!(x1 < viewW && x2 + m > 0)) continue;
      // Cuts the segment to the view: -50..900 in a view 600 wide becomes 0..600.
      stroke(std::max<int64_t>(x1, 0), y, std::min(x2, viewW), y);
    } else if (sameX) {
      int64_t x = X(i);
      if (!(x + m > 0 && x < viewW)) continue;
      int64_t y1 = std::min(Y(i), Y(i + 1)), y2 = std::max(Y(i), Y(i + 1));
      if (!(y1 < viewH && y2 + m > 0)) continue;
      stroke(x, std::max<int64_t>(y1, 0), x, std::min(y2, viewH));
    } else {
      int64_t x1 = X(i), y1 = Y(i), x2 = X(i + 1), y2 = Y(i + 1);
      if (inView(x1, y1) || inView(x2, y2)) stroke(x1, y1, x2, y2);
    }
  }
  SelectLinePen(dc);
}

// Emptying the set at both ends keeps strokes from outside the run from suppressing any inside it,
// and the reverse. The saved flag lets scopes nest: closing an inner one leaves the outer run
// open, with nothing remembered.
StrokeRunScope::StrokeRunScope() : previous_(g_strokeRun) {
  ForgetStrokes();
  g_strokeRun = true;
}

StrokeRunScope::~StrokeRunScope() {
  ForgetStrokes();
  g_strokeRun = previous_;
}

uint64_t g_forgotten = 0;

void ForgetStrokes() {
  // Counted even when the set is empty, so a caller comparing two readings still notices the call.
  ++g_forgotten;
  if (!StrokesOfRun().empty()) StrokesOfRun().clear();
}

uint64_t StrokesForgotten() { return g_forgotten; }

int ArrowSector(int64_t fromX, int64_t fromY, int64_t toX, int64_t toY) {
  const double dx = static_cast<double>(toX - fromX), dy = static_cast<double>(toY - fromY);
  int b = 0;
  if (dx != 0 || dy != 0) {
    // Swapping the arguments and negating dy puts 0 degrees at up and makes angles grow clockwise,
    // although y runs downwards.
    double deg = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
    if (deg < 0) deg += 360.0;
    b = static_cast<int>(deg);
    if (b >= 360) b = 0;
  }
  // Adding 22 centres each sector on its direction: 90 degrees gives 112 / 45 = 2, and 350 gives
  // 372 / 45 = 8, which the modulo turns back to 0.
  return ((b + 22) / 45) % 8;
}

void DrawArrowhead(DrawContext& dc, LineGeometryRef line, const LineStyle& style) {
  if (!line) return;
  const int count = std::min<int>(line.pointCount(), kMaxLinePoints);
  if (count < 2) return;
  const ViewMapping& view = dc.view();
  // Only the origin is subtracted, with no division by zoom, which is why this works at zoom 1
  // alone.
  const int64_t tx = int64_t{line.pointX(count - 1)} - view.originX;
  const int64_t ty = int64_t{line.pointY(count - 1)} - view.originY;
  const int64_t px = int64_t{line.pointX(count - 2)} - view.originX;
  const int64_t py = int64_t{line.pointY(count - 2)} - view.originY;
  const int64_t l = view.clip.left, t = view.clip.top, r = view.clip.right, b = view.clip.bottom;
  // The margin of 4 is the farthest any head stroke reaches from the tip.
  if (!(tx + 4 >= l && tx - 4 <= r && ty + 4 >= t && ty - 4 <= b)) return;
  const int s = ArrowSector(px, py, tx, ty);

  SelectLinePen(dc, style);
  auto stroke = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    dc.moveTo({Wrap32(x1), Wrap32(y1)});
    dc.lineTo({Wrap32(x2), Wrap32(y2)});
  };
  if (style.arrowhead == kArrowCross) {
    // A diagonal line gets an upright cross and a level or vertical one a slanted cross, so the
    // marks never run along the line.
    if (s % 2 == 1) {
      stroke(tx, ty - 4, tx, ty + 4);
      stroke(tx - 4, ty, tx + 4, ty);
    } else {
      stroke(tx - 3, ty - 3, tx + 3, ty + 3);
      stroke(tx - 3, ty + 3, tx + 3, ty - 3);
    }
  } else {
    // Per sector, the offsets from the tip to the two barb ends, which trail behind the direction
    // of travel: sector 0 points up, so both lie 3 below. Any style other than the cross gets
    // these barbs, kArrowNone included.
    static constexpr int kStrokes[8][4] = {
        {-3, 3, 3, 3},   {-4, 0, 0, 4}, {-3, -3, -3, 3}, {-4, 0, 0, -4},
        {-3, -3, 3, -3}, {0, -4, 4, 0}, {3, -3, 3, 3},   {0, 4, 4, 0},
    };
    const int* o = kStrokes[s];
    stroke(tx, ty, tx + o[0], ty + o[1]);
    stroke(tx, ty, tx + o[2], ty + o[3]);
    if (style.arrowhead == kArrowClosed) stroke(tx + o[0], ty + o[1], tx + o[2], ty + o[3]);
  }
  SelectLinePen(dc);
}

void OffsetLine(LineGeometryRef line, int32_t dx, int32_t dy) {
  if (!line) return;
  const int count = std::clamp<int>(line.pointCount(), 0, kMaxLinePoints);
  // Points start 4 bytes into the line and take 8 bytes each, so point 2 is at byte 20.
  for (int i = 0; i < count; ++i) AddToPoint(line.p + 4 + 8 * i, dx, dy);
}

void OffsetChart(int32_t dx, int32_t dy) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  auto moveHead = [&](uint8_t* r) { AddToPoint(r + 4, dx, dy); };
  ForEachRecord(doc.boxes(), moveHead);
  ForEachRecord(doc.captions(), [&](uint8_t* r) {
    moveHead(r);
    // The pointer has its own absolute coordinates, so moving the caption's head alone would leave
    // it behind.
    CaptionRecord c(r);
    AddToPoint(c.pointerStart(0).data(), dx, dy);
    AddToPoint(c.pointerTip(0).data(), dx, dy);
  });
  ForEachRecord(doc.pictures(), moveHead);
  ForEachRecord(doc.events(), moveHead);
}

void OffsetRecord(int32_t index, int32_t dx, int32_t dy) {
  if (!ListBound() || index < 0 || index >= ListBoundCount()) return;
  if (uint8_t* r = ListRecord(index)) AddToPoint(r + 4, dx, dy);
}

Rect RecordViewRect(const ViewMapping& view, const uint8_t* record) {
  if (!record) return {};
  uint8_t* r = const_cast<uint8_t*>(record);
  int64_t x = int64_t{LeField<int32_t>(r + 4)} - view.originX;
  int64_t y = int64_t{LeField<int32_t>(r + 8)} - view.originY;
  return {Wrap32(x), Wrap32(y), Wrap32(x + LeField<int32_t>(r + 12)),
          Wrap32(y + LeField<int32_t>(r + 16))};
}

}  // namespace q
