// What every painter shares: chart units and their mapping to the target,
// and the document's reference context on which all text is measured.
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

// Chart coordinates to target coordinates through a pass's view mapping:
// (x - origin) / zoom, truncating, each coordinate on its own. A zoom below 1
// counts as 1.
int32_t ViewZoom(const ViewMapping& view);
int32_t ToTargetX(const ViewMapping& view, int64_t x);
int32_t ToTargetY(const ViewMapping& view, int64_t y);
// The rectangle (x, y, x + width, y + height) in target units.
Rect ToTargetRect(const ViewMapping& view, int64_t x, int64_t y, int64_t width, int64_t height);

// The view the document keeps for its chart window (zoom, scroll origin,
// view size and the last clipping rectangle), which the screen pass draws
// through.
ViewMapping StoredView(ChartDocRef doc);
// A 1:1 view of a sample control's own area: origin 0, everything within
// (0, 0, width, height) shown.
ViewMapping SampleView(int32_t width, int32_t height);

// The chart's extent and the page grid it spans, as a pass computes them
// before it draws (the frame and the page grid need them).
struct ChartExtent {
  int32_t right = 0;  // largest right and bottom edges of the chart's objects
  int32_t bottom = 0;
  int32_t pageWidth = 1;  // the page size, at least 1
  int32_t pageHeight = 1;
  uint32_t pagesAcross = 1;
  uint32_t pagesDown = 1;
  friend bool operator==(const ChartExtent&, const ChartExtent&) = default;
};
// The extent and page grid the document keeps (extentX, extentY, pageWidth,
// pageHeight, pagesAcross, pagesDown), as they are.
ChartExtent StoredExtent(ChartDocRef doc);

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
// The document's reference context. Without an argument, the current
// document's, for the measuring code that works on it.
DrawContext* ReferenceDC(ChartDocRef doc);
DrawContext* ReferenceDC();

}  // namespace q
