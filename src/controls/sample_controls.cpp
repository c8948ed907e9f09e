/*
 * Draws the small previews that dialogs show beside their settings. Each widget keeps a value or a
 * borrowed pointer, and its setter asks for a repaint in which paintEvent reads the data afresh. A
 * value sample picks its drawing by a kind taken from letters in its template text. A chart sample
 * copies the record into scratch memory, has PlaceChartSample measure and centre it there, and
 * then runs the chart's painters on the copy. Group and frame samples also report clicks, but
 * change nothing themselves.
 */
#include "controls/sample_controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/kit.h"
#include "document/chart_doc.h"
#include "foundation/string_table.h"
#include "platform/qt_draw_context.h"
#include "render/box_painter.h"
#include "render/caption_painter.h"
#include "render/font_state.h"
#include "render/frame_painter.h"
#include "render/palette.h"
#include "render/surface.h"
#include "render/text_block.h"

namespace q {
namespace {

QColor CodeColor(int code) {
  Rgb c = PaletteRgb(code);
  return QColor(c.r, c.g, c.b);
}

// A missing string gives an empty text, so the sample stays blank.
QString Field(int entry, int index) {
  std::optional<std::string> f = StringField(entry, 0, index);
  return f ? StringFromAnsi(*f) : QString();
}

// Pictures of the kit by the value they stand for.
constexpr int kShapePictures = 1900;    // 90 degree, horizontal, vertical
constexpr int kPatternPictures = 1903;  // solid, dotted, dashed, dash-dot
// Value 1 is picture 1911. Picture 1910 itself is the last pointer tip, kTipPictures + 3.
constexpr int kCornerPictures = 1910;   // corner ornaments from 1
constexpr int kTipPictures = 1907;      // none, arrow, dot, open arrow

void DrawPicture(QPainter& p, int number) {
  QPixmap pm = KitPicture(number);
  if (!pm.isNull()) p.drawPixmap(0, 0, pm);
}

// Swatch pictures for the colour kinds: a small paint roller over the fill
// lines, a corner over the border L.
void DrawFillPicture(QPainter& p) {
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(3, 2, 10, 6);
  p.drawLine(14, 5, 16, 5);
  p.drawLine(16, 5, 16, 10);
}

}  // namespace

// The position of a letter in kLetters plus one is its SampleKind, so the string and the enum must
// keep the same order. In "°Pb", P gives 3 (PenWidth), then b at position 4 gives 5 (BorderWidth),
// which is returned. Case matters.
SampleKind SampleKindOf(const QString& templateText) {
  qsizetype mark = templateText.indexOf(QChar(0x00B0));
  if (mark < 0) return SampleKind::None;
  static const char kLetters[] = "FTPBbSsElteXCA";
  SampleKind kind = SampleKind::None;
  for (QChar c : templateText.mid(mark + 1)) {
    const char* at = c.unicode() < 128 ? std::strchr(kLetters, c.toLatin1()) : nullptr;
    // strchr also finds the string's closing zero when asked for character 0; testing *at rejects
    // that match.
    if (at && *at) kind = static_cast<SampleKind>(at - kLetters + 1);
  }
  return kind;
}

// For widths, -1 means no line and 0 a hairline. The border, shadow and line kinds use the value
// as an index into a string table entry.
QString SampleValueText(SampleKind kind, int value) {
  switch (kind) {
    case SampleKind::PenWidth:
      if (value == -1) return QStringLiteral("None");
      if (value == 0) return QStringLiteral("HL");
      return QStringLiteral("%1 pt").arg(value);
    // The word for no border is at index 3, since -1 can't serve as an index.
    case SampleKind::BorderWidth: return Field(4404, value == -1 ? 3 : value);
    // A depth of -1 shows the same words as 0.
    case SampleKind::ShadowDepth: return Field(4401, std::max(value, 0));
    case SampleKind::LineWidth: return Field(4402, value);
    // Other corners have no words, because paintEvent draws them as pictures.
    case SampleKind::Corner: return value == 0 ? QStringLiteral("None") : QString();
    default: return {};
  }
}

// ---- value sample

ValueSample::ValueSample(const QString& templateText, QWidget* parent)
    : QWidget(parent), kind_(SampleKindOf(templateText)) {}

void ValueSample::setValue(int value) {
  value_ = value;
  update();
}

void ValueSample::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
  const int c = value_;
  const QRect r = rect();
  const int left = 0, top = 0, right = r.width();
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSize(10);
  p.setFont(arial);
  p.setPen(Qt::black);
  // Uses the font and pen in force at the call, so a case that wants its own, such as TextColor,
  // must set them first.
  auto text = [&](const QString& s) { p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, s); };
  switch (kind_) {
    case SampleKind::Fill:
      DrawFillPicture(p);
      // Must follow DrawFillPicture, which leaves the pen black. The three lines below form a
      // solid band in the chosen colour.
      p.setPen(CodeColor(c));
      for (int row = 12; row <= 14; ++row) p.drawLine(left + 3, top + row, right - 2, top + row);
      break;
    case SampleKind::TextColor: {
      QFont times(QStringLiteral("Times New Roman"));
      times.setPointSize(16);
      times.setBold(true);
      p.setFont(times);
      p.setPen(CodeColor(c));
      text(QStringLiteral("A"));
      break;
    }
    case SampleKind::BorderColor:
      p.setPen(CodeColor(c));
      p.drawLine(left + 3, top + 15, right - 3, top + 15);
      p.drawLine(left + 3, top + 15, left + 3, top + 5);
      break;
    case SampleKind::ShadowColor:
      // The white box is laid over the shadow two pixels up and to the left, leaving a two-pixel
      // strip of colour at the right and bottom.
      p.fillRect(QRect(2, 4, 18, 12), CodeColor(c));
      p.fillRect(QRect(0, 2, 18, 12), Qt::white);
      p.setPen(Qt::black);
      p.setBrush(Qt::NoBrush);
      // A one-pixel pen draws one pixel beyond the given width and height, so 17 by 11 outlines
      // the 18 by 12 box exactly.
      p.drawRect(QRect(0, 2, 17, 11));
      break;
    case SampleKind::PointerSide: {
      const QRect box(r.center().x() - 4, r.center().y() - 3, 9, 7);
      p.setPen(Qt::black);
      p.drawRect(box.adjusted(0, 0, -1, -1));
      const QPoint m = box.center();
      // Values 1 to 4 put a line on the left, right, top or bottom, in the order of menu 155 in
      // popup_list.cpp; other values leave the box bare.
      switch (c) {
        case 1: p.drawLine(box.left(), m.y(), box.left() - 5, m.y()); break;
        case 2: p.drawLine(box.right(), m.y(), box.right() + 5, m.y()); break;
        case 3: p.drawLine(m.x(), box.top(), m.x(), box.top() - 5); break;
        case 4: p.drawLine(m.x(), box.bottom(), m.x(), box.bottom() + 5); break;
        default: break;
      }
      break;
    }
    case SampleKind::LineType:
    case SampleKind::LinePattern:
      // Values outside 1 to 3 fall back to the first picture: 2 gives 1905, while 0 or 7 gives
      // 1903.
      DrawPicture(p, kPatternPictures + (c >= 1 && c <= 3 ? c : 0));
      break;
    case SampleKind::PointerTip: DrawPicture(p, kTipPictures + (c >= 1 && c <= 3 ? c : 0)); break;
    case SampleKind::ConnectShape:
      // Only 1 and 2 have pictures of their own, 1901 and 1902; other values show 1900.
      DrawPicture(p, kShapePictures + (c == 1 || c == 2 ? c : 0));
      break;
    case SampleKind::Corner:
      if (c != 0)
        DrawPicture(p, kCornerPictures + c);
      else
        text(SampleValueText(kind_, c));
      break;
    case SampleKind::PenWidth:
    case SampleKind::BorderWidth:
    case SampleKind::ShadowDepth:
    case SampleKind::LineWidth: text(SampleValueText(kind_, c)); break;
    case SampleKind::None: break;
  }
}

