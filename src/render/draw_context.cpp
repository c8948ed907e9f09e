/*
 * Keeps the drawing state that contexts share: the select and set methods swap one field of state_
 * and hand back the old value, so a caller can undo its own change. Clipping edits the same state,
 * and save() and restore() copy it whole to and from a stack. drawDibBlock is the one path to
 * output here, passing the locked block on to drawDib.
 */
#include "render/draw_context.h"

#include <algorithm>

namespace q {

void DrawContext::drawDibBlock(const Rect& dest, MemHandle dib, const Rect& source) {
  const uint8_t* p = MemLock(dib);
  if (!p) return;
  drawDib(dest, {p, MemSize(dib)}, source);
  MemUnlock(dib);
}

Pen DrawContext::selectPen(const Pen& pen) {
  Pen old = state_.pen;
  state_.pen = pen;
  return old;
}

Brush DrawContext::selectBrush(const Brush& brush) {
  Brush old = state_.brush;
  state_.brush = brush;
  return old;
}

FontSpec DrawContext::selectFont(const FontSpec& font) {
  FontSpec old = state_.font;
  state_.font = font;
  return old;
}

Color DrawContext::setTextColor(Color c) {
  Color old = state_.textColor;
  state_.textColor = c;
  return old;
}

Color DrawContext::setBkColor(Color c) {
  Color old = state_.bkColor;
  state_.bkColor = c;
  return old;
}

BkMode DrawContext::setBkMode(BkMode m) {
  BkMode old = state_.bkMode;
  state_.bkMode = m;
  return old;
}

uint32_t DrawContext::setTextAlign(uint32_t flags) {
  uint32_t old = state_.textAlign;
  state_.textAlign = flags;
  return old;
}

Rop2 DrawContext::setRop2(Rop2 r) {
  Rop2 old = state_.rop2;
  state_.rop2 = r;
  return old;
}

void DrawContext::moveTo(Point p) { state_.position = p; }

void DrawContext::setClipRect(const Rect& r) {
  state_.clipped = true;
  state_.clip = r;
}

void DrawContext::intersectClipRect(const Rect& r) {
  if (!state_.clipped) {
    setClipRect(r);
    return;
  }
  Rect& c = state_.clip;
  c.left = std::max(c.left, r.left);
  c.top = std::max(c.top, r.top);
  // Disjoint rectangles collapse to an empty clip instead of an inverted one: 0..10 met with
  // 20..30 gives left 20 and right 20.
  c.right = std::max(c.left, std::min(c.right, r.right));
  c.bottom = std::max(c.top, std::min(c.bottom, r.bottom));
}

void DrawContext::clearClip() {
  state_.clipped = false;
  state_.clip = {};
}

int DrawContext::save() {
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

void DrawContext::restore(int depth) {
  if (saved_.empty()) return;
  // A negative depth, whatever its size, pops one level; with three saved, restore(2) takes index
  // 1 and leaves one state on the stack.
  size_t target = depth < 0 ? saved_.size() - 1 : static_cast<size_t>(depth - 1);
  if (depth == 0 || target >= saved_.size()) return;
  state_ = saved_[target];
  saved_.resize(target);
  stateRestored();
}

}  // namespace q
