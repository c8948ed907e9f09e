// The layouts of Enhanced Hourglass and Pedigree with Siblings charts. They
// run on the current document's box list like the other tree layouts and are
// committed by FinishLayout.
#pragma once

namespace q {

struct TreeModel;

// reverse: Ctrl held when the command was handled (level 0 on top, or in
// the left-hand column).
int LayoutHourglassTopToBottom(bool reverse);
int LayoutHourglassLeftToRight(bool reverse);
int LayoutSiblingsTopToBottom();
int LayoutSiblingsLeftToRight();

// Hourglass levels must stay below this in the left-to-right layout.
constexpr int kHourglassColumnLevels = 100;

namespace layout {
int HourglassTopToBottom(TreeModel& m, bool reverse);
int HourglassLeftToRight(TreeModel& m, bool reverse);
int SiblingsTopToBottom(TreeModel& m);
int SiblingsLeftToRight(TreeModel& m);
}  // namespace layout

}  // namespace q
