// A number field: an edit line for the number and up and down arrows that
// step it, repeating while the mouse is held on them.
#pragma once
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace q {

// Notifications of command(): an arrow step up or down, and the edit line's
// own text change.
constexpr int kNumberStepUp = 5;
constexpr int kNumberStepDown = 6;
constexpr int kNumberEdited = 0x300;
constexpr int kNumberFieldHeight = 23;

class NumberField;

// The edit line inside a number field: digits (and a leading minus sign when
// the range allows negative numbers) only, keys step the value.
class NumberLine : public QLineEdit {
  Q_OBJECT

 public:
  explicit NumberLine(NumberField* field);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  NumberField* field_;
};

class NumberField : public QWidget {
  Q_OBJECT

 public:
  explicit NumberField(const QString& templateText = {}, QWidget* parent = nullptr);

  // The value is clamped into the range.
  void setRange(long minimum, long maximum);
  long minimum() const { return min_; }
  long maximum() const { return max_; }
  // Clamps, shows the number and selects it.
  void setValue(long value);
  // The edit text as a decimal number, a leading minus sign included.
  long value() const;
  // Inside the range: true. Otherwise, with `repair` the value is clamped
  // (true); without it the user is told the range, the field takes the focus
  // and the answer is false.
  bool checkValue(bool repair);
  NumberLine* line() const { return line_; }
  QRect upArrowRect() const;
  QRect downArrowRect() const;

  // Steps by `delta` as the keys and arrows do.
  void step(long delta);

 signals:
  void command(int notification);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void repeatStep();
  bool arrowStep(int arrow);  // 1 up, -1 down; false when at the end

  NumberLine* line_ = nullptr;
  long min_ = 0;
  long max_ = 2147483647;
  int heldArrow_ = 0;       // the arrow the mouse went down on
  bool overArrow_ = false;  // and whether it is still over it
  QTimer repeat_;
};

}  // namespace q
