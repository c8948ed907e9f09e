// The Color Groups dialog: one chosen set of box, shadow, line and text
// attributes given to a family group around one box (its ancestors, its
// descendants, its generation level or every box).
#pragma once
#include <cstdint>
#include <vector>

class QWidget;

namespace q {

class DialogHost;

enum ColorGroupWho : int {
  kWhoAncestors = 1,
  kWhoDescendants = 2,
  kWhoSameGeneration = 3,
  kWhoAllBoxes = 4,
};

// The boxes of the current document that "who" names around box `start`, in
// ascending order. The walks follow the parent, father, mother and spouse
// links; `includeStart` matters to the two walks only.
std::vector<int32_t> CollectColorGroupBoxes(int32_t start, int who, bool includeStart);

// The dialog on box `boxIndex`: Change (1) stores the settings in the
// document and changes the boxes before it returns; Cancel (2) changes
// nothing. The caller takes the undo record "Color Group" first; Change marks
// the chart modified and repaints it.
int RunColorGroupsDialog(QWidget* owner, int32_t boxIndex);

// While the dialog is open (tests): its host, else null.
DialogHost* OpenColorGroupsDialog();

}  // namespace q
