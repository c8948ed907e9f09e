/*
 * Lets the user pick a value from a pop-up list or a colour from a grid. The value pickers load a
 * list, pair each item with a value, mark the current one and map the chosen item number, counted
 * from 1, back to its value; three results are kept apart: not pressed, cancelled and chosen. Most
 * of them go through RunList(), which does the press check and the marking. The colour grid is a
 * popup window with its own event loop, so PickColor() returns when the window has closed.
 */
#include "controls/pickers.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "controls/kit.h"
#include "controls/kit_controls.h"
#include "foundation/ports.h"
#include "foundation/string_table.h"
#include "render/palette.h"
#include "textctl/styled_paint.h"

namespace q {
namespace {

constexpr int kNoValue = -32768;  // separators carry no value

// A leading decimal number of a text ("12", "1 Wide"), or kNoValue.
int NumberIn(const QString& text) {
  int v = 0;
  bool any = false;
  for (QChar c : text) {
    if (!c.isDigit()) break;
    v = v * 10 + c.digitValue();
    any = true;
  }
  return any ? v : kNoValue;
}

// Other widgets get the text through Qt's property system, so this needs no knowledge of their
// type. A null control is ignored.
void ShowChoiceText(QWidget* control, const QString& text) {
  if (auto* field = qobject_cast<PopupField*>(control))
    field->setText(text);
  else if (control)
    control->setProperty("text", text);
}

// Marks the item of `current`, shows the list at the control and returns
// the chosen item (0 for none). Returns -1 without showing anything when
// the mouse is not held on the control.
int RunList(QWidget* control, PopupItemList& list, const std::vector<int>& values, int current) {
  QRect anchor;
  if (!IsPressedOver(control, &anchor)) return -1;
  // Item n belongs to values[n - 1]. For the border widths {-1, none, 0, 1, 2} a current value of
  // 1 is found at index 3, so item 4 is marked. A value that is not in the list leaves start at 0
  // and marks nothing.
  int start = 0;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] == current && !list.isSeparator(static_cast<int>(i) + 1)) {
      start = static_cast<int>(i) + 1;
      break;
    }
  if (start) list.mark(start, true);
  return ShowPopupList(list, anchor, start);
}

// A picker over a menu whose items carry fixed values.
int PickValue(QWidget* control, int menuId, const std::vector<int>& values, int current, int cancel,
              bool showText = false) {
  PopupItemList list = LoadPopupItems(menuId);
  int chosen = RunList(control, list, values, current);
  if (chosen < 0) return current;  // not pressed: nothing changes
  // The range tests must come before the lookup, because item 0 would read values[-1]. Items
  // beyond the value table and separators count as a cancel.
  if (chosen == 0 || chosen > static_cast<int>(values.size()) ||
      values[static_cast<size_t>(chosen - 1)] == kNoValue)
    return cancel;
  if (showText) ShowChoiceText(control, list.text(chosen));
  return values[static_cast<size_t>(chosen - 1)];
}

std::vector<int> Sequence(int from, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(from + i);
  return v;
}

}  // namespace

// ---- colour picker

int ColorCodeAt(int row, int column) {
  if (row < 0 || row >= kColorGridRows || column < 0 || column >= kColorGridColumns) return -1;
  return 11 + 11 * row + column;
}

// The inverse of ColorCodeAt(): code 35 gives 24 / 11 = row 2 and 24 % 11 = column 2. On false the
// outputs are left untouched, so callers set them beforehand.
bool ColorCell(int code, int* row, int* column) {
  if (code < 11 || code > 98) return false;
  *row = (code - 11) / 11;
  *column = (code - 11) % 11;
  return true;
}

// Prefers the right side of the button, level with its top. With an area ending at column 1023 and
// a button ending at 899, 900 + 157 passes 1024, so the picker goes to the left instead. If it
// would pass the bottom it moves up by its height and ends just above the button's top.
QPoint ColorPickerPlace(const QRect& button, const QRect& area) {
  QPoint p(button.right() + 1, button.top());
  if (p.x() + kColorPickerWidth > area.right() + 1) p.setX(button.left() - kColorPickerWidth);
  if (p.y() + kColorPickerHeight > area.bottom() + 1) p.setY(p.y() - kColorPickerHeight);
  return p;
}

