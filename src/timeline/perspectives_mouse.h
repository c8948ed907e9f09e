// Mouse handlers of the timeline's objects (perspectives, the legend, the
// bars). The view's mouse dispatcher offers a press to them in layer order;
// what needs the window (drag tracking, dialogs, repainting) comes in
// through TimelineMouse, so the rules stay testable without one.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "timeline/perspectives.h"

namespace q {

// What the Perspective and Bar dialogs end with (1 OK, 2 Cancel, or Delete).
enum TimelineDialogResult : int {
  kTimelineDialogOk = 1,
  kTimelineDialogCancel = 2,
  kTimelineDialogDelete = 103
};

struct ViewRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
// Size limits of a legend resize, in view pixels.
struct SizeLimits {
  int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

struct TimelineMouse {
  bool ctrl = false, shift = false;
  // A move drag with its status text; the offset in view pixels (0, 0: no move).
  std::function<YearPoint(std::string_view status)> trackMove;
  // A resize drag from `start` held within `limits`; the new size in pixels.
  std::function<YearPoint(const ViewRect& start, const SizeLimits& limits)> trackResize;
  std::function<int()> legendDialog;                    // 1 OK, 2 Cancel
  std::function<int(int32_t event)> perspectiveDialog;  // 1, 2 or 103 (delete)
  std::function<int(int32_t bar)> barDialog;            // 1 Save, 2 Cancel, 103 Delete
  std::function<void(uint32_t person)> writeRelatedLink;
  // Keeps objects on the chart after a move: one event, or -1 for the chart.
  std::function<void(int32_t event)> normalizePositions;
  std::function<void()> resetExtent, repaint, refreshMenus;
};

// Chart point of a view pixel.
int64_t ViewToChartX(int32_t x);
int64_t ViewToChartY(int32_t y);

// 0 when the point is not on perspective i; else handles the press (drag,
// Ctrl+Shift double click deletes, other double clicks edit) and returns 1.
int PerspectiveMouse(int32_t index, int32_t x, int32_t y, bool doubleClick, const TimelineMouse& m);

}  // namespace q
