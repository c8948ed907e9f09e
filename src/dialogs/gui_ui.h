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
  void progressOpen(std::string_view message, int64_t total, bool cancellable) override;
  void progressMessage(std::string_view message) override;
  void progressSetRange(int64_t total) override;
  bool progressStep(int64_t done) override;
  void progressClose() override;
  // The chart names a font this system lacks: the user picks a stand-in.
  int askMissingFont(std::string_view fontName, const std::vector<std::string>& installed) override;

 protected:
  // The program's own cursor of that number; the arrow for numbers it does
  // not know.
  virtual QCursor programCursor(int number);

 private:
  bool cursorPushed_ = false;
};

}  // namespace q
