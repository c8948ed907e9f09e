// Rearranging a tree chart's boxes by hand: the drag in the five drag modes
// with its overlap tests, adding a person beside a box and deleting a box
// with the boxes that depend on it. Everything works on the current document.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/memory.h"

namespace q {

enum DragMode : uint16_t {
  kDragSingle = 1,
  kDragBranch = 2,
  kDragGlobal = 3,
  kDragGeneration = 4,
  kDragGenerationPlus = 5,
};

// Overlap results.
constexpr int kNoOverlap = 0;
constexpr int kOverlap = 1;
constexpr int kOffChart = 2;  // the box lies left of or above coordinate 1

// Box b (at index `self`, which is not counted as an obstacle) against every
// box from index `first` on. Touching edges overlap; shadows do not count.
int OverlapsFrom(int32_t self, int32_t first, bool edge);
// Whether any two boxes overlap (a box off the chart is not tested itself).
int AnyOverlap(bool edge);
// The first non-zero OverlapsFrom(box, 1, edge) over the boxes of a level.
int LevelOverlaps(int32_t level);
// The same over every box below i through parentLink links.
int BranchOverlaps(int32_t i);

// One drag's move of box i by delta in chart units. With `tree` clear in a
// tree chart only the box moves. Shift in the single mode also moves a
// Pedigree with Siblings box's full siblings.
void MoveByDragMode(int32_t i, bool tree, int mode, int32_t dx, int32_t dy, bool shift);

// A whole drag of box i by (dx, dy) view pixels: snapping to an axis, the
// undo record, the move, the overlap test (none with Ctrl) and either the
// accepted result or everything put back with message 1107.
enum class DragResult { NoMove, Moved, Refused, NoMemory, NotLaidOut };
DragResult DragBox(int32_t i, int32_t dxPixels, int32_t dyPixels, bool ctrl, bool shift);
// Nearly horizontal or vertical drags become exactly so.
void SnapDragToAxis(int32_t& dx, int32_t& dy);

// Moves the whole chart so that no object lies left of or above
// coordinate 1 (after box drags and legend moves). The move is noted in the
// operation's undo record, when one is given.
void NormalizeChartPositions(MemHandle undoRecord = 0);
// The Edit Box dialog as the box edits need it: result 1 OK, 2 Cancel,
// 101 Delete, 102 add a person, 129 Color Group. The dialogs install it;
// without one a new person is kept and an existing box is left alone.
using EditBoxDialogFn = int (*)(int32_t index, bool newPerson);
void SetEditBoxDialog(EditBoxDialogFn fn);
int RunEditBoxDialog(int32_t index, bool newPerson);

// Adds "New Person" beside box k at a free place; returns its index, or -1
// when the dialog cancelled it or it could not be stored.
int32_t AddPersonNextTo(int32_t k);
bool CanDeleteBox(int32_t i, bool showMessage);
// Asks message 1106 with the ending that fits the chart kind.
int ConfirmDeleteBox(int32_t i);
// The boxes that go with box d (d first), in no particular order.
std::vector<int32_t> BoxesToDelete(int32_t d);
void DeleteBoxAndDependants(int32_t d);
void RemoveBox(int32_t d);
// Removes every box whose flag is set in one pass, with the links and
// sourceBox renumbered exactly as removing them one by one would.
void RemoveBoxes(const std::vector<uint8_t>& marked);

// The commands a menu or the box handler calls for box i: delete with its
// dependants (undo "Delete Box"), and add a person beside it (no undo).
// Both repaint and set modified; false when nothing changed.
bool DeleteBoxCommand(int32_t i);
bool AddPersonCommand(int32_t i);

}  // namespace q
