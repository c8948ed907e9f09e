/*
 * Turns a menu number into a list of choices and lets the user pick one in a popup that blocks its
 * caller. LoadPopupItems copies a menu from a shared table into a PopupItemList. ShowPopupList
 * then builds a window to measure the rows, asks PlacePopup for a rectangle, waits until the mouse
 * buttons are up and runs the window's own event loop. Mouse and key handlers move the highlight
 * or call finish, which stores the result and closes the window; hiding it ends the loop. Item
 * numbers start at 1, so 0 stands for no item, no highlight and no choice.
 */
#include "controls/popup_list.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <map>

#include "controls/kit.h"
#include "foundation/ports.h"
#include "render/palette.h"
#include "textctl/styled_paint.h"

namespace q {
namespace {

// The constructor adds these column widths to the window and paintEvent steps over them, so both
// must use the same values.
constexpr int kMarkWidth = 12;
constexpr int kPictureWidth = 17;
constexpr int kEmptyItemHeight = 13;
constexpr int kPlaceTries = 20;

// The table is built on the first call and handed out by reference, so RegisterPopupMenu changes
// the same map that LoadPopupItems reads. An empty string in a menu becomes a separator.
std::map<int, std::vector<QString>>& Menus() {
  static std::map<int, std::vector<QString>> menus = [] {
    std::map<int, std::vector<QString>> m;
    m[159] = {"None", "", "Hair Line", "1 point", "2 points"};
    m[137] = {"None", "", "1", "2", "3", "4", "5", "6", "7"};
    m[136] = {"Hairline", "1", "2", "3", "4", "5"};
    m[143] = {QString::fromUtf8("90 Degree\u00B01900"), QString::fromUtf8("Horizontal\u00B01901"),
              QString::fromUtf8("Vertical\u00B01902")};
    m[166] = {QString::fromUtf8("\u00B01903"), QString::fromUtf8("\u00B01904"),
              QString::fromUtf8("\u00B01905"), QString::fromUtf8("\u00B01906")};
    m[174] = {QString::fromUtf8("\u00B01903")};
    m[155] = {"None", "Left", "Right", "Top", "Bottom"};
    m[150] = {QString::fromUtf8("\u00B01907"), QString::fromUtf8("\u00B01908"),
              QString::fromUtf8("\u00B01909"), QString::fromUtf8("\u00B01910")};
    std::vector<QString> frames{"None"};
    // With "None" as item 1, item n shows picture 1909 + n: item 2 is 1911 and item 13 is 1922.
    for (int k = 1911; k <= 1922; ++k) frames.push_back(QString::fromUtf8("\u00B0%1").arg(k));
    m[144] = frames;
    m[142] = {"None", "", "Hairline", "1 Wide", "2 Wide", "3 Wide"};
    m[139] = {"8", "9", "10", "11", "12", "14", "18", "24", "36", "Other..."};
    return m;
  }();
  return menus;
}

}  // namespace

// ---- PopupItemList

void PopupItemList::add(const QString& text) {
  PopupItem item;
  TemplateText t = SplitTemplate(text);
  item.text = t.text;
  if (t.hasOptions && t.number() > 0) {
    item.picture = t.number();
    // One picture is enough to reserve the picture column for the whole list, so rows without one
    // are indented too.
    hasPictures_ = true;
  } else if (t.hasOptions) {
    item.text = text;  // a '°' that names no picture is part of the text
  }
  items_.push_back(item);
}

void PopupItemList::addSeparator() {
  PopupItem item;
  item.separator = true;
  item.enabled = false;
  items_.push_back(item);
}

// Unmarking leaves hasMarks_ set, so the mark column keeps its width once any item has been
// marked.
void PopupItemList::mark(int n, bool on) {
  if (!valid(n)) return;
  items_[static_cast<size_t>(n - 1)].marked = on;
  if (on) hasMarks_ = true;
}

int PopupItemList::markedItem() const {
  for (int n = 1; n <= count(); ++n)
    if (item(n).marked) return n;
  return 0;
}

QString PopupItemList::text(int n) const { return valid(n) ? item(n).text : QString(); }

// The text is stored as given, without splitting off a '°' part, and the item's picture stays as
// it was.
void PopupItemList::setText(int n, const QString& text) {
  if (valid(n)) items_[static_cast<size_t>(n - 1)].text = text;
}

bool PopupItemList::isEnabled(int n) const { return valid(n) && item(n).enabled; }

void PopupItemList::setEnabled(int n, bool on) {
  // A separator can't be enabled. Highlighting and choosing both test isEnabled, so this is what
  // keeps separators from being picked.
  if (valid(n) && !item(n).separator) items_[static_cast<size_t>(n - 1)].enabled = on;
}

bool PopupItemList::isSeparator(int n) const { return valid(n) && item(n).separator; }

// The caller gets its own list, so marking or disabling items doesn't change the menu for the next
// load.
PopupItemList LoadPopupItems(int menuId) {
  PopupItemList list;
  auto it = Menus().find(menuId);
  if (it == Menus().end()) return list;
  for (const QString& text : it->second) {
    if (text.isEmpty())
      list.addSeparator();
    else
      list.add(text);
  }
  return list;
}

// Replaces a menu that already has this number; lists loaded earlier keep their old items.
void RegisterPopupMenu(int menuId, std::vector<QString> items) {
  Menus()[menuId] = std::move(items);
}

// ---- still-pressed tests

bool IsPressedOver(const QWidget* control, QRect* screenRect) {
  if (!control) return false;
  QRect r(control->mapToGlobal(QPoint(0, 0)), control->size());
  // Filled in before the button test, so the caller gets the rectangle even when the answer is
  // false. Only a null control leaves it untouched.
  if (screenRect) *screenRect = r;
  if (!(KitMouseButtons() & (Qt::LeftButton | Qt::RightButton))) return false;
  return r.contains(QCursor::pos());
}

bool IsPressedOverFocused(const QWidget* control, QRect* screenRect) {
  return IsPressedOver(control, screenRect) && control->hasFocus();
}

void WaitForMouseRelease() {
  // Other handlers can run during this wait, so callers must expect program state to change before
  // it returns.
  while (KitMouseButtons() & (Qt::LeftButton | Qt::RightButton))
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// ---- placing

QRect PlacePopup(QPoint at, QSize size, const QRect& area) {
  if (size.width() > area.width()) {
    // Wider than the screen: the screen's width, 5 pixels in on each side.
    QRect r(area.left() + 5, at.y(), area.width() - 10, size.height());
    // A list too tall as well is moved up, then cut at the top. On a screen 600 high, a height of
    // 700 at y 0 moves to top -100, and setTop(0) leaves 600.
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.top() < area.top()) r.setTop(area.top());
    return r;
  }
  // The moves add up, giving four places: right and below the point, left and below, right and
  // above, left and above. On an 800 by 600 screen, a 100 by 200 list at (750, 100) fails at x 750
  // and fits at 650.
  const QPoint moves[] = {
      {0, 0}, {-size.width(), 0}, {size.width(), -size.height()}, {-size.width(), 0}};
  QPoint p = at;
  int tries = 0;
  for (const QPoint& m : moves) {
    if (++tries > kPlaceTries) break;
    p += m;
    QRect r(p, size);
    if (area.contains(r)) return r;
  }
  // Nothing fits: the first place, shortened to the screen (the list
  // scrolls), and moved in from the side when needed.
  QRect r(at, size);
  if (r.right() > area.right()) r.moveRight(area.right());
  if (r.left() < area.left()) r.moveLeft(area.left());
  if (r.top() < area.top()) r.moveTop(area.top());
  // On a screen 600 high, a list 400 high at y 300 fits neither below nor above, so it keeps its
  // top and is cut to 300. With 13-pixel rows that shows 22 of them.
  if (r.bottom() > area.bottom()) r.setBottom(area.bottom());
  return r;
}

// ---- the window

PopupListWindow::PopupListWindow(const PopupItemList& list, int startItem, QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), list_(list) {
  // ShowPopupList keeps the window on the stack and exec reads result_ after the close, so closing
  // must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Without tracking, Qt sends move events only while a button is down, and the highlight would
  // not follow the cursor.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  QFontMetrics fm(font());
  int textHeight = 0, textWidth = 0, pictureWidth = 0;
  // Finds the widest text and the tallest text or picture. Every row gets the same height, which
  // lets itemRect and itemAt convert between rows and pixels by plain arithmetic.
  for (int n = 1; n <= list_.count(); ++n) {
    const PopupItem& it = list_.item(n);
    if (!it.text.isEmpty()) {
      textHeight = std::max(textHeight, fm.height());
      textWidth = std::max(textWidth, fm.horizontalAdvance(it.text));
    }
    if (it.picture) {
      QPixmap pm = KitPicture(it.picture);
      pictureWidth = std::max(pictureWidth, static_cast<int>(pm.width()) + 2);
      textHeight = std::max(textHeight, static_cast<int>(pm.height()) + 2);
    }
  }
  // A list of separators alone has nothing to measure. The fallback also keeps the height above
  // zero, since rowsShown and itemAt divide by it.
  itemHeight_ = textHeight > 0 ? textHeight : kEmptyItemHeight;
  // The text gets 10 pixels of margin, then each column in use is added: a text 40 wide in a list
  // with marks gives 40 + 10 + 12 = 62, and the border makes the window 64.
  width_ = textWidth + 10;
  if (list_.hasPictures()) width_ += std::max(kPictureWidth, pictureWidth);
  if (list_.hasMarks()) width_ += kMarkWidth;
  highlight_ = list_.isEnabled(startItem) ? startItem : 0;
  resize(width_ + 2, itemHeight_ * std::max(1, list_.count()) + 2);
}

// A row that is only partly visible isn't counted.
int PopupListWindow::rowsShown() const { return std::max(1, (height() - 2) / itemHeight_); }

QRect PopupListWindow::itemRect(int n) const {
  return QRect(1, 1 + (n - first_) * itemHeight_, width() - 2, itemHeight_);
}

// The inverse of itemRect: with first_ 3 and rows 13 high, y 27 gives 3 + 26 / 13 = item 5. The
// test for y below 1 is needed because integer division rounds toward zero, which would place
// points just above the list in the first row.
int PopupListWindow::itemAt(QPoint p) const {
  if (p.x() < 1 || p.x() >= width() - 1 || p.y() < 1) return 0;
  int n = first_ + (p.y() - 1) / itemHeight_;
  if (n < first_ || n >= first_ + rowsShown() || !list_.valid(n)) return 0;
  return n;
}

// Scrolls by the least amount that brings the item into view: with 10 rows from item 1, item 15
// sets first_ to 6. Item 0, meaning no highlight, changes nothing.
void PopupListWindow::scrollToShow(int n) {
  if (!list_.valid(n)) return;
  if (n < first_) first_ = n;
  if (n >= first_ + rowsShown()) first_ = n - rowsShown() + 1;
  first_ = std::clamp(first_, 1, std::max(1, list_.count() - rowsShown() + 1));
  update();
}

int PopupListWindow::exec(const QRect& place) {
  // The size must be set first, because scrollToShow works out the visible rows from the window's
  // height.
  setGeometry(place);
  scrollToShow(highlight_);
  show();
  activateWindow();
  setFocus();
  // If the window is already hidden, hideEvent has had its chance to quit, and a loop started now
  // would have nothing to end it.
  if (isVisible()) loop_.exec();
  return result_;
}

void PopupListWindow::finish(int result) {
  // Stored before close(), which hides the window and so lets exec return this value.
  result_ = result;
  close();
}

void PopupListWindow::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // Covers every way of hiding the window, so a close that didn't go through finish still ends
  // exec, with result_ left at 0.
  loop_.quit();
}

void PopupListWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setClipRect(rect().adjusted(1, 1, -1, -1));
  QFontMetrics fm(font());
  // One row more than rowsShown is drawn, so a partly visible last row appears; the clip set above
  // keeps it off the border.
  for (int n = first_; n < first_ + rowsShown() + 1 && list_.valid(n); ++n) {
    const PopupItem& it = list_.item(n);
    QRect r = itemRect(n);
    if (it.separator) {
      p.setPen(QColor(128, 128, 128));
      p.drawLine(r.left() + 2, r.center().y(), r.right() - 2, r.center().y());
      continue;
    }
    bool lit = n == highlight_ && it.enabled;
    if (lit) p.fillRect(r, palette().color(QPalette::Highlight));
    QColor ink = !it.enabled ? CodeColor(kShadowGreyColor)
                 : lit       ? palette().color(QPalette::HighlightedText)
                             : CodeColor(kBlackColor);
    int x = r.left() + 5;
    if (list_.hasMarks()) {
      if (it.marked) {
        // A check mark.
        p.setPen(QPen(ink, 2));
        int cy = r.center().y();
        p.drawLine(x, cy, x + 3, cy + 3);
        p.drawLine(x + 3, cy + 3, x + 8, cy - 3);
      }
      // Advances for unmarked items too, so that the labels line up.
      x += kMarkWidth;
    }
    if (list_.hasPictures()) {
      if (it.picture) {
        QPixmap pm = KitPicture(it.picture);
        p.drawPixmap(x, r.top() + (r.height() - pm.height()) / 2, pm);
        x += std::max(kPictureWidth, static_cast<int>(pm.width()) + 2);
      } else {
        x += kPictureWidth;
      }
    }
    p.setPen(ink);
    p.drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               it.text);
  }
}

