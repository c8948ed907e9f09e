// The layout commands of a tree chart and the commands the program posts to
// itself when a new chart has been built (601..605), as the dispatcher and
// the headless modes run them on the current document.
#pragma once
#include <functional>

#include "document/records.h"

namespace q {

enum LayoutOrientation : int { kTopToBottom = 1, kWaterfall = 2, kLeftToRight = 3 };

// Takes a "Redraw Chart" undo record, runs the layout of the chart's kind
// for the orientation (Shift and Ctrl as held when the command came),
// then FinishLayout. Returns 0 for timeline charts and documents that have
// no box list, else 1.
int RunLayoutCommand(int orientation, bool shift, bool ctrl);

// 601 Top-To-Bottom, 602 Waterfall, 603 Left-To-Right, 604 box style reset
// then Left-To-Right, 605 siblings Left-To-Right. Posted commands ignore the
// keyboard. Returns 1 when handled, 0 for any other command.
int RunStartCommand(int command);

// The start command of a new chart of a tree kind (0 for other kinds).
int StartCommandForKind(uint16_t chartKind);

// Measures a box's text again after its style changed (set by the program
// where the text measuring lives; without it widths stay as they are).
void SetBoxMeasurer(std::function<void(BoxRecord)> measure);

}  // namespace q
