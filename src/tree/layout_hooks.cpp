/*
 * Passes the placement steps on to the page-fitting code and keeps a view pointer that falls back
 * to do-nothing hooks.
 */
#include "tree/layout_hooks.h"

#include "tree/adjust.h"

namespace q {
namespace {
ChartViewHooks g_quietView;
ChartViewHooks* g_view = &g_quietView;
}  // namespace

void CentreChartOnPages() { CenterChart(true); }
void SinglePageFit() { FillPageHeight(); }

ChartViewHooks& chartView() { return *g_view; }
void setChartViewHooks(ChartViewHooks* hooks) { g_view = hooks ? hooks : &g_quietView; }

}  // namespace q
