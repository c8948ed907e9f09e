// The progress and cancel window of long operations. The operation drives it:
// open, report a position from time to time (each report also asks whether
// the user pressed Esc), close. The window itself lives behind the Ui port.
#pragma once
#include <cstdint>

namespace q {

// Message numbers: the window shows string 1200 + n followed by "...".
enum ProgressMessageNumber : int {
  kProgressCancelHint = 1,
  kProgressDrawingBoxes = 2,
  kProgressPreviewing = 3,
  kProgressOptimizing = 4,
  kProgressOpening = 5,
  kProgressPrinting = 6,  // "Printing page %d of %d"
};

void ProgressOpen(int message, int32_t total, bool cancellable);
void ProgressMessage(int message);
// A message with two numbers in it, as "Printing page 3 of 7090"; such a
// message opens the window counting 1 of the total.
void ProgressMessage(int message, int32_t first, int32_t second);
// Negative totals become 0 (unknown amount of work).
void ProgressTotal(int32_t total);
// Returns 1 when the user pressed Esc since the last step, else 0. Always 0
// when no window is open or the window was opened as not cancellable.
int ProgressStep(int32_t position);
void ProgressClose();
bool ProgressIsOpen();

// The filled part of a bar `width` pixels wide; never more than the width and
// never negative. 64-bit so that large totals need no scaling.
int ProgressFillWidth(int width, int64_t position, int64_t total);

// Closes the window when a scope ends early (an error or an exception).
class ProgressScope {
 public:
  ProgressScope(int message, int32_t total, bool cancellable) {
    ProgressOpen(message, total, cancellable);
  }
  ~ProgressScope() { ProgressClose(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
};

}  // namespace q
