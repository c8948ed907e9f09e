// Linked into the test binaries of the Qt layers: the GUI's program-wide
// state joins the reset before each test.
#include "dialogs/dialog_hooks.h"
#include "support/program_state.h"
#include "view/mouse.h"
#include "view/view_ops.h"

namespace q::test {
namespace {

const bool registered = [] {
  AddProgramStateReset([] {
    ResetMouseState();
    RemoveDialogHooks();
    SetActiveChildWindow(nullptr);
  });
  return true;
}();

}  // namespace
}  // namespace q::test
