// Linked into the test binaries of the Qt layers: the GUI's program-wide
// state joins the reset before each test.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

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
      // A press whose release never came (a test that stopped half-way, a
      // modal loop that took it) leaves Qt's buttons down, and the frame
      // opens nothing until they are up again.
      if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        QWindow spare;
        spare.setGeometry(0, 0, 8, 8);
        spare.show();
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
          if (QGuiApplication::mouseButtons() & b) QTest::mouseRelease(&spare, b, {}, QPoint(1, 1));
      }
    }
  });
  return true;
}();

}  // namespace
}  // namespace q::test
