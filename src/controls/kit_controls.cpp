/*
 * Paints the dialog controls and turns mouse and key input into command() signals. Labels, buttons
 * and pop-up fields split their template text on creation, and painting works from the stored
 * fields, so a changed field needs a repaint. In the push buttons tracking_ says that a press
 * began here and down_ how the button looks; command() follows a release inside. Other modes
 * report during the press or through a zero-delay timer, which fires once control is back in the
 * event loop. The tab strip is filled from a description string and also reports through such a
 * timer.
 */
#include "controls/kit_controls.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "foundation/string_table.h"
#include "textctl/styled_paint.h"

namespace q {
namespace {

QFont BoldIf(QFont f, bool bold) {
  f.setBold(bold);
  return f;
}

int TextFlags(const LabelOptions& o) {
  int flags = static_cast<int>(LabelAlignment(o));
  // Without X an '&' marks the next letter as the shortcut.
  flags |= o.noPrefix ? 0 : Qt::TextShowMnemonic;
  return flags;
}

// The raised edge of a push button, or the sunken one while pressed.
void DrawButtonEdge(QPainter& p, const QRect& r, bool down, const QPalette& pal) {
  QRect e = r.adjusted(0, 0, -1, -1);
  QColor outerLight = down ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
  QColor outerDark = down ? pal.color(QPalette::Light) : Qt::black;
  p.setPen(outerLight);
  p.drawLine(e.topLeft(), e.topRight());
  p.drawLine(e.topLeft(), e.bottomLeft());
  p.setPen(outerDark);
  p.drawLine(e.bottomLeft(), e.bottomRight());
  p.drawLine(e.topRight(), e.bottomRight());
  // Only the raised edge has this second line, one pixel further in along the bottom and right.
  if (!down) {
    e.adjust(1, 1, -1, -1);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(e.bottomLeft(), e.bottomRight());
    p.drawLine(e.topRight(), e.bottomRight());
  }
}

}  // namespace

// ---- KitLabel

KitLabel::KitLabel(const QString& templateText, QWidget* parent) : QWidget(parent) {
  setTemplateText(templateText);
}

void KitLabel::setTemplateText(const QString& templateText) {
  TemplateText t = SplitTemplate(templateText);
  text_ = t.text;
  // The options are parsed afresh, so a letter missing from the new text switches its option off.
  options_ = ParseLabelOptions(t.options);
  update();
}

QSize KitLabel::sizeHint() const {
  // Measures with the same bold setting that paintEvent draws with; the plain font would give bold
  // text too little room.
  QFontMetrics fm(BoldIf(font(), options_.bold));
  return {fm.horizontalAdvance(text_) + 2, fm.height() + 2};
}

void KitLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setFont(BoldIf(font(), options_.bold));
  p.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p.drawText(rect(), TextFlags(options_), text_);
}

// ---- BitmapButton

BitmapButton::BitmapButton(const QString& templateText, QWidget* parent, PressMode mode)
    : QWidget(parent), mode_(mode) {
  picture_ = SplitTemplate(templateText).number();
  // The picture is fetched once, so one registered under this number later does not reach this
  // button. A template without a number asks for picture 0. A strip of 48 x 16 makes a 16 x 16
  // button, and the lower limit of 1 keeps an empty picture from giving a size of zero.
  pixmap_ = KitPicture(picture_);
  // Three pictures side by side; the button shows one.
  setFixedSize(std::max(1, static_cast<int>(pixmap_.width() / 3)), std::max(1, pixmap_.height()));
}

void BitmapButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(192, 192, 192));
  int third = pixmap_.width() / 3;
  // Disabled takes precedence over pressed. In a strip 48 wide the source starts at 0, 16 or 32.
  int which = !isEnabled() ? 2 : (down_ ? 1 : 0);
  p.drawPixmap(0, 0, pixmap_, which * third, 0, third, pixmap_.height());
}

void BitmapButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  switch (mode_) {
    case PressMode::Press:
      down_ = true;
      // Paints at once: update() would wait for the event loop, and the handler below runs before
      // control returns there.
      repaint();
      // The dialog's handler runs now, with the mouse still down.
      emit command(0);
      // Runs after the handler has returned, so a directly connected handler must not delete the
      // button.
      down_ = false;
      update();
      break;
    // With the button as the timer's context, the call is dropped if the button is destroyed
    // first. down_ stays false, so this mode shows no pressed picture.
    case PressMode::Post: QTimer::singleShot(0, this, [this] { emit command(0); }); break;
    case PressMode::Push:
      tracking_ = true;
      down_ = true;
      update();
      break;
  }
}

void BitmapButton::mouseMoveEvent(QMouseEvent* e) {
  // Only Push sets tracking_, so the other modes ignore moves and releases.
  if (!tracking_) return;
  bool inside = rect().contains(e->position().toPoint());
  // Repaints only when the pointer crosses the edge, not on each move.
  if (inside != down_) {
    down_ = inside;
    update();
  }
}

void BitmapButton::mouseReleaseEvent(QMouseEvent* e) {
  if (!tracking_) return;
  tracking_ = false;
  bool inside = rect().contains(e->position().toPoint());
  down_ = false;
  update();
  // Comes last, so that the button is already up and no longer tracking if the handler opens a
  // dialog of its own.
  if (inside) emit command(0);
}

void BitmapButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(e);
}

// ---- PictureTextButton

PictureTextButton::PictureTextButton(const QString& templateText, QWidget* parent, bool postOnPress)
    : QWidget(parent), post_(postOnPress) {
  TemplateText t = SplitTemplate(templateText);
  text_ = t.text;
  // Only the number is kept. The picture is looked up at each paint, so a replacement shows at the
  // next one, unlike in BitmapButton.
  picture_ = t.number();
  setFocusPolicy(Qt::StrongFocus);
}

QSize PictureTextButton::sizeHint() const {
  QFontMetrics fm(font());
  QPixmap pm = KitPicture(picture_);
  int pw = pm.width() / 3;
  // Text 60 wide with a strip 48 wide gives 60 + 16 + 20 = 96. Painting uses 14 of the 20 pixels:
  // 6 on the left, 4 between picture and text and 4 on the right.
  return {fm.horizontalAdvance(text_) + pw + 20, std::max(fm.height(), pm.height()) + 10};
}

void PictureTextButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  DrawButtonEdge(p, rect(), down_, palette());
  QPixmap pm = KitPicture(picture_);
  int third = pm.width() / 3;
  int shift = down_ ? 1 : 0;
  // The pressed look comes from shifting the normal picture, so the strip's middle picture is not
  // used here.
  int which = isEnabled() ? 0 : 2;
  int x = 6 + shift;
  p.drawPixmap(x, (height() - pm.height()) / 2 + shift, pm, which * third, 0, third, pm.height());
  // x already holds the shift, so text and picture move together: with a picture 16 wide the text
  // starts at 26, or at 27 when pressed.
  QRect textArea = rect().adjusted(x + third + 4, shift, -4, shift);
  p.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text_);
  if (hasFocus()) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(rect().adjusted(3, 3, -4, -4));
  }
}

void PictureTextButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  down_ = true;
  tracking_ = true;
  update();
  if (post_) {
    // Ends the tracking so that the mouse release does not send a second command. The button looks
    // pressed until the timer fires.
    tracking_ = false;
    QTimer::singleShot(0, this, [this] {
      down_ = false;
      update();
      emit command(0);
    });
  }
}

void PictureTextButton::mouseMoveEvent(QMouseEvent* e) {
  if (!tracking_) return;
  bool inside = rect().contains(e->position().toPoint());
  if (inside != down_) {
    down_ = inside;
    update();
  }
}

void PictureTextButton::mouseReleaseEvent(QMouseEvent* e) {
  if (!tracking_) return;
  tracking_ = false;
  down_ = false;
  update();
  if (rect().contains(e->position().toPoint())) emit command(0);
}

void PictureTextButton::keyPressEvent(QKeyEvent* e) {
  // Auto-repeat is filtered out here and on release, so holding the space bar gives one command,
  // sent when the key comes up.
  if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    down_ = true;
    update();
    return;
  }
  if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) {
    emit pageKey(e->key());
    return;
  }
  // QWidget ignores the keys left over, so that they travel on to the parent, as a dialog needs
  // for Enter and Escape.
  QWidget::keyPressEvent(e);
}

