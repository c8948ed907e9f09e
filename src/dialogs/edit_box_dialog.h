// The Edit Box dialog: the text, fill, border, shadow, line style and text
// attributes of one tree box. It edits a copy and stores it only when it
// closes with OK, Delete Box, Add Box or Color Groups.
#pragma once
#include <cstdint>
#include <functional>

#include "tree/box_edit.h"

class QWidget;

namespace q {

class DialogHost;

// Its results are the core's EditBoxResult.

// The pickers the editing dialogs open. They are replaceable so that tests
// can answer them; each follows the cancel value of its real picker in
// controls/pickers.h.
struct EditPickers {
  std::function<int(QWidget*, int)> color;           // -1 cancels
  std::function<int(QWidget*, int)> borderWidth;     // the current value cancels
  std::function<int(QWidget*, int)> shadowDepth;     // below -1 cancels
  std::function<int(QWidget*, int)> lineWidth;       // -1 cancels
  std::function<int(QWidget*, int, int)> lineType;   // (current, width); -1 cancels
  std::function<int(QWidget*, int)> lineShape;       // -1 cancels
  std::function<int(QWidget*, int)> pointSize;       // -1 cancels
  std::function<int(QWidget*, int, int)> number;     // (menu, current); current cancels
  std::function<int(QWidget*, int, int)> namedItem;  // (menu, current); -1 cancels
  std::function<int(QWidget*, int, int)> preset;     // (first string, current); -1 cancels
};
EditPickers& editPickers();
// Puts the real pickers back.
void ResetEditPickers();

// Whether a box may be deleted and the question before deleting it. The box
// edits install theirs; the defaults keep the last box and ask message 1106.
struct BoxDeleteRules {
  std::function<bool(int32_t box)> canDelete;
  std::function<bool(int32_t box)> confirm;  // true: delete
};
void SetBoxDeleteRules(BoxDeleteRules rules);

// The dialog alone on box `index` of the current document: returns its
// result and stores the box for every result but 2. A new box offers
// neither Add Box, Delete Box nor Color Groups. 2 when there is no such box.
int EditBoxDialog(QWidget* owner, int32_t index, bool newBox);
// The same, owned by the active window (the form the box edits install).
int EditBoxDialogForActiveWindow(int32_t index, bool newBox);

// The dialog on an existing box with what follows each result: OK measures
// the box again and applies the chart's trim; Color Groups takes the undo
// record "Color Group" and opens that dialog for the box. Delete Box and Add
// Box are returned for the box edits to carry out. Every result but Cancel
// repaints and marks the chart modified.
int RunEditBoxDialog(QWidget* owner, int32_t boxIndex);

// While the dialog is open (tests): its host, else null.
DialogHost* OpenEditBoxDialog();

}  // namespace q
