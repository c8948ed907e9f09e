/*
 * Shows a styled, read-only label that can also serve as a separator line or a frame around other
 * controls. Both setters fill parsed_ and finish in applyDecorationState; sizing and painting then
 * work from parsed_ alone. Layout is not stored: sizeHint, heightForWidth and paintEvent each
 * break the text again for their width, so they must keep the same indent, start style and line
 * limit to agree.
 */
#include "textctl/styled_static.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "render/palette.h"
#include "textctl/styled_paint.h"

namespace q {
namespace {

constexpr int kFrameIndent = 12;
constexpr int kMaxLines = 10;
constexpr int kLineStep = 14;
constexpr int kWidestHint = 360;

}  // namespace

StyledStatic::StyledStatic(const QString& markup, QWidget* parent) : QWidget(parent) {
  setMarkup(markup);
}

void StyledStatic::setMarkup(const QString& markup) {
  markup_ = markup.left(static_cast<qsizetype>(kStaticTextLimit));
  bytes_ = AnsiFromQString(markup_);
  parsed_ = ParseStaticMarkup(bytes_);
  applyDecorationState();
}

// Takes the text as it is, without parsing it for options; those come from the second argument,
// whose own text is replaced. markup_ then holds the visible text alone.
void StyledStatic::setVisibleText(std::string_view bytes, const StaticMarkup& options) {
  parsed_ = options;
  parsed_.text = std::string(bytes.substr(0, kStaticTextLimit));
  bytes_ = parsed_.text;
  markup_ = QStringFromAnsi(bytes_);
  applyDecorationState();
}

void StyledStatic::applyDecorationState() {
  // Frames and separators are decoration: they never take the mouse and sit
  // below the controls they frame.
  bool decoration = parsed_.frame || parsed_.separator;
  setEnabled(!decoration);
  setAttribute(Qt::WA_TransparentForMouseEvents, decoration);
  if (parsed_.frame) lower();
  update();
}

QString StyledStatic::text() const {
  QString t = QStringFromAnsi(PlainText(parsed_.text));
  // The pair goes first, so that "\r\n" becomes one line feed and not two.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar('\r'), QChar('\n'));
  return t;
}

RunStyle StyledStatic::startStyle() const {
  RunStyle start;
  if (parsed_.bold) start.bits |= kStyleBold;
  if (parsed_.italic) start.bits |= kStyleItalic;
  return start;
}

int StyledStatic::lineStep() const {
  return std::max(kLineStep, QFontMetrics(RunFont(startStyle(), font())).height());
}

// The huge width means that no line wraps for lack of room, so the widest line gives the natural
// width. A frame adds 12 on both sides: 200 becomes 224, while 340 would become 364 and is held at
// 360.
QSize StyledStatic::sizeHint() const {
  // As wide as the longest line, up to a readable measure; long texts wrap.
  std::vector<StyledLine> lines =
      BreakStyledLines(parsed_.text, 1 << 28, startStyle(), QtMeasure(font()));
  MeasureRun measure = QtMeasure(font());
  int w = 0;
  for (const StyledLine& line : lines) {
    RunStyle s = line.style;
    int lw = 0;
    for (const StyledPiece& piece : StyledPieces(parsed_.text, line.byteStart, line.byteEnd, s))
      lw += measure(piece.text, piece.style);
    w = std::max(w, lw);
  }
  w = std::min(w + (parsed_.frame ? 2 * kFrameIndent : 0), kWidestHint);
  return {w, heightForWidth(w)};
}

// Lines past the tenth add no height. At a step of 14, three lines need 3 * 14 + 2 = 44 pixels and
// twelve lines get 142.
int StyledStatic::heightForWidth(int w) const {
  int indent = parsed_.frame ? kFrameIndent : 0;
  std::vector<StyledLine> lines =
      BreakStyledLines(parsed_.text, std::max(1, w - indent), startStyle(), QtMeasure(font()));
  return std::min<int>(static_cast<int>(lines.size()), kMaxLines) * lineStep() + 2;
}

void StyledStatic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  const RunStyle start = startStyle();
  const QFont base = font();
  const int indent = parsed_.frame ? kFrameIndent : 0;
  const std::string_view text = parsed_.text;
  std::vector<StyledLine> lines =
      BreakStyledLines(text, std::max(1, width() - indent), start, QtMeasure(base));
  QFontMetrics fm(RunFont(start, base));
  const int step = lineStep();
  MeasureRun measure = QtMeasure(base);

  int top = 0;  // top of the line being drawn
  int lastTop = 0;
  int textStart = indent, textEnd = indent;
  bool any = false;
  for (size_t n = 0; n < lines.size() && static_cast<int>(n) < kMaxLines; ++n) {
    // The first line is drawn whatever the height. At height 44 and step 14 the tops 0, 14 and 28
    // are drawn and 42 stops the loop, which matches heightForWidth.
    if (n > 0 && top + 2 >= height()) break;
    const StyledLine& line = lines[n];
    // The width of the line, for centring and right alignment.
    RunStyle s = line.style;
    int w = 0;
    for (const StyledPiece& piece : StyledPieces(text, line.byteStart, line.byteEnd, s))
      w += measure(piece.text, piece.style);
    int x = indent;
    if (parsed_.centred)
      x = (width() - w) / 2;
    else if (parsed_.right)
      x = width() - w;
    // A fresh copy, because measuring has already advanced s to the end of the line.
    RunStyle draw = line.style;
    int end =
        DrawStyledRange(p, text, line.byteStart, line.byteEnd, draw, x, top + fm.ascent(), base);
    // Lines without width leave the text's ends alone. If no line has any, the separator runs
    // across the full width and the frame is a closed rectangle.
    if (w > 0) {
      if (!any) textStart = x;
      any = true;
      textEnd = end;
    }
    lastTop = top;
    top += step;
  }

  const QColor dark = CodeColor(kGridGreyColor);
  const QColor light = CodeColor(kNoFillColor);
  // Uses lastTop because top has already moved past the last line drawn.
  const int mid = lastTop + fm.height() / 2;
  if (parsed_.separator && !parsed_.frame) {
    int from = any ? textEnd + 3 : 0;
    if (from < width()) {
      p.setPen(dark);
      p.drawLine(from, mid, width() - 1, mid);
      p.setPen(light);
      p.drawLine(from, mid + 1, width() - 1, mid + 1);
    }
  }
  if (parsed_.frame) {
    // The frame's top edge runs through the middle of the first line: a font height of 16 puts it
    // at 8.
    const int y = fm.height() / 2;
    const int right = width() - 2;
    const int bottom = height() - 2;
    QColor colors[2] = {dark, light};
    for (int k = 0; k < 2; ++k) {
      // The light line runs one pixel inside the dark one.
      p.setPen(colors[k]);
      int o = k;
      int l = o, t = y + o, r = right - 1 + o, b = bottom - 1 + o;
      if (any) {
        // The five strokes start 3 pixels left of the text, go down the left side, along the
        // bottom and up the right side, and end 3 pixels right of the text. The gap keeps the edge
        // from crossing the caption.
        p.drawLine(textStart - 3, t, l, t);
        p.drawLine(l, t, l, b);
        p.drawLine(l, b, r, b);
        p.drawLine(r, b, r, t);
        p.drawLine(r, t, textEnd + 3, t);
      } else {
        p.drawRect(QRect(QPoint(l, t), QPoint(r, b)));
      }
    }
  }
}

}  // namespace q
