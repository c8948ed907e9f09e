// Linked into the test binaries of the Qt layers: the GUI's program-wide
// state joins the reset before each test.
#include <QApplication>
#include <QWidget>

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
    // A popup or grab left by a test that failed half-way would hold up the
    // next test's input.
    if (QApplication::instance()) {
      while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup) break;
      }
      if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    }
  });
  return true;
}();

}  // namespace
}  // namespace q::test
