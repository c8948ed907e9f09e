/*
 * Decides which record lies under the cursor, and does the arithmetic for double clicks, dragging
 * and resizing. The hit tests turn the pixel into chart units and compare it there with the
 * position and size read straight from the record's bytes. OfferPress hands a press to the layer
 * handlers until one takes it. The trackers keep their own cursor state and write to no record, so
 * the caller feeds them positions and applies the outcome.
 */
#include "render/hit_test.h"

#include <algorithm>

#include "document/chart_doc.h"
#include "foundation/bytes.h"

namespace q {
namespace {

// Fields are 64 bits wide so that x + w and y + h cannot overflow, whatever the record stores.
struct Head {
  int64_t x, y, w, h;
};
Head headOf(const uint8_t* r) { return {rdI32(r, 4), rdI32(r, 8), rdI32(r, 12), rdI32(r, 16)}; }

}  // namespace

ViewMapping CurrentViewMapping() {
  ViewMapping m;
  ChartDocRef d = CurrentDoc();
  if (!d) return m;
  m.zoom = std::clamp<int>(d.zoom(), 1, 10);
  m.originX = static_cast<int32_t>(d.originX());
  m.originY = static_cast<int32_t>(d.originY());
  return m;
}

// Each edge is divided on its own, so the pixel width may differ from w / zoom: at zoom 3 and
// origin 0, x 5 and w 4 give edges 1 and 3.
PixelRect ObjectPixelRect(const ViewMapping& m, const uint8_t* r) {
  Head b = headOf(r);
  auto px = [&](int64_t v, int32_t o) { return static_cast<int32_t>((v - o) / m.zoom); };
  return {px(b.x, m.originX), px(b.y, m.originY), px(b.x + b.w, m.originX),
          px(b.y + b.h, m.originY)};
}

bool HitObject(const ViewMapping& m, const uint8_t* r, int px, int py) {
  if (!r) return false;
  Head b = headOf(r);
  int64_t cx = m.chartX(px), cy = m.chartY(py);
  return b.x < cx && cx < b.x + b.w && b.y < cy && cy < b.y + b.h;
}

bool HitObject(const uint8_t* r, int px, int py) {
  return HitObject(CurrentViewMapping(), r, px, py);
}

bool HitSizeHandle(const ViewMapping& m, const uint8_t* r, int px, int py) {
  if (!r) return false;
  Head b = headOf(r);
  int64_t cx = m.chartX(px), cy = m.chartY(py);
  int64_t side = 8 * m.zoom;
  return b.x + b.w - side < cx && cx < b.x + b.w && b.y + b.h - side < cy && cy < b.y + b.h;
}

bool HitSizeHandle(const uint8_t* r, int px, int py) {
  return HitSizeHandle(CurrentViewMapping(), r, px, py);
}

bool DoubleClickMemory::press(int64_t nowMs, int px, int py, int intervalMs) {
  bool dbl = any_ && nowMs - lastMs_ < intervalMs && std::abs(px - lastX_) < 5 &&
             std::abs(py - lastY_) < 5;
  // Stored even after a double click, so a quick third press counts as double again.
  any_ = true;
  lastMs_ = nowMs;
  lastX_ = px;
  lastY_ = py;
  return dbl;
}

bool MoveTrack::update(int cx, int cy) {
  if (!started_) {
    started_ = true;
    refX_ = lastX_ = cx;
    refY_ = lastY_ = cy;
  }
  offX_ = px_ - cx;
  offY_ = py_ - cy;
  if (!moving_) {
    if (std::abs(offX_) < 4 && std::abs(offY_) < 4) return false;
    moving_ = true;
  } else if (cx == lastX_ && cy == lastY_) {
    return false;
  }
  lastX_ = cx;
  lastY_ = cy;
  return true;
}

// Judges the latest offset, not moving_: a drag that returns to its start is no move.
void MoveTrack::result(int& dx, int& dy) const {
  if (std::abs(offX_) <= 3 && std::abs(offY_) <= 3) {
    dx = dy = 0;
    return;
  }
  dx = -offX_;
  dy = -offY_;
}

ResizeTrack::ResizeTrack(int px, int py, const PixelRect& rect, const ResizeLimits& limits,
                         int aspectW, int aspectH)
    : px_(px), py_(py), rect_(rect), aw_(aspectW), ah_(aspectH) {
  // The cursor x at which sizeAt yields exactly minW: left 10, right 50, press 48 and minW 20 give
  // 28, and 40 + (28 - 48) = 20.
  x0_ = limits.minW + rect.left + (px - rect.right);
  // std::clamp needs its low bound not above the high one.
  x1_ = std::max(limits.maxW + rect.left + (px - rect.right), x0_);
  y0_ = limits.minH + rect.top + (py - rect.bottom);
  y1_ = std::max(limits.maxH + rect.top + (py - rect.bottom), y0_);
}

void ResizeTrack::sizeAt(int cx, int cy, int& w, int& h) const {
  int x = std::clamp(cx, x0_, x1_), y = std::clamp(cy, y0_, y1_);
  w = rect_.right - rect_.left + (x - px_);
  h = rect_.bottom - rect_.top + (y - py_);
  if (aw_ > 0 && ah_ > 0) {
    int wk = static_cast<int>(int64_t{h} * aw_ / ah_);
    int hk = static_cast<int>(int64_t{w} * ah_ / aw_);
    // Shrinks the side that is too long: at aspect 2:1, 100 x 30 becomes 60 x 30 and 40 x 30
    // becomes 40 x 20.
    if (w - wk >= h - hk)
      w = wk;
    else
      h = hk;
  }
}

bool NormalizePositions(uint8_t* r) {
  if (!r) return false;
  bool changed = false;
  for (size_t off : {size_t{4}, size_t{8}})
    if (rdI32(r, off) < 0) {
      wrI32(r, off, 1);
      changed = true;
    }
  return changed;
}

int OfferPress(const std::vector<PressLayer>& layers, int px, int py, bool isDouble) {
  for (const PressLayer& layer : layers) {
    if (!layer.handler) continue;
    if (layer.single) {
      if (layer.handler(0, px, py, isDouble)) return 1;
      continue;
    }
    if (!layer.list) continue;
    for (int32_t i = ListCount(layer.list) - 1; i >= 0; --i)
      if (layer.handler(i, px, py, isDouble)) return 1;
  }
  return 0;
}

}  // namespace q
