// The About box: the program's picture and an OK button.
#pragma once
#include <QDialog>

namespace q {

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

// Shows the box over `owner`, centred on the screen, until OK.
void ShowAbout(QWidget* owner);

}  // namespace q
