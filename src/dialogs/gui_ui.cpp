/*
 * Connects the core's user-interface calls to Qt, the message dialog, the missing-font dialog and
 * the progress window. The only state kept here is cursorPushed_, which records whether
 * setBusyCursor has an entry on Qt's stack of override cursors. showMessage works on the same
 * stack, but pairs its own push and pop around the dialog.
 */
#include "dialogs/gui_ui.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>

#include "dialogs/message_dialog.h"
#include "dialogs/missing_font_dialog.h"
#include "dialogs/progress_window.h"
#include "render/font_table.h"

namespace q {

GuiUi::~GuiUi() {
  // Without an application object there is no cursor stack left to restore.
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
  // The previous entry is popped before another is pushed, so repeated calls never stack up and
  // one call with 0 is enough to end the busy state.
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

void GuiUi::progressOpen(std::string_view message, int64_t total, bool cancellable) {
  OpenProgressWindow(message, total, cancellable);
}
void GuiUi::progressMessage(std::string_view message) { SetProgressWindowMessage(message); }
void GuiUi::progressSetRange(int64_t total) { SetProgressWindowTotal(total); }
bool GuiUi::progressStep(int64_t done) { return StepProgressWindow(done); }
void GuiUi::progressClose() { CloseProgressWindow(); }

int GuiUi::askMissingFont(std::string_view fontName, const std::vector<std::string>& installed) {
  (void)installed;  // the dialog lists the font table itself
  uint16_t number = defaultFontNumber();
  // Both ways of closing the dialog write number, so the return value is not needed; 0, no font
  // selected, becomes -1 below.
  AskMissingFont(std::string(fontName), number, QApplication::activeWindow());
  return number >= 1 ? number : -1;
}

QCursor GuiUi::programCursor(int number) {
  (void)number;
  return QCursor(Qt::ArrowCursor);
}

}  // namespace q
