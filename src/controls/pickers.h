// Value pickers and the colour picker. A picker opens only while the mouse
// press that asked for it is still held on its control: a command from the
// keyboard leaves the value as it is and shows nothing. The picker then
// waits for the release, shows its list anchored at the control with the
// current value marked, and returns the choice or its cancel value.
#pragma once
#include <QEventLoop>
#include <QRect>
#include <QWidget>
#include <functional>

#include "controls/popup_list.h"

namespace q {

// ---- colour picker

constexpr int kColorGridRows = 8;
constexpr int kColorGridColumns = 11;
constexpr int kColorCell = 14;
constexpr int kColorPickerWidth = 157;
constexpr int kColorPickerHeight = 116;

// The colour code of grid cell (row, column), and the cell of a code
// (false for codes outside 11..98).
int ColorCodeAt(int row, int column);
bool ColorCell(int code, int* row, int* column);
// Where the picker opens beside a button on a screen area.
QPoint ColorPickerPlace(const QRect& button, const QRect& area);

class ColorPicker : public QWidget {
  Q_OBJECT

 public:
  explicit ColorPicker(int current, QWidget* owner = nullptr);
  // Shows the grid at `topLeft`; returns the chosen code or -1.
  int exec(QPoint topLeft);
  QRect cellRect(int row, int column) const;
  int highlighted() const { return highlight_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  int codeAt(QPoint p) const;
  void finish(int code);
  int current_;
  int highlight_;
  int result_ = -1;
  QEventLoop loop_;
};

// The colour chosen in the grid beside `button`, or -1.
int PickColor(QWidget* button, int currentColor);

// ---- value pickers (each returns the new value or its cancel value)

int PickBorderWidth(QWidget* control, int current);   // cancel: current
int PickShadowDepth(QWidget* control, int current);   // cancel: -2
int PickLineWidth(QWidget* control, int current);     // cancel: -1
int PickConnectShape(QWidget* control, int current);  // cancel: -1
// Lines 2 points or wider offer only the solid type.
int PickLineType(QWidget* control, int current, int lineWidth);  // cancel: -1
int PickPointerSide(QWidget* control, int current);              // cancel: -1
int PickPointerTip(QWidget* control, int current);               // cancel: -1
int PickPictureFrame(QWidget* control, int current);             // cancel: -1
// The pop-up field shows the chosen item's text.
int PickFrameLineWidth(QWidget* control, int current);  // cancel: -2
// "Other..." asks `askOther` with the current size. With `showText` the
// result goes into the control's text.
int PickPointSize(QWidget* control, int current, const std::function<int(int)>& askOther,
                  bool showText = false);  // cancel: -1
// Items carry numbers in their texts; the chosen text is shown.
int PickNumber(QWidget* control, int menuId, int current);  // cancel: current
// Items by position 1..n; the chosen text is shown.
int PickNamedItem(QWidget* control, int menuId, int current);  // cancel: -1
// The names of the preset strings from firstString (1501 or 1601) on, by
// position from 0.
int PickPreset(QWidget* control, int firstString, int current);  // cancel: -1

// The list of menu `menuId` at the mouse: `current` when no button is down,
// else the chosen item's number or a value below 1.
int PopupAtCursor(int menuId, int current);

// The point size list with `size` marked (9 when outside 1 to 300): the last
// item reads "Other (n)..." when no item carries the size.
PopupItemList PointSizeList(int size);

}  // namespace q
