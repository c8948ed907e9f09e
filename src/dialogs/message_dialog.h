// The program's two alert dialogs, both titled "Message": 130 with OK (its
// label may be replaced) and Cancel, or OK alone and centred; and 135, the
// save question, with Save, Don't Save and Cancel.
#pragma once
#include <QDialog>
#include <QString>
#include <string_view>

#include "foundation/ports.h"
#include "textctl/styled_static.h"

class QPushButton;

namespace q {

// Windows-1252 bytes of the core's texts as a QString; '\r' and "\r\n"
// become line breaks.
QString MessageQString(std::string_view text);

class MessageDialog : public QDialog {
  Q_OBJECT

 public:
  // Button object names: "button1" (OK or its label), "button2" (Cancel),
  // "button6" (Save), "button7" (Don't Save); the text is "messageText".
  explicit MessageDialog(const MessageSpec& m, QWidget* parent = nullptr);

  // Runs the dialog modally; returns the identifier of the button that closed
  // it (Esc and the window's close box count as Cancel, or as OK when there
  // is no Cancel).
  int run();

  QPushButton* button(int id) const;
  StyledStatic* textLabel() const { return text_; }

 protected:
  void reject() override;
  void showEvent(QShowEvent* e) override;

 private:
  void addButton(int id, const QString& label);

  StyledStatic* text_ = nullptr;
  QPushButton* buttons_[8] = {};
  int escapeId_ = 2;
  bool centred_ = false;
};

}  // namespace q
