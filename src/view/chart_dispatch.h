// The chart command dispatcher: Edit, Tree, Timeline and View commands and
// the commands the program posts to itself, on the current document.
#pragma once
#include <cstdint>

namespace q {

// 1 (or 2) when the command was handled, 0 when it is not a chart command.
int DispatchChartCommand(int command, intptr_t lParam);
// Whether the dispatcher carries out `command`.
bool DispatchHandles(int command);

}  // namespace q
