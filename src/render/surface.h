// What every painter shares: chart units and their mapping to the target,
// the drawing target, and the document's reference context on which all text
// is measured.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "document/chart_doc.h"
#include "render/draw_context.h"

namespace q {

// The screen counts as 72 dots per inch, so point sizes are device units.
constexpr int32_t SCREEN_DPI = 72;

// a * b / c rounded to the nearest integer (halves away from zero); -1 when
// c is 0 or the result does not fit 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// The real vertical resolution of the screen, for the fixed dialog fonts.
int32_t ScreenLogPixelsY();
void SetScreenLogPixelsY(int32_t dpi);

// Chart coordinates to target coordinates: (x - origin) / zoom, truncating,
// each coordinate on its own. A zoom of 0 counts as 1.
int32_t ChartZoom(ChartDocRef doc);
int32_t ToTargetX(ChartDocRef doc, int64_t x);
int32_t ToTargetY(ChartDocRef doc, int64_t y);
// The rectangle (x, y, x + width, y + height) in target units.
Rect ToTargetRect(ChartDocRef doc, int64_t x, int64_t y, int64_t width, int64_t height);

// The target all painters draw on; null between passes (painters then draw
// nothing).
DrawContext* drawTarget();
void SetDrawTarget(DrawContext* dc);

// Sets the target for a scope and puts the previous one back.
class DrawTargetScope {
 public:
  explicit DrawTargetScope(DrawContext* dc) : previous_(drawTarget()) { SetDrawTarget(dc); }
  ~DrawTargetScope() { SetDrawTarget(previous_); }
  DrawTargetScope(const DrawTargetScope&) = delete;
  DrawTargetScope& operator=(const DrawTargetScope&) = delete;

 private:
  DrawContext* previous_;
};

// Documents keep contexts as 32-bit ids into this registry, which owns them.
uint32_t RegisterDrawContext(std::unique_ptr<DrawContext> dc);
DrawContext* DrawContextOf(uint32_t id);  // null for 0 or an unknown id
void ReleaseDrawContext(uint32_t id);
size_t DrawContextCount();

// The platform installs how a document's reference context is made (the Qt
// layer: a 72-dpi context with unhinted metrics; tests: fixed metrics).
using ReferenceContextFactory = std::function<std::unique_ptr<DrawContext>(ChartDocRef doc)>;
void SetReferenceContextFactory(ReferenceContextFactory factory);
// Gives the document a fresh reference context (releasing its old one) and
// returns its id, 0 when no factory is installed or it made none.
uint32_t CreateReferenceContext(ChartDocRef doc);
// Another context like the document's reference context, owned by the
// caller and never registered (a measuring thread's own); null without a
// factory.
std::unique_ptr<DrawContext> MakeReferenceContext(ChartDocRef doc);
// The document's reference context; the current document by default.
DrawContext* ReferenceDC(ChartDocRef doc);
DrawContext* ReferenceDC();

}  // namespace q
