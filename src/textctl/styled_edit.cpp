/*
 * Keeps styled text as one byte string with format codes mixed in, and edits it through caret
 * positions that count characters, not bytes. Typing, pasting, cutting and deleting end in
 * replaceSelection, which checks the limits, saves the undo step, stores the new text and calls
 * relayout. relayout rebuilds lines_, on which the conversions between positions, pixels and lines
 * depend, so it must follow each change of text_ or of the width. Keys and mouse move anchor_ and
 * caret_, whose span is the selection, and paintEvent draws from that state without changing it.
 */
#include "textctl/styled_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "foundation/ports.h"
#include "textctl/styled_paint.h"

namespace q {

const char* const kStyledTextMime = "application/x-quorrel-styled-text";

namespace {

constexpr int kFrameInset = 3;
constexpr int kMultiClickMs = 200;
constexpr char kRaisedUnit = '\x01';  // stands for an «s» code among the characters
// Style codes take bytes but no characters: the text may use up to 16 bytes
// a character and this much more before an edit is refused.
constexpr size_t kStyleCodeAllowance = 4096;

bool IsWordBreak(char c) {
  return c == ' ' || c == '\r' || c == '\n' || c == ',' || c == '.' || c == '!' || c == '?' ||
         c == kRaisedUnit;
}

// One character per caret position.
std::string UnitChars(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (IsCodeAt(text, i)) {
      StyledCode c = ReadCode(text, i);
      // An «s» code fills a caret position, so it gets a marker byte, while other codes are
      // skipped. That keeps index n of the result equal to caret position n, which typeCharacter
      // and selectUnit rely on.
      if (c.letter == 's') out += kRaisedUnit;
      i = c.end;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The program has no conversion table of its own for typed characters yet;
// every character stands for itself.
char ConvertTyped(char c) { return c; }

}  // namespace

StyledEdit::StyledEdit(const QString& templateText, QWidget* parent, bool border)
    : QWidget(parent), frame_(!border) {
  // The options come first, since singleLine() decides whether a scroll bar is made and the
  // closing relayout depends on both.
  options_ = ParseEditOptions(AnsiFromQString(templateText));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setCursor(Qt::IBeamCursor);
  if (!options_.singleLine()) {
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    scrollBar_->setCursor(Qt::ArrowCursor);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int v) {
      firstLine_ = v;
      update();
    });
  }
  int flash = QApplication::cursorFlashTime();
  // The flash time covers a full on-and-off cycle, so the caret toggles at half of it: 1060 gives
  // 530 ms. Zero or less falls back to 500 ms.
  blink_.setInterval(flash > 0 ? flash / 2 : 500);
  connect(&blink_, &QTimer::timeout, this, [this] {
    caretShown_ = !caretShown_;
    update();
  });
  text_ = options_.text;
  relayout();
}

std::string StyledEdit::styledText() const { return RemoveRedundantCodes(text_, RunStyle{}); }

void StyledEdit::setStyledText(std::string_view text) {
  text_ = std::string(text);
  anchor_ = caret_ = 0;
  // Dropping the saved state keeps undo from bringing back text that belonged to the previous
  // contents.
  saved_ = {};
  firstLine_ = 0;
  relayout();
}

QString StyledEdit::text() const { return QStringFromAnsi(PlainText(text_)); }

void StyledEdit::setText(const QString& text) { setStyledText(AnsiFromQString(text)); }

void StyledEdit::setSelection(int start, int end) {
  int len = StyledLength(text_);
  // Negative positions and positions past the end both become the end: with 10 characters, (0, -1)
  // and (0, 99) each select everything.
  auto fix = [len](int v) { return v < 0 || v > len ? len : v; };
  anchor_ = fix(start);
  caret_ = fix(end);
  ensureCaretVisible();
  update();
}

QRect StyledEdit::textRect() const {
  QRect r = rect();
  if (frame_) r.adjust(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
  if (scrollBar_) r.setRight(scrollBar_->x() - 2);
  return r;
}

int StyledEdit::lineHeight() const {
  // Measured with the default run style, so all rows have the same height whatever sizes the runs
  // use. The minimum of 1 keeps the divisions by it defined.
  return std::max(1, QFontMetrics(RunFont(RunStyle{}, font())).lineSpacing());
}

int StyledEdit::linesPerPage() const { return std::max(1, textRect().height() / lineHeight()); }

// Takes the text as an argument and leaves lines_ alone, because replaceSelection also runs it on
// text that is not stored yet, to count its lines.
std::vector<StyledLine> StyledEdit::layoutOf(std::string_view text) const {
  int w = std::max(1, textRect().width());
  // A single line never wraps.
  if (options_.singleLine()) w = 1 << 28;
  return BreakStyledLines(text, w, RunStyle{}, QtMeasure(font()));
}

void StyledEdit::relayout() {
  lines_ = layoutOf(text_);
  if (scrollBar_) {
    // The range ends where the last full page begins: 12 lines with 5 to a page give 0 to 7. A new
    // range can move the bar's value, which then sets firstLine_ through the connected lambda.
    int max = std::max(0, lineCount() - linesPerPage());
    scrollBar_->setRange(0, max);
    scrollBar_->setPageStep(linesPerPage());
    scrollBar_->setVisible(true);
  }
  firstLine_ = std::clamp(firstLine_, 0, std::max(0, lineCount() - 1));
  update();
}

// Walks the bytes of one line, starting in the line's own style, and gives each caret position its
// left and right pixel. Codes change the style without taking a position, apart from «s», whose
// raised text is measured as one unit. A line number outside the layout gives an empty list.
std::vector<StyledEdit::Unit> StyledEdit::unitsOf(int line) const {
  std::vector<Unit> units;
  if (line < 0 || line >= lineCount()) return units;
  const StyledLine& l = lines_[static_cast<size_t>(line)];
  MeasureRun measure = QtMeasure(font());
  RunStyle style = l.style;
  int x = textRect().left();
  int pos = l.posStart;
  std::string_view t = text_;
  size_t i = l.byteStart;
  while (i < l.byteEnd) {
    if (IsCodeAt(t, i)) {
      StyledCode c = ReadCode(t, i);
      if (c.letter == 's') {
        int w = measure(RaisedText(c), RaisedStyle(style));
        units.push_back({pos++, x, x + w});
        x += w;
      }
      ApplyCode(style, c);
      i = c.end;
      continue;
    }
    // Line breaks take a position but no width, so the caret can stand before one.
    int w = (t[i] == '\r' || t[i] == '\n') ? 0 : measure(t.substr(i, 1), style);
    units.push_back({pos++, x, x + w});
    x += w;
    ++i;
  }
  return units;
}

int StyledEdit::lineOfPos(int pos) const {
  int line = 0;
  for (int k = 1; k < lineCount(); ++k)
    if (lines_[static_cast<size_t>(k)].posStart <= pos) line = k;
  return line;
}

int StyledEdit::xOfPos(int pos) const {
  std::vector<Unit> units = unitsOf(lineOfPos(pos));
  for (const Unit& u : units)
    if (u.pos == pos) return u.x0;
  // At the end of the text no unit has this position: the caret then goes to the right of the last
  // unit, or to the left edge on an empty line.
  return units.empty() ? textRect().left() : units.back().x1;
}

int StyledEdit::posAt(QPoint p) const {
  QRect r = textRect();
  int line = firstLine_ + (p.y() - r.top()) / lineHeight();
  // Integer division rounds toward zero, so a point 5 pixels above the text would still give the
  // first shown row. This test yields the line before it instead.
  if (p.y() < r.top()) line = firstLine_ - 1;
  line = std::clamp(line, 0, lineCount() - 1);
  // The middle of a unit decides between the positions before and after it. For a unit from 10 to
  // 17 the border is 14: x 13 gives its own position, x 14 moves on to the next unit.
  for (const Unit& u : unitsOf(line))
    if (p.x() < (u.x0 + u.x1 + 1) / 2) return u.pos;
  // To the right of a line that has a successor, the result is the line's last position, before
  // the unit that ends it. One more would already show on the line below.
  if (line + 1 < lineCount()) return lines_[static_cast<size_t>(line + 1)].posStart - 1;
  return StyledLength(text_);
}

void StyledEdit::scrollTo(int first) {
  first = std::clamp(first, 0, std::max(0, lineCount() - linesPerPage()));
  if (scrollBar_)
    scrollBar_->setValue(first);
  else
    firstLine_ = first;
  // The scroll bar signals only when its value changes, so firstLine_ is also set directly.
  firstLine_ = first;
  update();
}

void StyledEdit::ensureCaretVisible() {
  int line = lineOfPos(caret_);
  if (line < firstLine_)
    scrollTo(line);
  else if (line >= firstLine_ + linesPerPage())
    scrollTo(line - linesPerPage() + 1);
}

// Clamps the position, so callers may pass caret_ - 1 at the start or caret_ + 1 at the end.
// Without extend the anchor follows the caret and the selection collapses.
void StyledEdit::moveCaret(int pos, bool extend) {
  caret_ = std::clamp(pos, 0, StyledLength(text_));
  if (!extend) anchor_ = caret_;
  caretShown_ = true;
  ensureCaretVisible();
  update();
}

// Must run before text_ changes. There is one slot, so each call overwrites the step before it.
void StyledEdit::saveUndo() {
  saved_.text = text_;
  saved_.anchor = anchor_;
  saved_.caret = caret_;
  saved_.valid = true;
}

void StyledEdit::undo() {
  if (!saved_.valid) return;
  // Swapping leaves the current state in the slot, so a second undo brings the edit back.
  std::swap(saved_.text, text_);
  std::swap(saved_.anchor, anchor_);
  std::swap(saved_.caret, caret_);
  relayout();
  ensureCaretVisible();
  emit changed();
}

// Builds the new text beside the old one and stores it once it has passed the limits, so a refused
// edit leaves the text, the selection and the undo step as they were.
bool StyledEdit::replaceSelection(std::string_view bytes) {
  const int from = selectionStart();
  const int to = selectionEnd();
  const size_t a = ByteOfPosition(text_, from);
  // The maximum keeps b - a from wrapping around, since both are unsigned.
  const size_t b = to > from ? std::max(a, ByteOfPosition(text_, to)) : a;
  // Inserted codes must not leak into the text after them, and the style
  // codes inside the replaced range still govern what follows it.
  RunStyle here = StyleAtByte(text_, a, RunStyle{});
  RunStyle after = StyleAtByte(bytes, bytes.size(), here);
  std::string next = text_.substr(0, a);
  next.append(bytes);
  next += TransitionCodes(after, here);
  next += StyleCodesIn(std::string_view(text_).substr(a, b - a));
  next.append(text_.substr(b));
  // Codes count no characters, so the bytes get a bound of their own.
  const size_t byteLimit =
      16 * static_cast<size_t>(std::max(options_.maxLength, 0)) + kStyleCodeAllowance;
  // With a maximum of 300 characters the byte limit is 16 * 300 + 4096 = 8896. The trial layout
  // stands last, so it runs only when the cheaper tests pass and a line limit is set.
  if (StyledLength(next) > options_.maxLength || next.size() > byteLimit ||
      (options_.hasLineLimit && options_.maxLines > 0 &&
       static_cast<int>(layoutOf(next).size()) > options_.maxLines)) {
    ui().beep(0);
    return false;
  }
  saveUndo();
  text_ = std::move(next);
  // The caret lands behind the inserted characters with nothing selected: replacing positions 3 to
  // 7 with "abc" leaves it at 6.
  caret_ = anchor_ = from + StyledLength(bytes);
  relayout();
  ensureCaretVisible();
  emit changed();
  return true;
}

void StyledEdit::copy() const {
  if (selectionStart() == selectionEnd()) return;
  size_t a = ByteOfPosition(text_, selectionStart());
  size_t b = std::max(a, ByteOfPosition(text_, selectionEnd()));
  std::string_view range = std::string_view(text_).substr(a, b - a);
  QString plain = QStringFromAnsi(PlainText(range));
  // The edit breaks lines with a carriage return. The clipboard gets line feeds, which paste turns
  // back.
  plain.replace(QChar('\r'), QChar('\n'));
  auto* mime = new QMimeData;
  mime->setText(plain);
  if (options_.styles) {
    // The styled copy starts from the style in force where it was taken.
    std::string styled = TransitionCodes(RunStyle{}, StyleAtByte(text_, a, RunStyle{}));
    styled.append(range);
    mime->setData(kStyledTextMime,
                  QByteArray(styled.data(), static_cast<qsizetype>(styled.size())));
  }
  // The clipboard takes ownership of the data object, so it is not deleted here.
  QApplication::clipboard()->setMimeData(mime);
}

void StyledEdit::cut() {
  if (selectionStart() == selectionEnd()) return;
  copy();
  replaceSelection({});
}

void StyledEdit::paste() {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  if (!mime) return;
  std::string bytes;
  // The styled form is preferred, but only where this edit allows styles. Otherwise the plain form
  // is taken and PlainText strips codes from it.
  if (options_.styles && mime->hasFormat(kStyledTextMime)) {
    QByteArray data = mime->data(kStyledTextMime);
    bytes.assign(data.constData(), static_cast<size_t>(data.size()));
  } else if (mime->hasText()) {
    QString t = mime->text();
    // The pair must be replaced before the lone line feed, or one "\r\n" would become two line
    // breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(QChar('\n'), QChar('\r'));
    bytes = PlainText(AnsiFromQString(t));
  } else {
    return;
  }
  if (options_.singleLine()) {
    // A single line takes the first line that has content: "\r\rAnna\rBorn" is pasted as "Anna".
    size_t first = bytes.find_first_not_of("\r\n");
    bytes = first == std::string::npos ? std::string() : bytes.substr(first);
    size_t cr = bytes.find('\r');
    if (cr != std::string::npos) bytes.resize(cr);
  }
  replaceSelection(bytes);
}

void StyledEdit::applyStyle(StyleChange change) {
  if (!options_.styles || selectionStart() == selectionEnd()) return;
  saveUndo();
  // Style codes fill no caret positions, so anchor_ and caret_ still mark the same characters
  // afterwards and the selection stays.
  text_ = ApplyStyleChange(text_, selectionStart(), selectionEnd(), change, RunStyle{});
  relayout();
  emit changed();
}

void StyledEdit::typeCharacter(char c) {
  if (options_.digitsOnly() && (c < '0' || c > '9')) {
    ui().beep(0);
    return;
  }
  if (options_.conversion == 4 && static_cast<unsigned char>(c) >= 'A') c = ConvertTyped(c);
  if (options_.typographicQuotes) {
    int from = selectionStart();
    std::string units = UnitChars(text_);
    // The choice of quote depends on what stands before the insertion point: whether it is the
    // start of the text and, if not, the character just before the selection.
    c = TypographicQuote(c, from == 0, from > 0 ? units[static_cast<size_t>(from - 1)] : 0);
  }
  replaceSelection(std::string(1, c));
}

// Level 2 selects a word, level 3 a line with the break that ends it, level 4 the whole text; a
// single line goes to the whole text at level 3. For a word both ends move outward to the nearest
// break character: in "Anna, born" position 2 gives 0 to 4. Between two break characters the
// selection is empty.
void StyledEdit::selectUnit(int pos, int level) {
  std::string units = UnitChars(text_);
  int len = static_cast<int>(units.size());
  if (level >= 4 || (level == 3 && options_.singleLine())) {
    anchor_ = 0;
    caret_ = len;
  } else if (level == 3) {
    int line = lineOfPos(pos);
    anchor_ = lines_[static_cast<size_t>(line)].posStart;
    caret_ = line + 1 < lineCount() ? lines_[static_cast<size_t>(line + 1)].posStart : len;
  } else {
    int a = std::clamp(pos, 0, len);
    int b = a;
    while (a > 0 && !IsWordBreak(units[static_cast<size_t>(a - 1)])) --a;
    while (b < len && !IsWordBreak(units[static_cast<size_t>(b)])) ++b;
    anchor_ = a;
    caret_ = b;
  }
  update();
}

void StyledEdit::keyPressEvent(QKeyEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool control = e->modifiers() & Qt::ControlModifier;
  const int len = StyledLength(text_);
  // Combinations not listed here fall through to the second switch, so Control with Home or End
  // acts like the plain key.
  if (control) {
    switch (e->key()) {
      case Qt::Key_A: setSelection(0, -1); return;
      case Qt::Key_C: copy(); return;
      case Qt::Key_X: cut(); return;
      case Qt::Key_V: paste(); return;
      case Qt::Key_Z: undo(); return;
      case Qt::Key_B: applyStyle(StyleChange::Bold); return;
      case Qt::Key_I: applyStyle(StyleChange::Italic); return;
      case Qt::Key_U: applyStyle(StyleChange::Underline); return;
      case Qt::Key_T: applyStyle(StyleChange::Plain); return;
      default: break;
    }
  }
  switch (e->key()) {
    case Qt::Key_Backspace:
      // With nothing selected, the character before the caret is selected first, so that one
      // removal path serves both cases. Delete does the same forwards.
      if (anchor_ == caret_ && caret_ > 0) anchor_ = caret_ - 1;
      replaceSelection({});
      return;
    case Qt::Key_Delete:
      if (anchor_ == caret_ && caret_ < len) caret_ += 1;
      replaceSelection({});
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Leaving the switch reaches ignore() at the end, which passes the key on to the parent
      // widget.
      if (options_.singleLine()) break;  // the dialog's default button
      replaceSelection("\r");
      return;
    case Qt::Key_Escape: break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (!scrollBar_) break;
      // The page keys move the view and leave the caret where it is.
      scrollTo(firstLine_ + (e->key() == Qt::Key_PageUp ? -1 : 1) * linesPerPage());
      return;
    case Qt::Key_Home: moveCaret(0, shift); return;
    case Qt::Key_End: moveCaret(len, shift); return;
    case Qt::Key_Left: moveCaret(caret_ - 1, shift); return;
    case Qt::Key_Right: moveCaret(caret_ + 1, shift); return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      int line = lineOfPos(caret_) + (e->key() == Qt::Key_Up ? -1 : 1);
      if (line < 0 || line >= lineCount()) {
        moveCaret(line < 0 ? 0 : len, shift);
        return;
      }
      QRect r = textRect();
      // Aims at the middle of the target row at the caret's current x, so posAt picks the nearest
      // position there.
      int y = r.top() + (line - firstLine_) * lineHeight() + lineHeight() / 2;
      moveCaret(posAt({xOfPos(caret_), y}), shift);
      return;
    }
    default: {
      QString typed = e->text();
      if (typed.isEmpty()) break;
      // Alt with a digit is a dialog shortcut, never text.
      if ((e->modifiers() & Qt::AltModifier) && typed.size() == 1 && typed[0] >= QChar('1') &&
          typed[0] <= QChar('9'))
        return;
      bool used = false;
      for (char c : AnsiFromQString(typed)) {
        // Control characters are not inserted. When nothing else was typed, the event is passed
        // on.
        if (static_cast<unsigned char>(c) < 32) continue;
        typeCharacter(c);
        used = true;
      }
      if (used) return;
      break;
    }
  }
  e->ignore();
}

void StyledEdit::press(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (!textRect().contains(e->position().toPoint())) return;
  const QPoint p = e->position().toPoint();
  // A press continues the series when it comes within 200 ms, or the system's double-click time if
  // shorter, and less than 3 pixels from the last one. After the highest level the next press
  // starts again at 1.
  int limit = std::min(QApplication::doubleClickInterval(), kMultiClickMs);
  bool again = lastPress_.isValid() && lastPress_.elapsed() < limit &&
               (p - lastPressPos_).manhattanLength() < 3 && clickLevel_ < highestClickLevel();
  clickLevel_ = again ? clickLevel_ + 1 : 1;
  lastPress_.start();
  lastPressPos_ = p;
  if (!again) setFocus(Qt::MouseFocusReason);
  int pos = posAt(p);
  if (clickLevel_ == 1)
    moveCaret(pos, e->modifiers() & Qt::ShiftModifier);
  else
    selectUnit(pos, clickLevel_);
  // Dragging moves caret_ alone, which would break up a word or line selected by a multi-click, so
  // it is tied to level 1.
  dragging_ = clickLevel_ == 1;
}

void StyledEdit::mousePressEvent(QMouseEvent* e) { press(e); }
// Qt reports the second press of a quick pair as a double click instead of a press, so both events
// must be counted for the level to rise.
void StyledEdit::mouseDoubleClickEvent(QMouseEvent* e) { press(e); }

void StyledEdit::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
  QPoint p = e->position().toPoint();
  QRect r = textRect();
  // Outside the text the edit scrolls a line per step.
  if (p.y() < r.top())
    scrollTo(firstLine_ - 1);
  else if (p.y() > r.bottom())
    scrollTo(firstLine_ + 1);
  // Read after the scrolling, because posAt depends on firstLine_. The anchor stays, so the
  // selection stretches from where the press was.
  caret_ = posAt(p);
  update();
}

