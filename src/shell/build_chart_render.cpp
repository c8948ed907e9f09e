// Kept apart from build_chart.cpp: the rendering and the printer headers each
// declare their own DeviceCaps.
#include "render/render_pass.h"
#include "shell/build_chart.h"

namespace q {

void ShellMeasureChart() { MeasureChart(); }

}  // namespace q