void PictureTextButton::keyReleaseEvent(QKeyEvent* e) {
  // Testing down_ drops a release whose press went elsewhere, as when focus arrives with the space
  // bar already held.
  if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && down_) {
    down_ = false;
    update();
    emit command(0);
    return;
  }
  QWidget::keyReleaseEvent(e);
}

// ---- PopupField

PopupField::PopupField(const QString& templateText, QWidget* parent) : QWidget(parent) {
  TemplateText t = SplitTemplate(templateText);
  text_ = t.text;
  options_ = ParseLabelOptions(t.options);
  setFocusPolicy(Qt::StrongFocus);
}

int PopupField::widthFor(const QString& text) const {
  QFontMetrics fm(BoldIf(font(), options_.bold));
  // Text, a margin each side, the triangle and the shadow.
  int w = fm.horizontalAdvance(text) + 8 + 14 + 2;
  const QScreen* s = screen();
  int dpi = s ? static_cast<int>(s->logicalDotsPerInch()) : 96;
  // Scales the whole width, text included, from 97 dpi up: 100 pixels become 150 at 144 dpi. At 96
  // dpi or less, or without a screen, the width stays as it is.
  if (dpi >= 97) w = w * dpi / 96;
  return w;
}

void PopupField::setText(const QString& text) {
  // The swatch is not cleared: while a valid colour is set, the new text changes the width but is
  // not drawn.
  text_ = text;
  resize(widthFor(text), height());
  // Tells a surrounding layout that sizeHint() has changed with the text.
  updateGeometry();
  update();
}

void PopupField::setSwatch(const QColor& colour) {
  swatch_ = colour;
  update();
}

QSize PopupField::sizeHint() const {
  QFontMetrics fm(BoldIf(font(), options_.bold));
  return {widthFor(text_), fm.height() + 6};
}

void PopupField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  // Leaves two pixels at the right and bottom for the shadow: in a field 100 wide the box covers 0
  // to 97 and the shadow 98 and 99.
  QRect box = rect().adjusted(0, 0, -2, -2);
  p.fillRect(box, Qt::white);
  // The grey shadow along the right and bottom edges.
  p.fillRect(QRect(box.right() + 1, 2, 2, height() - 2), QColor(128, 128, 128));
  p.fillRect(QRect(2, box.bottom() + 1, width() - 2, 2), QColor(128, 128, 128));
  p.setPen(Qt::black);
  // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
  // hence the shrinking.
  p.drawRect(box.adjusted(0, 0, -1, -1));
  // The triangle at the right end.
  int cx = box.right() - 8, cy = box.center().y();
  p.setBrush(isEnabled() ? Qt::black : QColor(128, 128, 128));
  p.setPen(Qt::NoPen);
  p.drawPolygon(QPolygon({QPoint(cx - 4, cy - 2), QPoint(cx + 4, cy - 2), QPoint(cx, cy + 2)}));
  p.setFont(BoldIf(font(), options_.bold));
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  // The 16 pixels on the right keep text and swatch clear of the triangle, which reaches 12 pixels
  // in from the box's right edge.
  QRect textArea = box.adjusted(4, 0, -16, 0);
  if (swatch_.isValid()) {
    p.setPen(Qt::black);
    p.setBrush(swatch_);
    p.drawRect(textArea.adjusted(0, 3, 0, -4));
  } else {
    p.drawText(textArea, TextFlags(options_), text_);
  }
  if (hasFocus()) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // The brush still holds the triangle's or the swatch's colour, and without this the focus
    // rectangle would be filled with it.
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(2, 2, -3, -3));
  }
}

void PopupField::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  emit command(0);
}

// ---- Decoration

Decoration::Decoration(int style, QWidget* parent) : QWidget(parent), style_(style) {
  setEnabled(false);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Goes below the siblings that exist now; those created later are stacked above it anyway.
  lower();
}

void Decoration::setDecorationStyle(int style) {
  style_ = style;
  update();
}