void StyledEdit::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void StyledEdit::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  caretShown_ = true;
  blink_.start();
  update();
}

void StyledEdit::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  blink_.stop();
  caretShown_ = false;
  update();
}

void StyledEdit::resizeEvent(QResizeEvent*) {
  if (scrollBar_) {
    int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int inset = frame_ ? 2 : 0;
    scrollBar_->setGeometry(width() - w - inset, inset, w, height() - 2 * inset);
  }
  // Comes after the scroll bar is placed, since textRect takes its right edge from the bar's x.
  relayout();
}

void StyledEdit::wheelEvent(QWheelEvent* e) {
  if (!scrollBar_) return;
  // One notch of a common wheel reports 120, which scrolls three lines.
  scrollTo(firstLine_ - e->angleDelta().y() / 40);
}

QSize StyledEdit::sizeHint() const {
  int h = lineHeight() + 2 * kFrameInset + 2;
  return options_.singleLine() ? QSize(150, h) : QSize(220, 5 * lineHeight() + 2 * kFrameInset);
}

void StyledEdit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (frame_) {
    // A sunken edge: dark above and left, light below and right.
    QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    r.adjust(1, 1, -1, -1);
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Midlight));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
  const QRect tr = textRect();
  p.setClipRect(tr);
  const int lh = lineHeight();
  const int ascent = QFontMetrics(RunFont(RunStyle{}, font())).ascent();
  const int selA = selectionStart(), selB = selectionEnd();
  const QColor highlight = palette().color(QPalette::Highlight);
  for (int k = firstLine_; k < lineCount(); ++k) {
    int top = tr.top() + (k - firstLine_) * lh;
    if (top > tr.bottom()) break;
    // The highlight is painted before the text so that the text stays on top. Its width is at
    // least 3 pixels, which makes a selected line break visible.
    if (selA != selB) {
      for (const Unit& u : unitsOf(k))
        if (u.pos >= selA && u.pos < selB)
          p.fillRect(QRect(u.x0, top, std::max(u.x1 - u.x0, 3), lh), highlight);
    }
    const StyledLine& line = lines_[static_cast<size_t>(k)];
    // A copy, because DrawStyledRange advances the style it is given and lines_ must keep the
    // style at the line's start.
    RunStyle s = line.style;
    DrawStyledRange(p, text_, line.byteStart, line.byteEnd, s, tr.left(), top + ascent, font());
  }
  if (hasFocus() && caretShown_) {
    int line = lineOfPos(caret_);
    // The extra row lets the caret show on a line that is only partly visible at the bottom.
    if (line >= firstLine_ && line < firstLine_ + linesPerPage() + 1) {
      int x = xOfPos(caret_);
      int top = tr.top() + (line - firstLine_) * lh;
      p.setPen(Qt::black);
      p.drawLine(x, top, x, top + lh - 1);
    }
  }
}

}  // namespace q
