#include "tree/line_routing.h"

namespace q {

// Filled in with the routing rules of every line shape and chart kind.
void RouteBoxLines(int32_t boxIndex) { (void)boxIndex; }
void RouteAllLines() {}

}  // namespace q
