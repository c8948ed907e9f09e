#include "dialogs/gui_ui.h"

#include <QApplication>
#include <QGuiApplication>

#include "dialogs/message_dialog.h"

namespace q {

GuiUi::~GuiUi() {
  if (cursorPushed_ && qApp) QGuiApplication::restoreOverrideCursor();
}

void GuiUi::beep(unsigned type) {
  (void)type;
  QApplication::beep();
}

int GuiUi::showMessage(const MessageSpec& m) {
  // A wait cursor set by a long operation must not hide the dialog's pointer.
  bool busy = QGuiApplication::overrideCursor() != nullptr;
  if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  MessageDialog dialog(m, QApplication::activeWindow());
  int id = dialog.run();
  if (busy) QGuiApplication::restoreOverrideCursor();
  return id;
}

void GuiUi::setBusyCursor(int cursor) {
  if (cursorPushed_) {
    QGuiApplication::restoreOverrideCursor();
    cursorPushed_ = false;
  }
  if (cursor == 0) return;
  QGuiApplication::setOverrideCursor(cursor == -1 ? QCursor(Qt::WaitCursor)
                                                  : programCursor(cursor));
  cursorPushed_ = true;
}

bool GuiUi::shiftHeld() {
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

QCursor GuiUi::programCursor(int number) {
  (void)number;
  return QCursor(Qt::ArrowCursor);
}

}  // namespace q