// Over a separator, a disabled item or the border, the highlight goes out.
void PopupListWindow::mouseMoveEvent(QMouseEvent* e) {
  int n = itemAt(e->position().toPoint());
  int lit = list_.isEnabled(n) ? n : 0;
  if (lit != highlight_) {
    highlight_ = lit;
    update();
  }
}

void PopupListWindow::mousePressEvent(QMouseEvent* e) {
  // A press outside the items chooses nothing (Qt also sends presses
  // outside a popup here).
  int n = rect().contains(e->position().toPoint()) ? itemAt(e->position().toPoint()) : 0;
  finish(list_.isEnabled(n) ? n : 0);
}

// Skips disabled items and stops at the ends without wrapping. From item 2 with a separator at 3,
// Down lands on 4; if no enabled item lies that way, the highlight stays.
void PopupListWindow::moveHighlight(int direction) {
  int n = highlight_;
  for (int step = 0; step < list_.count(); ++step) {
    n += direction;
    if (n < 1) n = 1;
    if (n > list_.count()) n = list_.count();
    if (list_.isEnabled(n)) {
      highlight_ = n;
      scrollToShow(n);
      return;
    }
    if (n == 1 || n == list_.count()) break;
  }
}

// Enter with no highlight returns 0. Space beeps and leaves the list open, while other keys,
// Escape included, close it without a choice.
void PopupListWindow::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Up: moveHighlight(-1); return;
    case Qt::Key_Down: moveHighlight(1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: finish(highlight_); return;
    case Qt::Key_Space: ui().beep(0); return;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta: return;  // a modifier alone is not a key yet
    default: finish(0); return;
  }
}