// ---- group sample

GroupSample::GroupSample(const QString& templateText, QWidget* parent)
    : QWidget(parent), text_(SplitTemplate(templateText).text) {}

void GroupSample::setText(const QString& text) {
  text_ = text;
  update();
}

// Sets the look only and emits nothing, so a dialog can update its samples without setting off
// their command signal.
void GroupSample::setChecked(bool on) {
  if (checked_ == on) return;
  checked_ = on;
  update();
}

// Repaints even for the same pointer, so a dialog that has edited the bytes can call this again to
// show the change.
void GroupSample::setGroup(uint8_t* group) {
  group_ = group;
  update();
}

void GroupSample::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  if (checked_) {
    p.fillRect(r, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(0, 0, -1, -1));
  } else {
    p.fillRect(r, QColor(192, 192, 192));
  }
  QFont label = font();
  label.setBold(true);
  p.setFont(label);
  p.setPen(Qt::black);
  p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
  if (!group_) return;
  ColorGroupRef g(group_);
  // The box sits right of centre to make room for the label: a 100 by 30 control gives a 46 by 20
  // box at (37, 4). A control 54 pixels wide or less has no room for it and shows the label alone.
  const QRect box = r.adjusted(27, 5, -27, -5).translated(10, -1);
  if (box.width() <= 0 || box.height() <= 0) return;
  p.fillRect(box, CodeColor(g.fillColor()));
  p.setPen(CodeColor(g.borderColor()));
  p.setBrush(Qt::NoBrush);
  p.drawRect(box.adjusted(0, 0, -1, -1));
  const QColor shadow = CodeColor(g.shadowColor());
  // QRect's bottom() and right() are the last pixels inside the box, so adding 1 starts the shadow
  // just outside it.
  p.fillRect(QRect(box.left() + 2, box.bottom() + 1, box.width(), 2), shadow);
  p.fillRect(QRect(box.right() + 1, box.top() + 2, 2, box.height()), shadow);
  QFont t(QStringLiteral("Arial"));
  t.setPointSize(9);
  t.setBold(true);
  p.setFont(t);
  p.setPen(CodeColor(g.textColor()));
  p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("t"));
}

