// Lines: the style (colour, width, type) of a tree chart's connecting,
// spouse and parent lines. Also the pickers the chart-wide dialogs open,
// which tests replace, since a real picker waits for a held mouse button.
#pragma once
#include <functional>

class QWidget;

namespace q {

constexpr int kLinesDialog = 132;

struct ChartDialogPickers {
  // Each answers the new value or its cancel value, as the pickers of
  // controls/pickers.h do.
  std::function<int(QWidget* control, int current)> color;                     // cancel < 0
  std::function<int(QWidget* control, int current)> lineWidth;                 // cancel < 0
  std::function<int(QWidget* control, int current, int width)> lineType;       // cancel < 0
  std::function<int(QWidget* control, int current)> frameWidth;                // cancel < -1
  std::function<int(QWidget* control, int current, bool showText)> pointSize;  // cancel < 1
};
// The pickers in use; Reset puts the real ones back.
ChartDialogPickers& DialogPickers();
void ResetDialogPickers();

// Runs the Lines dialog on the current document. After "Change" (1) the
// style is stored, the lines are routed again, the pending undo step is
// dropped and the chart is marked modified; the caller repaints. 2: Cancel.
int RunLinesDialog(QWidget* owner = nullptr);

}  // namespace q