void Decoration::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Window));
  const int r = width() - 1, b = height() - 1;
  // The widget is disabled, so the palette would give its greyed colours unless the Active group
  // is named.
  const QColor shadow = pal.color(QPalette::Active, QPalette::Dark);
  const QColor light = pal.color(QPalette::Active, QPalette::Light);
  // Despite their names these draw a full-height line at any x and a full-width line at any y, so
  // they serve the right and bottom edges too.
  auto left = [&](const QColor& c, int x) { p.setPen(c), p.drawLine(x, 0, x, b); };
  auto top = [&](const QColor& c, int y) { p.setPen(c), p.drawLine(0, y, r, y); };
  if (style_ & 16) {
    // A deeper edge: black outside, then light on the left and top and dark
    // on the right and bottom.
    if (style_ & 1) left(Qt::black, 0), left(light, 1);
    if (style_ & 2) top(Qt::black, 0), top(light, 1);
    if (style_ & 4) left(Qt::black, r), left(shadow, r - 1);
    if (style_ & 8) top(Qt::black, b), top(shadow, b - 1);
    return;
  }
  // Each etched edge is a dark line with a light one beside it. Style 5 is 1 + 4, left and right:
  // in a widget 50 wide, lines at 0 and 1 and at 48 and 49.
  if (style_ & 1) left(shadow, 0), left(light, 1);
  if (style_ & 2) top(shadow, 0), top(light, 1);
  if (style_ & 4) left(shadow, r - 1), left(light, r);
  if (style_ & 8) top(shadow, b - 1), top(light, b);
}

// ---- TabStrip

TabStrip::TabStrip(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

bool TabStrip::setUp(const QString& description, int selectedId) {
  QStringList parts = description.split(QChar('|'));
  QStringList geometry = parts.value(0).split(QChar(','));
  if (geometry.size() != 3) return false;
  bool ok1 = false, ok2 = false, ok3 = false;
  int left = geometry[0].trimmed().toInt(&ok1);
  int width = geometry[1].trimmed().toInt(&ok2);
  int gap = geometry[2].trimmed().toInt(&ok3);
  if (!ok1 || !ok2 || !ok3 || width <= 0) return false;
  // Tabs are gathered in a local list and the members are set only once the whole text has passed,
  // so a false result leaves the strip as it was. Entries after the eighth are neither read nor
  // checked.
  std::vector<Tab> tabs;
  for (qsizetype i = 1; i < parts.size() && tabs.size() < kMaxTabs; ++i) {
    // The label is the rest: it may hold commas of its own.
    QStringList f = parts[i].split(QChar(','));
    if (f.size() < 3) return false;
    Tab t;
    // An id or picture that is not a number becomes 0 and does not reject the text.
    t.id = f[0].trimmed().toInt();
    t.picture = f[1].trimmed().toInt();
    // Puts the label's own commas back: "7,0,Size, colour" gives "Size, colour". Labels are cut to
    // 74 characters.
    t.label = f.mid(2).join(QChar(',')).left(74);
    tabs.push_back(t);
  }
  left_ = left;
  width_ = width;
  gap_ = gap;
  tabs_ = std::move(tabs);
  count_ = static_cast<int>(tabs_.size());
  // Selects the first tab beforehand, so an unknown selectedId leaves that one chosen. count_ must
  // be set by now, since setTabId searches only that many tabs.
  current_ = count_ > 0 ? 0 : -1;
  setTabId(selectedId);
  update();
  return true;
}

void TabStrip::setTabCount(int count) {
  // Tabs past the count are hidden, not removed, so a later call can show them again.
  count_ = std::clamp(count, 0, static_cast<int>(tabs_.size()));
  // Moves the selection to the last tab still shown, or to -1 when none is left; no command is
  // sent.
  if (current_ >= count_) current_ = count_ - 1;
  update();
}

void TabStrip::setTabLabel(int index, const QString& label) {
  // Checked against all stored tabs, so a hidden one can be relabelled as well.
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
  tabs_[static_cast<size_t>(index)].label = label.left(74);
  update();
}

QRect TabStrip::tabRect(int index) const {
  // With left 4, width 60 and gap 2, tab 2 starts at 4 + 2 * 62 = 128.
  return QRect(left_ + index * (width_ + gap_), 0, width_, height());
}

int TabStrip::tabId() const { return current_ >= 0 ? tabs_[static_cast<size_t>(current_)].id : -1; }

void TabStrip::setTabId(int id) {
  // An id that no shown tab has leaves the selection alone; if several share it, the last one
  // wins. Unlike choose(), this sends no command.
  for (int i = 0; i < count_; ++i)
    if (tabs_[static_cast<size_t>(i)].id == id) current_ = i;
  update();
}

QSize TabStrip::sizeHint() const {
  QFontMetrics fm(font());
  return {left_ + count_ * (width_ + gap_), fm.height() + 10};
}

void TabStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Window));
  const int b = height() - 1;
  // The base line the unselected tabs stand on.
  p.setPen(pal.color(QPalette::Light));
  p.drawLine(0, b, width() - 1, b);
  for (int i = 0; i < count_; ++i) {
    const Tab& t = tabs_[static_cast<size_t>(i)];
    bool selected = i == current_;
    QRect r = tabRect(i);
    // Unselected tabs start two pixels lower, so the selected one stands out.
    if (!selected) r.adjust(0, 2, 0, 0);
    int x0 = r.left(), x1 = r.right(), y0 = r.top();
    if (selected) {
      // The selected tab opens into the page below it.
      p.fillRect(QRect(x0, y0, r.width(), height()), pal.color(QPalette::Window));
    }
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(x0, b, x0, y0 + 2);
    p.drawLine(x0, y0 + 2, x0 + 2, y0);
    p.drawLine(x0 + 2, y0, x1 - 2, y0);
    p.setPen(Qt::black);
    p.drawLine(x1 - 1, y0 + 1, x1, y0 + 2);
    p.drawLine(x1, y0 + 2, x1, b);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(x1 - 1, y0 + 2, x1 - 1, b);
    QRect textArea = r.adjusted(4, 0, -4, 0);
    if (t.picture) {
      QPixmap pm = KitPicture(t.picture);
      int third = pm.width() / 3;
      // Takes the first third of the strip, the normal picture, whether or not the tab is
      // selected.
      p.drawPixmap(textArea.left(), (r.top() + r.bottom() - pm.height()) / 2, pm, 0, 0, third,
                   pm.height());
      textArea.setLeft(textArea.left() + third + 2);
    }
    QFont f = font();
    f.setBold(selected);
    p.setFont(f);
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(textArea, Qt::AlignCenter | Qt::TextShowMnemonic, t.label);
    if (selected && hasFocus()) {
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      p.drawRect(r.adjusted(3, 3, -4, -3));
    }
  }
}

