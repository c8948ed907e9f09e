// The chart view operations: the coordinate model, scrolling and zoom.
//
// A view pixel p shows the chart point p * zoom + origin (zoom 1..10 chart
// units per pixel, the screen counted as 72 dots per inch). The origin is a
// whole number of pixels: origin = scroll position * zoom. The operations act
// on the current document and the active chart window.
#pragma once
#include <cstdint>

namespace q {

class ChartChildWindow;

constexpr int kScreenDpi = 72;
constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 10;
constexpr int kScrollLine = 72;   // pixels per line step
constexpr int kScrollMargin = 5;  // pixels beyond the last page

ChartChildWindow* activeChildWindow();
void SetActiveChildWindow(ChartChildWindow* child);

// Repaints the chart after a change, measuring every record first.
void InvalidateChartView(ChartChildWindow* child);
void ResetChartExtent();
void SetScrollOrigin(int32_t x, int32_t y);
void GetScrollOrigin(int32_t& x, int32_t& y);
// Page counts and scroll maxima from the extent; true when a maximum changed.
bool UpdateScrollRanges();
// Back to the chart's top-left corner, measuring the extent again.
void ResetChartView();
void SetZoom(int level);

struct PageRanges {
  int32_t pagesAcross = 1, pagesDown = 1;
  int32_t maxH = 0, maxV = 0;  // scroll maxima in pixels
};
// A chart always covers at least one page; an extent that ends exactly on a
// page edge counts one page more. Page sizes below 1 count as 1.
PageRanges ComputePageRanges(int32_t extentX, int32_t extentY, int32_t pageWidth,
                             int32_t pageHeight, int zoom);

}  // namespace q