ColorPicker::ColorPicker(int current, QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      current_(current),
      highlight_(current >= 11 && current <= 98 ? current : -1) {
  // Without tracking, Qt reports moves only while a button is down, and the highlight could not
  // follow a free mouse.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(kColorPickerWidth, kColorPickerHeight);
}

QRect ColorPicker::cellRect(int row, int column) const {
  return QRect(1 + column * kColorCell, 1 + row * kColorCell, kColorCell, kColorCell);
}

int ColorPicker::codeAt(QPoint p) const {
  // Tested before the division because C++ rounds toward zero: on the border pixel (0 - 1) / 14 is
  // 0 and would count as the first row or column.
  if (p.x() < 1 || p.y() < 1) return -1;
  return ColorCodeAt((p.y() - 1) / kColorCell, (p.x() - 1) / kColorCell);
}

int ColorPicker::exec(QPoint topLeft) {
  move(topLeft);
  show();
  activateWindow();
  setFocus();
  // If the window was hidden again while being shown, hideEvent() has already called quit(), and a
  // loop started now would miss it and not end.
  if (isVisible()) loop_.exec();
  return result_;
}

// The result is stored before close(), since closing hides the window and hideEvent() ends the
// loop in exec(). A popup closed in another way leaves result_ at -1, which reads as a cancel.
void ColorPicker::finish(int code) {
  result_ = code;
  close();
}

void ColorPicker::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  loop_.quit();
}

void ColorPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const auto& table = ColorTable();
  for (int r = 0; r < kColorGridRows; ++r)
    for (int k = 0; k < kColorGridColumns; ++k) {
      int code = ColorCodeAt(r, k);
      // The table is not in code order, so a code has to go through FamilyOrderIndex() first.
      const ColorTableEntry& c = table[static_cast<size_t>(FamilyOrderIndex(code))];
      QRect cell = cellRect(r, k);
      p.fillRect(cell.adjusted(1, 1, -1, -1), QColor(c.red, c.green, c.blue));
      if (code == current_) {
        // The current colour keeps a mark of its own: a small white square
        // with a black edge in the middle of the cell.
        QRect m(cell.center().x() - 2, cell.center().y() - 2, 5, 5);
        p.fillRect(m, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(m);
      }
    }
  int row = 0, column = 0;
  // Drawn after the cells because the inner white ring lies on the cell's own colour. A black and
  // a white ring together stand out on dark and light colours alike.
  if (ColorCell(highlight_, &row, &column)) {
    QRect cell = cellRect(row, column);
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    p.drawRect(cell.adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    p.drawRect(cell.adjusted(1, 1, -2, -2));
  }
}

void ColorPicker::mouseMoveEvent(QMouseEvent* e) {
  int code = codeAt(e->position().toPoint());
  // Off the grid the last highlight stays, so the arrow keys and Enter carry on from there.
  if (code >= 0 && code != highlight_) {
    highlight_ = code;
    update();
  }
}

// A popup also receives presses outside its window; these cancel, and so does a press on the
// margin, where codeAt() gives -1.
void ColorPicker::mousePressEvent(QMouseEvent* e) {
  QPoint p = e->position().toPoint();
  finish(rect().contains(p) ? codeAt(p) : -1);
}

void ColorPicker::keyPressEvent(QKeyEvent* e) {
  int row = 0, column = 0;
  bool has = ColorCell(highlight_, &row, &column);
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: finish(has ? highlight_ : -1); return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Alt: finish(-1); return;
    case Qt::Key_Space: ui().beep(0); return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // Without a highlight the first arrow key goes to cell (0, 0). Otherwise moves stop at the
      // edges and do not wrap: from code 21, at the end of the first row, Right stays at 21 and
      // Down gives 32.
      if (!has)
        row = column = 0;
      else if (e->key() == Qt::Key_Left)
        column = std::max(0, column - 1);
      else if (e->key() == Qt::Key_Right)
        column = std::min(kColorGridColumns - 1, column + 1);
      else if (e->key() == Qt::Key_Up)
        row = std::max(0, row - 1);
      else
        row = std::min(kColorGridRows - 1, row + 1);
      highlight_ = ColorCodeAt(row, column);
      update();
      return;
    }
    default: return;
  }
}

// Gives -1 both when the button is not held and when the user cancels, unlike the value pickers,
// which return the current value if not pressed.
int PickColor(QWidget* button, int currentColor) {
  QRect anchor;
  if (!IsPressedOver(button, &anchor)) return -1;
  button->setFocus(Qt::MouseFocusReason);
  QScreen* screen = button->screen();
  QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QPoint at = ColorPickerPlace(anchor, area);
  // The press that asked for the picker ends before the grid appears.
  WaitForMouseRelease();
  ColorPicker picker(currentColor, button->window());
  int code = picker.exec(at);
  QApplication::processEvents();
  return code;
}

// ---- value pickers

int PickBorderWidth(QWidget* control, int current) {
  // Cancelling gives back the current value, since -1 is itself a choice here. The second item is
  // the separator.
  return PickValue(control, 159, {-1, kNoValue, 0, 1, 2}, current, current);
}

int PickShadowDepth(QWidget* control, int current) {
  // Depth d sits at item d + 2, after the -1 item and the separator: item 3 gives 1 and item 9
  // gives 7. As -1 is a real choice, cancel needs -2.
  std::vector<int> values{-1, kNoValue};
  for (int d = 1; d <= 7; ++d) values.push_back(d);
  return PickValue(control, 137, values, current, -2);
}

