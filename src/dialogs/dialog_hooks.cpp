#include "dialogs/dialog_hooks.h"

#include "dialogs/edit_box_dialog.h"
#include "foundation/messages.h"
#include "tree/box_edit.h"

namespace q {

void InstallDialogHooks() {
  SetEditBoxDialog(EditBoxDialogForActiveWindow);
  // Opening Edit Box only hides "Delete Box..." for a box that must stay.
  SetBoxDeleteRules({[](int32_t box) { return CanDeleteBox(box, false); },
                     [](int32_t box) { return ConfirmDeleteBox(box) == 1; }});
}

void RemoveDialogHooks() {
  SetEditBoxDialog(nullptr);
  SetBoxDeleteRules({});
}

}  // namespace q