void PopupListWindow::wheelEvent(QWheelEvent* e) {
  // Each wheel event moves one row whatever its delta. The highlight keeps its item, even when
  // that scrolls out of view.
  int rows = e->angleDelta().y() > 0 ? -1 : 1;
  first_ = std::clamp(first_ + rows, 1, std::max(1, list_.count() - rowsShown() + 1));
  update();
}

int ShowPopupList(const PopupItemList& list, std::optional<QRect> anchor, int startItem) {
  if (list.count() == 0) return 0;
  QPoint at = anchor ? anchor->topLeft() : QCursor::pos();
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = QGuiApplication::primaryScreen();
  QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  PopupListWindow window(list, startItem, QApplication::activeWindow());
  // No more rows than the work area holds; the rest scroll.
  int rows = std::min(list.count(), std::max(1, area.height() / window.itemHeight()));
  // For 50 items of 13 pixels on a work area 600 high, 46 rows fit, and the window is 46 * 13 + 2
  // = 600 high.
  QSize size(window.listWidth() + 2, rows * window.itemHeight() + 2);
  QRect place = PlacePopup(at, size, area);
  // The press that opened the list must be over first, so that choosing an item takes a new press.
  WaitForMouseRelease();
  int chosen = window.exec(place);
  // Let the events of the closing click pass before the caller goes on.
  QApplication::processEvents();
  return chosen;
}

}  // namespace q
