// Connects the core's questions to the dialogs that answer them in the
// desktop program: the Edit Box dialog of a double-clicked box and the rules
// of its Delete button.
#pragma once

namespace q {

void InstallDialogHooks();
// Takes them out again: the core falls back to its own answers.
void RemoveDialogHooks();

}  // namespace q
