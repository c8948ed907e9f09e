/*
 * Edits a whole number in a text line with two painted arrows beside it. The text is the sole
 * store of the value: reading parses it, and setting clamps the number and writes it back, so
 * typed text can lie outside the range until checkValue() or a step deals with it. Keys go from
 * the line to the field's step() and setValue(), while mouse presses go through arrowStep(), which
 * also emits a command. A held arrow is tracked by heldArrow_, overArrow_ and the repeat timer
 * together.
 */
#include "controls/number_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <algorithm>

#include "controls/kit.h"
#include "foundation/messages.h"
#include "foundation/ports.h"

namespace q {
namespace {

constexpr int kRepeatMs = 40;
// Ten characters hold 2147483647, the default maximum. The limit counts characters, so a minus
// sign uses one of them.
constexpr int kMaxDigits = 10;

}  // namespace

NumberLine::NumberLine(NumberField* field) : QLineEdit(field), field_(field) {
  setMaxLength(kMaxDigits);
  setFrame(false);
}

// Step keys are used up here; the rest goes to QLineEdit once the typed characters pass the
// filter. Keys whose text is not printable, such as Backspace, and Ctrl or Alt combinations skip
// the filter.
void NumberLine::keyPressEvent(QKeyEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  switch (e->key()) {
    case Qt::Key_Up: field_->step(1); return;
    case Qt::Key_Down: field_->step(-1); return;
    case Qt::Key_PageUp: field_->step(10); return;
    case Qt::Key_PageDown: field_->step(-10); return;
    case Qt::Key_Home:
      // With Shift, Home and End keep their usual meaning of extending the selection.
      if (shift) break;
      field_->setValue(field_->minimum());
      return;
    case Qt::Key_End:
      if (shift) break;
      field_->setValue(field_->maximum());
      return;
    default: break;
  }
  QString typed = e->text();
  bool printable = !typed.isEmpty() && typed[0].isPrint();
  if (printable && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    for (QChar c : typed) {
      // A minus sign only where a negative number may start: years before
      // Christ are ordinary values in a timeline.
      const int at = hasSelectedText() ? selectionStart() : cursorPosition();
      // Looks at the text that stays after the typed character replaces the selection. With "-5"
      // fully selected nothing stays, so a new minus is taken; with the cursor before an
      // unselected "-5" the old sign stays and a second one is refused.
      const int rest = hasSelectedText() ? selectionStart() + selectionLength() : at;
      const bool minus = c == QChar('-') && field_->minimum() < 0 && at == 0 &&
                         !text().mid(rest).startsWith(QChar('-'));
      if (!minus && (c < QChar('0') || c > QChar('9'))) {
        ui().beep(0);
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(e);
}

void NumberLine::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // After the mouse has placed the cursor, so that the selection stays.
  QTimer::singleShot(0, this, [this] { selectAll(); });
}

NumberField::NumberField(const QString& templateText, QWidget* parent) : QWidget(parent) {
  (void)templateText;  // the field shows a number, never its template text
  // The line has to exist before the rest of the constructor, since the focus proxy, setValue()
  // and resizeEvent() all use it.
  line_ = new NumberLine(this);
  line_->setObjectName(QStringLiteral("numberLine500"));
  setFocusProxy(line_);
  // Tells Qt not to clear the background first, which obliges paintEvent() to cover the whole
  // widget; its white fill does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(60, kNumberFieldHeight);
  connect(line_, &QLineEdit::textEdited, this, [this] { emit command(kNumberEdited); });
  repeat_.setInterval(kRepeatMs);
  connect(&repeat_, &QTimer::timeout, this, &NumberField::repeatStep);
  setValue(0);
}

// Bounds may come in either order. Setting the value again pulls the number shown into the new
// range.
void NumberField::setRange(long minimum, long maximum) {
  min_ = std::min(minimum, maximum);
  max_ = std::max(minimum, maximum);
  setValue(value());
}

// setText() does not raise textEdited, so a value set here sends no kNumberEdited command.
void NumberField::setValue(long value) {
  value = std::clamp(value, min_, max_);
  line_->setText(QString::number(value));
  line_->selectAll();
}

// Reads digits up to the first other character: "-12" gives -12, while an empty line or a lone "-"
// gives 0. The result is not clamped.
long NumberField::value() const {
  const QString t = line_->text().left(kMaxDigits);
  const bool negative = t.startsWith(QChar('-'));
  long v = 0;
  for (QChar c : t.mid(negative ? 1 : 0)) {
    if (c < QChar('0') || c > QChar('9')) break;
    v = v * 10 + c.digitValue();
  }
  return negative ? -v : v;
}

bool NumberField::checkValue(bool repair) {
  long v = value();
  if (v >= min_ && v <= max_) return true;
  if (repair) {
    setValue(v);
    return true;
  }
  ShowMessageBounds(kMsgNumberRange, static_cast<int32_t>(min_), static_cast<int32_t>(max_));
  line_->setFocus(Qt::OtherFocusReason);
  line_->selectAll();
  return false;
}

// Clamps before adding so that a step starts from inside the range: with 0 to 100 and 500 typed, a
// step of -1 gives 99. setValue() clamps the sum again, so 95 plus 10 gives 100.
void NumberField::step(long delta) { setValue(std::clamp(value(), min_, max_) + delta); }

// Both corners belong to the rectangle. In a field 60 wide and 23 high this covers columns 41 to
// 58 and rows 2 to 11, and the down arrow takes rows 12 to 21, so the two never share a row.
QRect NumberField::upArrowRect() const {
  return QRect(QPoint(width() - 19, 2), QPoint(width() - 2, 11));
}

QRect NumberField::downArrowRect() const {
  return QRect(QPoint(width() - 19, 12), QPoint(width() - 2, height() - 2));
}

void NumberField::resizeEvent(QResizeEvent*) {
  // Keeps the line clear of the arrows: at width 60 it covers columns 4 to 38. The lower limit of
  // 1 keeps the size positive in a tiny field.
  line_->setGeometry(4, 5, std::max(1, width() - 25), std::max(1, height() - 9));
}

void NumberField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // A sunken frame round the whole field.
  QRect r = rect().adjusted(0, 0, -1, -1);
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
  // The arrows: two halves of picture 15.
  QPixmap arrows = KitPicture(15);
  const int half = arrows.height() / 2;
  for (int k = 0; k < 2; ++k) {
    QRect a = k == 0 ? upArrowRect() : downArrowRect();
    // An arrow looks pressed only while it is held and the mouse is over it.
    bool down = heldArrow_ == (k == 0 ? 1 : -1) && overArrow_;
    p.fillRect(a, palette().color(QPalette::Button));
    p.setPen(down ? palette().color(QPalette::Dark) : palette().color(QPalette::Light));
    p.drawLine(a.topLeft(), a.topRight());
    p.drawLine(a.topLeft(), a.bottomLeft());
    p.setPen(down ? palette().color(QPalette::Light) : palette().color(QPalette::Dark));
    p.drawLine(a.bottomLeft(), a.bottomRight());
    p.drawLine(a.topRight(), a.bottomRight());
    // The lower half is measured from the bottom, so an odd height leaves out the middle row: 15
    // rows give 0 to 6 and 8 to 14.
    QRect src(0, k == 0 ? 0 : arrows.height() - half, arrows.width(), half);
    QPoint at(a.center().x() - arrows.width() / 2 + (down ? 1 : 0),
              a.center().y() - half / 2 + (down ? 1 : 0));
    p.drawPixmap(at, arrows, src);
  }
}

// At or past the end in the arrow's direction nothing changes and no command goes out. Otherwise
// the value is set before the command, so a receiver that calls value() reads the new number.
bool NumberField::arrowStep(int arrow) {
  long v = value();
  if (arrow > 0 ? v >= max_ : v <= min_) return false;
  step(arrow);
  emit command(arrow > 0 ? kNumberStepUp : kNumberStepDown);
  return true;
}

void NumberField::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  QPoint p = e->position().toPoint();
  int arrow = upArrowRect().contains(p) ? 1 : (downArrowRect().contains(p) ? -1 : 0);
  if (!arrow) {
    line_->setFocus(Qt::MouseFocusReason);
    return;
  }
  heldArrow_ = arrow;
  overArrow_ = true;
  update();
  if (arrowStep(arrow)) {
    // The first repeat waits as long as a double click may take.
    repeat_.start(QApplication::styleHints()->mouseDoubleClickInterval());
  }
}

void NumberField::repeatStep() {
  // start() in mousePressEvent() replaced the interval with the longer first wait; this puts the
  // short one back.
  repeat_.setInterval(kRepeatMs);
  // Asks for the button state itself, so the repeat also ends when no release event reached the
  // field.
  if (!heldArrow_ || !(KitMouseButtons() & Qt::LeftButton)) {
    repeat_.stop();
    heldArrow_ = 0;
    update();
    return;
  }
  if (!overArrow_) return;  // waits until the mouse is back on the arrow
  // At the end of the range just the timer stops. heldArrow_ stays set, so the arrow is still
  // drawn pressed until the release.
  if (!arrowStep(heldArrow_)) repeat_.stop();
}

void NumberField::mouseMoveEvent(QMouseEvent* e) {
  if (!heldArrow_) return;
  QRect a = heldArrow_ > 0 ? upArrowRect() : downArrowRect();
  bool over = a.contains(e->position().toPoint());
  // Repaints only when the mouse crosses the arrow's edge. The timer keeps running outside, which
  // lets stepping resume on return.
  if (over != overArrow_) {
    overArrow_ = over;
    update();
  }
}

void NumberField::mouseReleaseEvent(QMouseEvent*) {
  repeat_.stop();
  heldArrow_ = 0;
  overArrow_ = false;
  update();
}

}  // namespace q