// Pressing another button clears the flag, so a click counts only if the left button was the last
// one pressed.
void GroupSample::mousePressEvent(QMouseEvent* e) { pressed_ = e->button() == Qt::LeftButton; }

void GroupSample::mouseReleaseEvent(QMouseEvent* e) {
  const bool report = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->pos());
  // Cleared before the signal, so whatever the dialog does in response finds the sample with no
  // press pending.
  pressed_ = false;
  if (report) emit command(0);
}

// ---- chart sample

// How far right of its box a sample's line stub runs: past the edge of any
// sample, so that only its start shows.
constexpr int32_t kStubReach = 3000;

// Works in place and overwrites position and line geometry, so it must not be given a record of
// the document itself.
void PlaceChartSample(uint8_t* record, bool isBox, int32_t left, int32_t top, int32_t right,
                      int32_t bottom) {
  int32_t w = 0, h = 0;
  if (isBox) {
    BoxRecord box(record);
    // Measuring comes first, because centring uses the width and height read from the record
    // afterwards.
    MeasureBox(box);
    w = box.width();
    h = box.height();
    box.x() = left + (right - left) / 2 - w / 2;
    box.y() = top + (bottom - top) / 2 - h / 2;
    // Must be read before the geometry is zeroed below; a box without lines gets no stub.
    const bool anyLine = box.connectGeometry().pointCount() > 0 ||
                         box.spouseGeometry().pointCount() > 0 ||
                         box.parentGeometry().pointCount() > 0;
    if (anyLine) {
      // No border or shadow (stored as -1) adds nothing to the gap.
      const int32_t border = std::max<int32_t>(0, box.borderWidth());
      // The cast makes a stored 0xFFFF read as -1, which max then turns into 0.
      const int32_t shadow = std::max<int32_t>(0, static_cast<int16_t>(box.shadowDepth()));
      const int32_t x = box.x(), y = box.y() + h / 2;
      std::memset(box.connectGeometry().p, 0, LineGeometryRef::kSize);
      std::memset(box.spouseGeometry().p, 0, LineGeometryRef::kSize);
      std::memset(box.parentGeometry().p, 0, LineGeometryRef::kSize);
      LineGeometryRef stub = box.connectGeometry();
      stub.pointCount() = 2;
      // The stub starts one pixel beyond border and shadow, at half the box's height: with x 60,
      // width 80, border 2 and shadow 3 it runs from 146 to 3140.
      stub.pointX(0) = x + w + border + shadow + 1;
      stub.pointY(0) = y;
      stub.pointX(1) = x + w + kStubReach;
      stub.pointY(1) = y;
    }
  } else {
    CaptionRecord caption(record);
    MeasureCaption(caption);
    w = caption.width();
    h = caption.height();
    // Takes the distance to move rather than the new place, because the pointer's tip must shift
    // by the same amount. A caption at x 500 and 60 wide in an area from 0 to 200 belongs at 70,
    // so dx is -430.
    const int32_t dx = left + (right - left) / 2 - w / 2 - caption.x();
    const int32_t dy = top + (bottom - top) / 2 - h / 2 - caption.y();
    caption.x() = caption.x() + dx;
    caption.y() = caption.y() + dy;
    // The pointer moves with the caption.
    caption.pointerTip(0) = caption.pointerTip(0) + dx;
    caption.pointerTip(1) = caption.pointerTip(1) + dy;
    // Comes last, when both the caption and the tip are in their final places.
    AnchorPointer(caption);
  }
}

ChartSample::ChartSample(QWidget* parent) : QWidget(parent) {}

// Only the pointers are kept and each repaint reads through them, so both must stay alive until
// replaced or set to null.
void ChartSample::setRecord(const uint8_t* fixedPart, const std::string* text, bool isBox) {
  fixed_ = fixedPart;
  text_ = text;
  isBox_ = isBox;
  update();
}

