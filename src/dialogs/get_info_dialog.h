// Get Info ("Information"): the size, pages, kind and object counts of the
// current chart, read-only, with a Close button.
#pragma once
#include <QDialog>

class QLabel;

namespace q {

class GetInfoDialog : public QDialog {
 public:
  // Value labels are named "value103" .. "value113" after their controls.
  explicit GetInfoDialog(QWidget* parent = nullptr);

  // Runs the dialog modally, centred on the screen; 1 for Close, 2 for
  // Cancel (Esc or the close box).
  int run();

  QLabel* value(int control) const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QLabel* values_[11] = {};
};

// Command 106: shows the dialog for the current document.
void ShowGetInfo(QWidget* parent);

}  // namespace q