void TabStrip::choose(int index) {
  // Choosing the current tab again sends nothing. The range test also stops the arrow keys at both
  // ends: Left on tab 0 asks for -1 and has no effect.
  if (index < 0 || index >= count_ || index == current_) return;
  current_ = index;
  update();
  // The index is captured, so two quick changes each report their own tab even if current_ has
  // moved on by then.
  QTimer::singleShot(0, this, [this, index] { emit command(index); });
}

void TabStrip::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  for (int i = 0; i < count_; ++i)
    if (tabRect(i).contains(e->position().toPoint())) choose(i);
}

void TabStrip::keyPressEvent(QKeyEvent* e) {
  // An arrow key is used up even at the first or last tab and does not go on to the parent.
  if (e->key() == Qt::Key_Left)
    choose(current_ - 1);
  else if (e->key() == Qt::Key_Right)
    choose(current_ + 1);
  else
    QWidget::keyPressEvent(e);
}

// This and the functions below accept a null strip: the setters then do nothing and this one
// returns false. A stringId of 3 reads entry 1403.
bool SetUpTabs(TabStrip* strip, int stringId, int selectedTabId) {
  if (!strip) return false;
  return strip->setUp(QStringFromAnsi(StringEntry(1400 + stringId)), selectedTabId);
}
void SetTabCount(TabStrip* strip, int count) {
  if (strip) strip->setTabCount(count);
}
void SetTabLabel(TabStrip* strip, int index, const QString& label) {
  if (strip) strip->setTabLabel(index, label);
}
// -1 means either a null strip or a strip with no tab selected.
int GetTabId(const TabStrip* strip) { return strip ? strip->tabId() : -1; }
void SetTabId(TabStrip* strip, int id) {
  if (strip) strip->setTabId(id);
}

}  // namespace q
