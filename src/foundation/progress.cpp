/*
 * Tracks whether the progress window is open and cancellable, and passes calls on to the Ui port
 * only while it is open. Opening sets the wait cursor and closing restores the arrow, so an opened
 * window must also be closed.
 */
#include "foundation/progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/ports.h"
#include "foundation/string_table.h"

namespace q {
namespace {

bool g_open = false;
bool g_cancellable = false;

// Messages with numbers in them count from 1 to the total when they open.
std::string messageText(int n, int64_t first = 1, int64_t second = 0) {
  char text[160];
  // The table entry is itself the format: one without %d ignores both numbers, and the casts match
  // the int that %d reads.
  std::snprintf(text, sizeof text, StringEntry(1200 + n).c_str(), static_cast<int>(first),
                static_cast<int>(second));
  return std::string(text) + "...";
}

}  // namespace

void ProgressOpen(int message, int32_t total, bool cancellable) {
  if (g_open) ProgressClose();
  g_open = true;
  g_cancellable = cancellable;
  ui().setBusyCursor(-1);
  ui().progressOpen(messageText(message, 1, total), std::max<int32_t>(total, 0), cancellable);
}

void ProgressMessage(int message) {
  if (g_open) ui().progressMessage(messageText(message));
}

void ProgressMessage(int message, int32_t first, int32_t second) {
  if (g_open) ui().progressMessage(messageText(message, first, second));
}

void ProgressTotal(int32_t total) {
  if (g_open) ui().progressSetRange(std::max<int32_t>(total, 0));
}

int ProgressStep(int32_t position) {
  if (!g_open) return 0;
  bool esc = ui().progressStep(position);
  return g_cancellable && esc ? 1 : 0;
}

void ProgressClose() {
  if (!g_open) return;
  g_open = false;
  g_cancellable = false;
  ui().progressClose();
  ui().setBusyCursor(0);
}

bool ProgressIsOpen() { return g_open; }

int ProgressFillWidth(int width, int64_t position, int64_t total) {
  if (width <= 0 || total < 1 || position <= 0) return 0;
  if (position >= total) return width;
  // Multiplying before dividing keeps the fraction: width 200 at 50 of 400 gives 10000 / 400 = 25
  // pixels.
  return static_cast<int>(static_cast<int64_t>(width) * position / total);
}

}  // namespace q
