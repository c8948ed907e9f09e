// The core's Ui port for the desktop program: message dialogs, the beep, the
// busy cursor and the keyboard state on Qt.
#pragma once
#include <QCursor>

#include "foundation/ports.h"

namespace q {

class GuiUi : public Ui {
 public:
  ~GuiUi() override;
  void beep(unsigned type) override;
  // Runs the message dialog owned by the active window.
  int showMessage(const MessageSpec& m) override;
  void setBusyCursor(int cursor) override;
  bool shiftHeld() override;

 protected:
  // The program's own cursor of that number; the arrow for numbers it does
  // not know.
  virtual QCursor programCursor(int number);

 private:
  bool cursorPushed_ = false;
};

}  // namespace q
