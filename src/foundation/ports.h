// The few things the core needs from the platform, as small interfaces.
// The Qt layer implements them in src/platform; the headless command line
// and the tests supply their own. Every method has a quiet default so that a
// port implementation only overrides what it serves.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace q {

// What an alert looks like once its string entry has been decoded.
struct MessageSpec {
  int number = 0;  // message number n (entry 1100 + n)
  char icon = 0;   // 'I', 'Q', 'S' or 0 (kept from the last message)
  bool twoButtons = false;
  bool saveDialog = false;  // the Save / Don't Save / Cancel dialog
  std::string okLabel;      // first button's text; empty for "OK"
  std::string text;         // Windows-1252, '\r' breaks lines
  std::string title;        // window title; empty for "Message"
};

class Ui {
 public:
  virtual ~Ui() = default;
  // The system beep (MessageBeep type).
  virtual void beep(unsigned type) { (void)type; }
  // Shows a modal message; returns 1 OK, 2 Cancel, 6 Save, 7 Don't Save.
  virtual int showMessage(const MessageSpec& m) {
    (void)m;
    return 1;
  }
  // -1 wait cursor, 0 arrow, other: the program's cursor of that number.
  virtual void setBusyCursor(int cursor) { (void)cursor; }
  // The Shift key at this moment.
  virtual bool shiftHeld() { return false; }

  // Progress and cancel window. The core calls these through progress.h,
  // which keeps the window's state; the defaults show nothing and never
  // cancel, which is what the headless modes want.
  // `message` is the full text ("Drawing boxes..."); total < 1 means the
  // amount of work is unknown.
  virtual void progressOpen(std::string_view message, int64_t total, bool cancellable) {
    (void)message;
    (void)total;
    (void)cancellable;
  }
  virtual void progressMessage(std::string_view message) { (void)message; }
  virtual void progressSetRange(int64_t total) { (void)total; }
  // Advances the bar (-1: work goes on, position unknown); returns true when
  // the user pressed Esc since the last step of a cancellable window.
  virtual bool progressStep(int64_t done) {
    (void)done;
    return false;
  }
  virtual void progressClose() {}

  // Missing Font question: the chart names a font that is not installed.
  // Returns the font number chosen instead, or -1 to take the default.
  virtual int askMissingFont(std::string_view fontName, const std::vector<std::string>& installed) {
    (void)fontName;
    (void)installed;
    return -1;
  }
};

// INI-style settings ("file", section, key). Files are named as the program
// names them ("ostrel.ini", "VADU6.INI"); the implementation decides where
// they live.
class Settings {
 public:
  virtual ~Settings() = default;
  virtual std::string readString(std::string_view file, std::string_view section,
                                 std::string_view key, std::string_view fallback) {
    (void)file;
    (void)section;
    (void)key;
    return std::string(fallback);
  }
  virtual int readInt(std::string_view file, std::string_view section, std::string_view key,
                      int fallback) {
    (void)file;
    (void)section;
    (void)key;
    return fallback;
  }
  virtual void writeString(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view value) {
    (void)file;
    (void)section;
    (void)key;
    (void)value;
  }
};

// The installed ports. Both always return a usable object: a quiet default
// until the program installs its own.
Ui& ui();
Settings& settings();
void setUi(Ui* u);  // null restores the quiet default
void setSettings(Settings* s);

// The wait cursor for as long as it lives, the arrow after; end() brings the
// arrow back early (before a message, say).
class BusyCursor {
 public:
  BusyCursor() { ui().setBusyCursor(-1); }
  ~BusyCursor() { end(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  void end() {
    if (on_) ui().setBusyCursor(0);
    on_ = false;
  }

 private:
  bool on_ = true;
};

}  // namespace q
