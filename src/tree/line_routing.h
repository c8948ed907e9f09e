// Routing of each box's three connecting lines (to its parent or father, to
// its mother or spouse, to its further spouse) from the current layout.
#pragma once
#include <cstdint>

#include "document/records.h"
#include "foundation/record_list.h"

namespace q {

// Line modes: the box's lineShape for its own lines, 3..6 for spouse lines.
enum LineMode : int {
  kLineWaterfall = 0,      // vertical trunk under or beside the target
  kLineSideBySide = 1,     // horizontal, jogging halfway
  kLineStacked = 2,        // vertical, jogging halfway
  kLineSpouseSide = 3,     // side by side, 9 points below the tops
  kLineSpouseStacked = 4,  // stacked, 9 points right of the left edges
  kLineBracketAbove = 5,   // further spouse of a top-to-bottom box
  kLineBracketRight = 6,   // further spouse of a waterfall or left-to-right box
};

// Routes the lines of one box of the current document's box list.
void RouteBoxLines(int32_t boxIndex);
// Routes the lines of every box of the current document (not timelines).
void RouteAllLines();

// One line from box `from` to box `to` of the current document's box list,
// in mode 0..6 with clearance width w. Writes 2, 3 or 4 points, or a count
// of 0 when a box is missing or the mode is unknown.
void RouteLine(int32_t from, int32_t to, LineGeometryRef line, int mode, int w);

// The rectangles that place a stacked line's middle segment.
ChartRect OwnRect(BoxRecord box);
// Over the box's father, mother and every box with the same father and
// mother: (smallest right edge, smallest bottom edge, largest x, largest y).
ChartRect FamilyGapRect(int32_t boxIndex);

}  // namespace q
