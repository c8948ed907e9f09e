// Steps of a layout run that belong to chart placement and to the chart
// view. The core calls them here; placement fills in the first two and the
// view installs its hooks, so a headless run simply skips what has no view.
#pragma once

namespace q {

// Centres the boxes of the current chart on its pages (boxes only).
void CentreChartOnPages();
// The single-page fit after a Left-To-Right layout of a Single Page
// Pedigree: vertical fill, then squeeze.
void SinglePageFit();

class ChartViewHooks {
 public:
  virtual ~ChartViewHooks() = default;
  // Recomputes the page count and scroll ranges; keepScroll puts the view
  // back at its scroll position afterwards.
  virtual void resetChartView(bool keepScroll) { (void)keepScroll; }
  virtual void scrollToSourceBox() {}
  virtual void repaint() {}
  virtual void refreshMenus() {}
  // Closes the chart window without asking to save.
  virtual void closeChart() {}
};

ChartViewHooks& chartView();
void setChartViewHooks(ChartViewHooks* hooks);  // null restores the quiet one

}  // namespace q
