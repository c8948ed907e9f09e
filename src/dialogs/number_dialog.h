// The small dialogs that ask for one whole number: Font Size (from "Other..."
// of every point-size picker), Set Width and Bar Height (timelines).
#pragma once
#include <cstdint>

class QWidget;

namespace q {

constexpr int kFontSizeDialog = 136;
constexpr int kSetWidthDialog = 148;
constexpr int kBarHeightDialog = 149;

// The new point size (6 to 72), or `current` itself when cancelled; always
// a positive number for a positive `current`.
int AskFontSize(int current, QWidget* owner = nullptr);

// The point-size picker at `control` whose "Other..." asks with Font Size:
// the size chosen, or -1 when the list was closed without a choice.
int PickFontSize(QWidget* control, int current, bool showText = false);

// `value` holds the current number on entry and the new one after OK.
// Returns 1 (OK) or 2 (Cancel, or an unknown dialog; `value` unchanged).
int AskNumber(uint16_t& value, int dialogId, QWidget* owner = nullptr);

}  // namespace q
