// Routing of each box's three connecting lines (to its parent or father, to
// its mother or spouse, to its further spouse) from the current layout.
#pragma once
#include <cstdint>

namespace q {

// Routes the lines of one box of the current document's box list.
void RouteBoxLines(int32_t boxIndex);
// Routes the lines of every box of the current document.
void RouteAllLines();

}  // namespace q