void ChartSample::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  ChartDocRef doc = CurrentDoc();
  // Without a record or an open document the sample stays plain white.
  if (!fixed_ || !doc) return;

  const size_t fixedSize = isBox_ ? kBoxFixedSize : kCaptionFixedSize;
  // Cuts the text so that fixed part, text and closing zero together stay within kMaxRecordLength.
  const std::string text = text_ ? text_->substr(0, kMaxRecordLength - fixedSize - 1) : "";
  // Filled with zeros, so the byte after the copied text already ends it.
  std::vector<uint8_t> scratch(fixedSize + text.size() + 1, 0);
  std::memcpy(scratch.data(), fixed_, fixedSize);
  std::memcpy(scratch.data() + fixedSize, text.data(), text.size());
  // The record starts with its own total length. It is written after the fixed part is copied,
  // which would otherwise put the old length back.
  LeField<int16_t>(scratch.data()) = static_cast<int16_t>(scratch.size());

  QtDrawContext dc(&painter, logicalDpiX());
  // The sample is drawn 1:1 from the control's top-left and clipped to it.
  dc.setView(SampleView(width(), height()));
  // Set up before PlaceChartSample and kept to the end of the function, so measuring and drawing
  // happen within the same font scope.
  FontStateScope fonts(&dc, ReferenceDC(doc));
  PlaceChartSample(scratch.data(), isBox_, 0, 0, width(), height());
  if (isBox_)
    DrawBox(doc, dc, BoxRecord(scratch.data()));
  else
    DrawCaption(doc, dc, CaptionRecord(scratch.data()));
}

// ---- frame sample

FrameSample::FrameSample(QWidget* parent) : QWidget(parent) {}

void FrameSample::setFrame(const uint8_t* frame) {
  frame_ = frame;
  update();
}

void FrameSample::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QtDrawContext dc(&painter, logicalDpiX());
  const Brush white = Brush::Solid(Color(102)), lightGrey = Brush::Solid(Color(101));
  Rect r{0, 0, width(), height()};
  dc.fillRect(r, white);
  // Leaves three pixels at the right and bottom for the page's shadow: a 60 by 80 control gets a
  // page of 57 by 77.
  r.right -= 3;
  r.bottom -= 3;
  dc.frameRect(r, Brush::Solid(Color(117)));
  // The page's shadow, starting a little below and right of its corner.
  const Pen previous = dc.selectPen({PenStyle::Solid, 3, Color(100)});
  dc.moveTo({r.right + 1, r.top + 5});
  dc.lineTo({r.right + 1, r.bottom + 1});
  dc.lineTo({r.left + 4, r.bottom + 1});
  // Paints over the ends of the thick shadow line at the bottom left and top right, so the shadow
  // begins five pixels in from those corners.
  dc.fillRect({r.left, r.bottom, r.left + 5, r.bottom + 3}, lightGrey);
  dc.fillRect({r.right, r.top, r.right + 3, r.top + 5}, lightGrey);
  // Done before the test for a missing frame, so the old pen is back on either path.
  dc.selectPen(previous);
  if (!frame_) return;
  // The frame block is writable in the document's layout only; the sample
  // reads through a copy.
  uint8_t lines[24];
  std::memcpy(lines, frame_, sizeof lines);
  // The outside line takes the first 12 bytes and the inside line the next 12.
  FrameLineRef outside(lines), inside(lines + 12);
  const Rect saved = r;
  Rect o{r.left + 5, r.top + 5, r.right - 5, r.bottom - 5};
  // The pen is selected even when the line is absent, because its result p also sizes the
  // rectangle. On a 57 by 77 page with p 1, the outside rectangle runs from (5, 5) to (50, 70).
  int32_t p = SelectFramePen(dc, outside, 1);
  o.right -= 2 * p;
  o.bottom -= 2 * p;
  // A width of -1 means no line; 0 still draws one.
  if (outside.width() > -1) DrawFrameSides(dc, outside, o, p, 25);
  Rect i{saved.left + 1 + 10, saved.top + 1 + 10, saved.right - 2 - 10, saved.bottom - 2 - 10};
  p = SelectFramePen(dc, inside, 1);
  i.right -= p;
  i.bottom -= p;
  if (inside.width() > -1) DrawFrameSides(dc, inside, i, p, 25);
  // Runs whether or not a side was drawn, since SelectFramePen has been called in both cases.
  ReleaseFramePen();
}

void FrameSample::mousePressEvent(QMouseEvent* e) { pressed_ = e->button() == Qt::LeftButton; }

// The release must be inside the sample, so dragging off it before letting go cancels the click.
void FrameSample::mouseReleaseEvent(QMouseEvent* e) {
  const bool report = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->pos());
  pressed_ = false;
  if (report) emit command(0);
}

}  // namespace q
