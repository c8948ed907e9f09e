#include "tree/layout_hooks.h"

namespace q {
namespace {
ChartViewHooks g_quietView;
ChartViewHooks* g_view = &g_quietView;
}  // namespace

// Filled in by chart placement.
void CentreChartOnPages() {}
void SinglePageFit() {}

ChartViewHooks& chartView() { return *g_view; }
void setChartViewHooks(ChartViewHooks* hooks) { g_view = hooks ? hooks : &g_quietView; }

}  // namespace q
