// The modal mouse trackers of the chart view. Each grabs the mouse, runs a
// local event loop until every button is up and draws its outline on an
// overlay over a still image of the view, so the chart is painted once, after
// the drop.
#pragma once
#include <QPoint>
#include <QSize>
#include <Qt>

#include "render/hit_test.h"

namespace q {

class ChartView;

// The offset of a move drag in view pixels, (0, 0) for no move. `rect` is the
// object's pixel rectangle, `press` the pixel of the press.
QPoint TrackMove(ChartView* view, const PixelRect& rect, QPoint press,
                 Qt::MouseButtons held = Qt::LeftButton);
// The new end of a line in chart units.
QPoint TrackLine(ChartView* view, QPoint startChart, QPoint endChart,
                 Qt::MouseButtons held = Qt::LeftButton);
// The new width and height in pixels; aspectW/H > 0 keep that proportion.
QSize TrackResize(ChartView* view, QPoint press, const PixelRect& rect, const ResizeLimits& limits,
                  int aspectW, int aspectH, Qt::MouseButtons held = Qt::LeftButton);
// Hand scrolling: calls `moved` with the cursor's movement since the last
// call, in view pixels, until the buttons are up.
void TrackHand(ChartView* view, QPoint press, Qt::MouseButtons held,
               const std::function<void(int dx, int dy)>& moved);

// The keyboard modifiers when the last tracker ended.
Qt::KeyboardModifiers TrackEndModifiers();

// 0 arrow, -1 wait, 10 zoom, 11 moving, 12 hand scrolling, 13 resizing; on
// the active chart's view.
void SetChartCursor(int shape);

}  // namespace q
