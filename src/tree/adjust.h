// Transforms of a tree chart as a whole: the four trims, squeezing the
// generation columns together, spreading the levels apart, and placing the
// chart on its pages. All of them work on the current document.
#pragma once
#include <cstdint>

#include "foundation/record_list.h"

namespace q {

struct TreeModel;

// Trim modes (the Trim submenu; command = 230 + mode).
enum TrimMode : uint16_t {
  kTrimEach = 1,     // every box as wide as its widest text line
  kTrimByLevel = 2,  // every box as wide as the widest of its level
  kTrimJustify = 3,  // every box widened to end at the chart's right edge
  kTrimUniform = 4,  // every box as wide as the widest box
};

// Natural widths first, then the document's trimMode (unknown modes act as
// Each); routes every line again, sets modified and the normal cursor.
// Trims change widths only, never positions.
void ApplyTrim();
// The width rules on a loaded model (by level is TrimWidthsByLevel of the
// tree layout).
void TrimByLevel(TreeModel& m);
void TrimJustify(TreeModel& m);
void TrimUniform(TreeModel& m);

// The Squeeze command's work (the caller takes the "Redraw Chart" undo
// record and centres the boxes afterwards): the columns are pulled together
// until the chart fits the page width less 24, under the progress window,
// and the lines routed again. Esc puts the chart back as it was before the
// squeeze; returns 1 then, else 0.
int Squeeze();
// Pulls the generation columns together in steps of 24 points until the
// chart is at most `target` wide or no column can move without an overlap.
// Returns the width reached. Reports to an open progress window with
// `message`; a cancel there ends after the current pass (`cancelled` is set
// when given).
int32_t SqueezeTo(int32_t target, int message, bool* cancelled = nullptr);
// The same on a loaded model (for benchmarks and the document wrapper).
int32_t SqueezeModel(TreeModel& m, int orientation, int32_t target, bool* cancelled = nullptr);

// Stretches the chart by dx and dy per step of the document's orientation;
// the Global drag of any box other than the first, and the vertical fill.
void Spread(int32_t dx, int32_t dy);
// The same on a loaded model with the document's orientation and
// maxGeneration given.
void SpreadModel(TreeModel& m, int orientation, int32_t maxGeneration, int32_t dx, int32_t dy);

// The vertical fill of a Single Page Pedigree after a Left-To-Right
// layout: spreads the levels to fill the page height, then squeezes (without
// undo record or centring). Returns false (and leaves the chart) when it
// cannot fill: a Single Page Pedigree with levels beyond 14.
bool FillPageHeight();

struct ChartSize {
  int32_t width = 0, height = 0;
};
// Width and height of the boxes' bounding rectangle, with the 12 points an
// Enhanced Hourglass needs above (Top-To-Bottom) or to the right.
ChartSize ChartExtent();
ChartSize ChartExtentOf(const TreeModel& m, int orientation);
// The bounding rectangle of the boxes (and of the timeline header in
// timeline charts); with boxesOnly false also of every caption, picture and
// event. An empty chart gives an empty rectangle at 0.
ChartRect ChartBounds(bool boxesOnly);

// Centres the chart on as many pages as it needs and records pagesAcross
// and pagesDown. With boxesOnly the captions and pictures stay where they
// are (after a layout or a squeeze); Center moves everything.
void CenterChart(bool boxesOnly);
// The Top Left command's move (the caller takes the "Move Chart" undo record
// and repaints): the chart's top-left corner goes just inside the frame.
void MoveChartTopLeft();
// Points between the page edge and the chart frame's inside.
int32_t FrameMargin();
// Moves every object by delta, with every polyline (box lines, caption
// pointers, event pointers; the bars' name positions and the timeline
// header in timeline charts); sets modified.
void MoveChartBy(int32_t dx, int32_t dy);
// Moves every box, caption, picture and event by delta, leaving the box
// lines and event pointers to the caller's routing (Global drag of the
// first box, undo of Move Chart, normalising positions).
void MoveAllObjects(int32_t dx, int32_t dy);
// Every caption (with its pointer) and every picture.
void MoveCaptionsAndPictures(int32_t dx, int32_t dy);

}  // namespace q