int PickLineWidth(QWidget* control, int current) {
  // Sequence() takes a start and a count, so the values are 0 to 5 and not 0 to 6.
  return PickValue(control, 136, Sequence(0, 6), current, -1);
}

int PickConnectShape(QWidget* control, int current) {
  return PickValue(control, 143, Sequence(0, 3), current, -1);
}

int PickLineType(QWidget* control, int current, int lineWidth) {
  // From width 2 on, the menu has the single value 0. A current type above 0 is then not marked,
  // but still comes back unchanged when the control is not held.
  bool wide = lineWidth >= 2;
  return PickValue(control, wide ? 174 : 166, Sequence(0, wide ? 1 : 4), current, -1);
}

int PickPointerSide(QWidget* control, int current) {
  return PickValue(control, 155, Sequence(0, 5), current, -1);
}

int PickPointerTip(QWidget* control, int current) {
  return PickValue(control, 150, Sequence(0, 4), current, -1);
}

int PickPictureFrame(QWidget* control, int current) {
  return PickValue(control, 144, Sequence(0, 13), current, -1);
}

int PickFrameLineWidth(QWidget* control, int current) {
  // -1 is one of the values, so cancel is -2 here too.
  return PickValue(control, 142, {-1, kNoValue, 0, 1, 2, 3}, current, -2, true);
}

PopupItemList PointSizeList(int size) {
  if (size < 1 || size > 300) size = 9;
  PopupItemList list = LoadPopupItems(139);
  int marked = 0;
  // Stops short of the last item, which is kept for other sizes. If no item begins with 13, a size
  // of 13 turns that last item into "Other (13)..." and marks it.
  for (int n = 1; n < list.count(); ++n)
    if (NumberIn(list.text(n)) == size) marked = n;
  if (marked) {
    list.mark(marked, true);
  } else {
    list.setText(list.count(), QStringLiteral("Other (%1)...").arg(size));
    list.mark(list.count(), true);
  }
  return list;
}

int PickPointSize(QWidget* control, int current, const std::function<int(int)>& askOther,
                  bool showText) {
  QRect anchor;
  if (!IsPressedOver(control, &anchor)) return current;
  // The size passed on is always within 1 to 300, but the early return above hands back current as
  // it came.
  int size = current < 1 || current > 300 ? 9 : current;
  PopupItemList list = PointSizeList(size);
  int chosen = ShowPopupList(list, anchor, list.markedItem());
  if (chosen <= 0) return -1;
  int result =
      chosen == list.count() ? (askOther ? askOther(size) : size) : NumberIn(list.text(chosen));
  if (result == kNoValue) return -1;
  // A result of 0 or below from askOther is returned as it is but not written into the control.
  if (showText && result > 0) ShowChoiceText(control, QString::number(result));
  return result;
}

int PickNumber(QWidget* control, int menuId, int current) {
  PopupItemList list = LoadPopupItems(menuId);
  std::vector<int> values;
  // The values come from the item texts themselves, so the menu can change without a table here.
  for (int n = 1; n <= list.count(); ++n)
    values.push_back(list.isSeparator(n) ? kNoValue : NumberIn(list.text(n)));
  int chosen = RunList(control, list, values, current);
  if (chosen <= 0 || values[static_cast<size_t>(chosen - 1)] == kNoValue) return current;
  ShowChoiceText(control, list.text(chosen));
  return values[static_cast<size_t>(chosen - 1)];
}

int PickNamedItem(QWidget* control, int menuId, int current) {
  PopupItemList list = LoadPopupItems(menuId);
  // A number outside the list becomes 1, and that corrected number is what comes back if the
  // control is not held.
  if (current < 1 || current > list.count()) current = 1;
  int chosen = RunList(control, list, Sequence(1, list.count()), current);
  if (chosen < 0) return current;
  if (chosen == 0) return -1;
  ShowChoiceText(control, list.text(chosen));
  return chosen;
}

int PickPreset(QWidget* control, int firstString, int current) {
  PopupItemList list;
  for (int i = 0; i < 50; ++i) {
    std::optional<std::string> entry = FindStringEntry(firstString + i);
    // The first missing string ends the list, which keeps positions and string numbers in step:
    // with 1501 as the first, item 3 is string 1503 and gives back 2.
    if (!entry) break;
    // The name is the part before the first '|'; an entry without one is shown whole.
    list.add(QStringFromAnsi(entry->substr(0, entry->find('|'))));
  }
  int chosen = RunList(control, list, Sequence(0, list.count()), current);
  if (chosen < 0) return current;
  return chosen == 0 ? -1 : chosen - 1;
}

// Here current is an item number and not a value, and either mouse button will do. The result of
// the list goes back unmapped.
int PopupAtCursor(int menuId, int current) {
  if (!(KitMouseButtons() & (Qt::LeftButton | Qt::RightButton))) return current;
  PopupItemList list = LoadPopupItems(menuId);
  list.mark(current, true);
  return ShowPopupList(list, std::nullopt, current);
}

}  // namespace q
