// Placement of the boxes of a tree chart: the row, waterfall and column
// layouts, the pieces they share, and how a run is committed or rolled back.
// The routines work on the current document's box list.
#pragma once
#include <cstdint>

#include "foundation/memory.h"

namespace q {

struct TreeModel;
struct ChartDocRef;

enum LayoutResult : int {
  kLayoutDone = 0,
  kLayoutCancelled = 1,
  kLayoutNegative = 2,  // a box came to lie left of or above the origin
  kLayoutRefused = 3,   // the chart cannot be laid out; nothing was changed
};

// Layout constants (points).
constexpr int32_t kLeftMargin = 12;
constexpr int32_t kTopMargin = 12;
constexpr int32_t kRowExtra = 48;
constexpr int32_t kBoxGap = 12;
constexpr int32_t kColumnGap = 30;
constexpr int32_t kCompactColumnGap = 72 / 4;
constexpr int32_t kVerticalBoxGap = 3;
constexpr int32_t kWaterfallIndent = 72 / 2;
constexpr int32_t kWaterfallRowGap = 12;

int LayoutWaterfall();
int LayoutTopToBottom();
// shiftHeld: the Shift key when the command was handled (the single-page
// fit of a Single Page Pedigree is skipped with Shift).
int LayoutLeftToRight(bool shiftHeld = false);
int LayoutLeftToRightCompact(bool shiftHeld = false);
// Commits the run (result 0) or puts the chart back from the record taken
// before it. Returns 1 when the chart had to be closed.
int FinishLayout(int result, MemHandle undoRecord);

// Every box's width becomes its widest text line.
void NaturalWidths();
// Every box of a level takes the widest width of that level.
void TrimWidthsByLevel(TreeModel& m);
int CentreOverRelatives(int32_t box, int32_t scanCount, int32_t& cx, int32_t& cy);
bool GapToPreviousOnLevel(int32_t box, int32_t level, int32_t& gapX, int32_t& gapY);
void ShiftDescendants(int32_t root, bool spouseFlag, int32_t dx, int32_t dy);
void ShiftLaterSubtrees(int32_t box, int32_t dx, int32_t dy);

// Shows why a chart cannot be laid out.
void ReportLayoutRefusal(const char* why);
// Refuses a laid-out model that left the chart's range (LayoutWithinRange):
// shows why and puts the document's trim mode and orientation back to the
// values given; nothing of the model is stored. False when the model fits.
bool LayoutOutOfRange(const TreeModel& m, ChartDocRef doc, uint16_t trimMode, uint16_t orientation);

// The routines on a loaded model (for the document wrappers and benchmarks).
// They do not store the model; they return the layout result.
namespace layout {
void Waterfall(TreeModel& m);
int TopToBottom(TreeModel& m);
int LeftToRight(TreeModel& m);
void LeftToRightCompact(TreeModel& m);
// Whether box 0 overlaps a box from index 2 on (touching counts).
bool FirstBoxOverlaps(const TreeModel& m);
}  // namespace layout

}  // namespace q
