// The chart view's mouse dispatcher: a press is offered to the chart's
// objects in the order they lie on top of each other (front pictures,
// captions, timeline events, boxes or bars, the legend, back pictures), and
// otherwise handled as a press on empty space.
#pragma once
#include <QPoint>
#include <Qt>
#include <cstdint>
#include <functional>

namespace q {

class ChartView;

// 1 when an object took the press.
int OnViewButtonDown(ChartView* view, QPoint pixel, Qt::MouseButtons held,
                     Qt::KeyboardModifiers modifiers);
// Whether a press on a chart view is being handled: a drag, its drop, or a
// dialog the press opened. No command may run meanwhile, since the handler
// still holds indexes into the chart and the window it runs in.
bool PressInProgress();
// Runs `f` from the event loop once the press is over (soon, when none is).
// A close that arrives in the middle of a drag waits here.
void AfterPress(std::function<void()> f);
// Called each time the outermost press has been handled (a drag dropped, a
// dialog it opened closed): the frame brings its menus up to date, so that a
// shortcut such as Ctrl+Z finds its item enabled. It must not close windows.
void SetPressEndedHook(std::function<void()> hook);

// Records the press; true when it completes a double click.
bool IsDoubleClick(int px, int py);
// Forgets the last press and what waits for a press to end, so that the next
// press starts afresh (a test must not see the clicks of the one before).
void ResetMouseState();

// The state of the press being dispatched, for the object handlers.
ChartView* PressView();
Qt::MouseButtons PressButtons();
Qt::KeyboardModifiers PressModifiers();

// The tree box handler: 0 when the pixel is not on box i.
int TreeBoxMouse(int32_t i, int px, int py, bool isDouble);
// The picture handler for one layer (1 upper, 0 lower).
int OnPictureButtonDown(int32_t index, int px, int py, bool isDouble, int layer);

// The position read-out of a press on empty space: "1.50", 0.50", page 1".
QString PositionReadout(int32_t cx, int32_t cy, int printScale, int pageWidth, int pageHeight,
                        int pagesDown);

}  // namespace q
