// Popup lists: every small choice in the dialogs (a width, a depth, a size, a
// preset, a drag mode) is made in one of these, filled from a menu of the
// program's and run in a loop of its own until it closes.
#pragma once
#include <QEventLoop>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace q {

struct PopupItem {
  QString text;
  int picture = 0;  // picture number, 0 for none
  bool enabled = true;
  bool marked = false;
  bool separator = false;
};

// Items are numbered from 1 in list order.
class PopupItemList {
 public:
  // "label°n" stores the label and picture n.
  void add(const QString& text);
  void addSeparator();
  int count() const { return static_cast<int>(items_.size()); }
  void mark(int item, bool on);
  // The first marked item, 0 when none is.
  int markedItem() const;
  QString text(int item) const;
  void setText(int item, const QString& text);
  bool isEnabled(int item) const;
  void setEnabled(int item, bool on);
  bool isSeparator(int item) const;
  bool hasPictures() const { return hasPictures_; }
  bool hasMarks() const { return hasMarks_; }
  const PopupItem& item(int n) const { return items_[static_cast<size_t>(n - 1)]; }
  bool valid(int n) const { return n >= 1 && n <= count(); }

 private:
  std::vector<PopupItem> items_;
  bool hasPictures_ = false;
  bool hasMarks_ = false;
};

// The list of menu `menuId`, its items in order (command ids are not kept);
// empty for an unknown menu. Menus of other parts of the program can be
// added with RegisterPopupMenu ("" is a separator).
PopupItemList LoadPopupItems(int menuId);
void RegisterPopupMenu(int menuId, std::vector<QString> items);

// True when the left or right button is down with the cursor over the
// control; `screenRect` receives the control's rectangle on the screen.
bool IsPressedOver(const QWidget* control, QRect* screenRect = nullptr);
bool IsPressedOverFocused(const QWidget* control, QRect* screenRect = nullptr);

// Shows the list at the anchor's top-left corner (or the cursor) with
// `startItem` highlighted; returns the chosen item, 0 when none was chosen.
int ShowPopupList(const PopupItemList& list, std::optional<QRect> anchor, int startItem);

// Where a list of `size` opens for a wish `at` on a screen `area`, and how
// high it may be: the place itself, then moved left by its width, right by
// its width and up by its height, left again; when none fits, the first
// place, shortened to the screen.
QRect PlacePopup(QPoint at, QSize size, const QRect& area);

// Waits, handling events, until no mouse button is down.
void WaitForMouseRelease();

// The popup list window.
class PopupListWindow : public QWidget {
  Q_OBJECT

 public:
  PopupListWindow(const PopupItemList& list, int startItem, QWidget* owner = nullptr);
  // Shows the list at `place` and returns the chosen item (0 for none) once
  // it has closed.
  int exec(const QRect& place);

  const PopupItemList& list() const { return list_; }
  int itemHeight() const { return itemHeight_; }
  int listWidth() const { return width_; }
  int highlighted() const { return highlight_; }
  int firstShown() const { return first_; }
  int rowsShown() const;
  QRect itemRect(int item) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  int itemAt(QPoint p) const;
  void moveHighlight(int direction);
  void scrollToShow(int item);
  void finish(int result);

  PopupItemList list_;
  int itemHeight_ = 13;
  int width_ = 10;
  int highlight_ = 0;
  int first_ = 1;
  int result_ = 0;
  QEventLoop loop_;
};

}  // namespace q
