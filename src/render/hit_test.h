// Hit testing of chart objects under a view pixel, the double-click memory
// and the layer order in which a press is offered to the objects.
//
// Every movable record (box, caption, picture, event, the timeline header)
// starts with the same head: x, y, width, height in chart units at offsets
// 4, 8, 12 and 16.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/record_list.h"
#include "render/draw_context.h"

namespace q {

// The view's coordinate model (ViewMapping, draw_context.h): pixel p shows
// chart point p * zoom + origin.
// The current document's mapping (zoom clamped to 1..10); identity when no
// document is current.
ViewMapping CurrentViewMapping();

struct PixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelRect&) const = default;
};
// The record's rectangle in view pixels.
PixelRect ObjectPixelRect(const ViewMapping& m, const uint8_t* record);

// Strictly inside the record's rectangle (its edges do not count).
bool HitObject(const ViewMapping& m, const uint8_t* record, int px, int py);
bool HitObject(const uint8_t* record, int px, int py);
// Strictly inside the 8-pixel square at the record's bottom-right corner.
bool HitSizeHandle(const ViewMapping& m, const uint8_t* record, int px, int py);
bool HitSizeHandle(const uint8_t* record, int px, int py);

// Remembers the last press. A press is a double click when it follows the
// previous one within `intervalMs` and lies less than 5 pixels from it along
// both axes; every press becomes the new previous one.
class DoubleClickMemory {
 public:
  bool press(int64_t nowMs, int px, int py, int intervalMs);

 private:
  bool any_ = false;
  int64_t lastMs_ = 0;
  int lastX_ = 0, lastY_ = 0;
};

// The move tracker's arithmetic, fed with every cursor position while a
// button is held. Moving starts once the cursor is 4 pixels away along an
// axis; a drop within 3 pixels of the press along both axes is no move.
class MoveTrack {
 public:
  MoveTrack(int px, int py) : px_(px), py_(py) {}
  // Returns true when the outline should be drawn at a new displacement.
  bool update(int cx, int cy);
  bool moving() const { return moving_; }
  // The outline's displacement from the object's place.
  int outlineDx() const { return lastX_ - refX_; }
  int outlineDy() const { return lastY_ - refY_; }
  // The drop's offset in pixels (cursor - press), (0, 0) for no move.
  void result(int& dx, int& dy) const;

 private:
  int px_, py_;
  bool started_ = false, moving_ = false;
  int refX_ = 0, refY_ = 0, lastX_ = 0, lastY_ = 0;
  int offX_ = 0, offY_ = 0;
};

// The resize tracker's arithmetic: the cursor clamped to the limits and the
// size that follows, kept to the aspect when one is given.
struct ResizeLimits {
  int minW = 0, minH = 0, maxW = 0, maxH = 0;
};
class ResizeTrack {
 public:
  ResizeTrack(int px, int py, const PixelRect& rect, const ResizeLimits& limits, int aspectW = 0,
              int aspectH = 0);
  // The new width and height for a cursor position.
  void sizeAt(int cx, int cy, int& w, int& h) const;

 private:
  int px_, py_;
  PixelRect rect_;
  int aw_, ah_;
  int x0_, x1_, y0_, y1_;
};

// A negative x or y of the record becomes 1; true when one changed.
bool NormalizePositions(uint8_t* record);

// One layer of the press dispatch: the records of `list` (searched from the
// last to the first, since later records lie on top) or, with no list, one
// object at index 0. The handler returns non-zero when the press was on its
// object.
struct PressLayer {
  ListHandle list = 0;
  bool single = false;  // one object without a list (the legend)
  std::function<int(int32_t index, int px, int py, bool isDouble)> handler;
};
// Offers the press to the layers in order; 1 when a handler took it.
int OfferPress(const std::vector<PressLayer>& layers, int px, int py, bool isDouble);

}  // namespace q
