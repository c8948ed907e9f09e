/*
 * Keeps three things in step: the current document's zoom, origin, extent and page counts, the
 * active window's scroll bars and its status strip. SetZoom stores the level and calls
 * ResetChartView, which clears extent and origin, paints to measure the chart and then derives the
 * scroll ranges. Without a current document the operations that need one do nothing.
 */
#include "view/view_ops.h"

#include <QGuiApplication>
#include <algorithm>

#include "document/chart_doc.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/status_strip.h"

namespace q {
namespace {
ChartChildWindow* g_active = nullptr;
}

ChartChildWindow* activeChildWindow() { return g_active; }
void SetActiveChildWindow(ChartChildWindow* child) { g_active = child; }

void InvalidateChartView(ChartChildWindow* child) {
  if (child && child->view()) child->view()->invalidate();
}

void ResetChartExtent() {
  ChartDocRef d = CurrentDoc();
  if (!d) return;
  d.extentX() = 0;
  d.extentY() = 0;
}

// The document keeps the origin in chart units, the view scrolls in pixels: x = 720 at zoom 5
// becomes scroll position 144. The view is moved only if the active window shows the current
// document.
void SetScrollOrigin(int32_t x, int32_t y) {
  ChartDocRef d = CurrentDoc();
  if (!d) return;
  d.originX() = static_cast<uint32_t>(x);
  d.originY() = static_cast<uint32_t>(y);
  int zoom = std::clamp<int>(d.zoom(), kMinZoom, kMaxZoom);
  if (g_active && g_active->doc() == CurrentDocHandle())
    g_active->view()->setScrollPositions(x / zoom, y / zoom);
}

void GetScrollOrigin(int32_t& x, int32_t& y) {
  ChartDocRef d = CurrentDoc();
  x = d ? static_cast<int32_t>(d.originX()) : 0;
  y = d ? static_cast<int32_t>(d.originY()) : 0;
}

// Extent 1500 with page width 540 and zoom 2 gives 1500 / 540 + 1 = 3 pages and a maximum of 540 *
// 3 / 2 + 5 = 815. The products are taken in 64 bits and capped, as they can exceed 32.
PageRanges ComputePageRanges(int32_t extentX, int32_t extentY, int32_t pageWidth,
                             int32_t pageHeight, int zoom) {
  PageRanges r;
  pageWidth = std::max(pageWidth, 1);
  pageHeight = std::max(pageHeight, 1);
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  r.pagesAcross = std::max(extentX, 0) / pageWidth + 1;
  r.pagesDown = std::max(extentY, 0) / pageHeight + 1;
  int64_t w = int64_t{pageWidth} * r.pagesAcross / zoom + kScrollMargin;
  int64_t h = int64_t{pageHeight} * r.pagesDown / zoom + kScrollMargin;
  r.maxH = static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
  r.maxV = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
  return r;
}

bool UpdateScrollRanges() {
  ChartDocRef d = CurrentDoc();
  if (!d || !g_active || g_active->doc() != CurrentDocHandle()) return false;
  // Corrects the document itself, not just the values used here.
  if (d.pageWidth() < 1) d.pageWidth() = 1;
  if (d.pageHeight() < 1) d.pageHeight() = 1;
  PageRanges r =
      ComputePageRanges(static_cast<int32_t>(d.extentX()), static_cast<int32_t>(d.extentY()),
                        d.pageWidth(), d.pageHeight(), d.zoom());
  d.pagesAcross() = static_cast<uint32_t>(r.pagesAcross);
  d.pagesDown() = static_cast<uint32_t>(r.pagesDown);
  return g_active->view()->setScrollMaxima(r.maxH, r.maxV);
}

void ResetChartView() {
  if (!g_active) return;
  ChartDocRef d = CurrentDoc();
  if (!d) return;
  ChartView* v = g_active->view();
  // The order matters: the extent is cleared before paintNow() gathers it, and
  // UpdateScrollRanges() needs the gathered extent.
  ResetChartExtent();
  SetScrollOrigin(0, 0);
  v->paintNow();  // the render pass gathers the extent again
  v->setScrollPositions(0, 0);
  UpdateScrollRanges();
  v->viewport()->update();
  // Read after UpdateScrollRanges(), which stores both counts; 3 across and 2 down show as 6.
  g_active->statusStrip()->setPageCount(static_cast<int>(d.pagesAcross() * d.pagesDown()));
  v->viewport()->unsetCursor();
}

void SetZoom(int level) {
  ChartDocRef d = CurrentDoc();
  if (!d) return;
  QGuiApplication::setOverrideCursor(Qt::SizeAllCursor);
  // Must be stored before the reset, which paints and computes ranges with it. Level 0 becomes 1
  // and 25 becomes 10.
  d.zoom() = static_cast<uint16_t>(std::clamp(level, kMinZoom, kMaxZoom));
  ResetChartView();
  if (g_active) g_active->statusStrip()->setZoom(d.zoom());
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace q
