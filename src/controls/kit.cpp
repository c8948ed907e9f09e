/*
 * Supplies the control kit with parsed template text, pictures drawn in code and the current mouse
 * buttons. Template text is cut at its first mark, and what follows is read as a picture number or
 * as label options. Pictures are drawn on first request and kept in one process-wide map, which
 * registering and clearing also change. They are QPixmaps, so the QGuiApplication must exist
 * before one is asked for.
 */
#include "controls/kit.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <map>

namespace q {
namespace {

// The map is built on the first call, so it does not depend on the order in which files initialise
// their statics.
std::map<int, QPixmap>& Registered() {
  static std::map<int, QPixmap> m;
  return m;
}

std::function<Qt::MouseButtons()>& ButtonsSource() {
  static std::function<Qt::MouseButtons()> f;
  return f;
}

// One 16 x 16 picture drawn three times: normal, pressed (shifted by a
// pixel) and disabled (grey).
QPixmap ThreeStates(const std::function<void(QPainter&, const QColor&)>& glyph) {
  const int s = 16;
  QPixmap pm(3 * s, s);
  pm.fill(QColor(192, 192, 192));
  QPainter p(&pm);
  const QColor ink[3] = {Qt::black, Qt::black, QColor(128, 128, 128)};
  for (int k = 0; k < 3; ++k) {
    // Without the save and restore, the shifts would add up and one state's pen and brush would
    // carry over into the next.
    p.save();
    // Moves the glyph's own 16 x 16 coordinates into cell k: origins (0, 0), (17, 1) and (32, 0).
    p.translate(k * s + (k == 1 ? 1 : 0), k == 1 ? 1 : 0);
    glyph(p, ink[k]);
    p.restore();
  }
  return pm;
}

QPixmap LineShape(int shape) {
  QPixmap pm(24, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QPen(Qt::black, 1));
  if (shape == 0) {  // square corners
    p.drawLine(4, 2, 4, 8);
    p.drawLine(4, 8, 20, 8);
    p.drawLine(20, 8, 20, 14);
  } else if (shape == 1) {
    p.drawLine(2, 8, 22, 8);
  } else {
    p.drawLine(12, 1, 12, 15);
  }
  return pm;
}

QPixmap LinePattern(int pattern) {
  QPixmap pm(40, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
  p.setPen(QPen(Qt::black, 1, styles[pattern & 3]));
  p.drawLine(2, 6, 38, 6);
  return pm;
}

QPixmap PointerTip(int tip) {
  QPixmap pm(32, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::black);
  p.drawLine(2, 6, 28, 6);
  p.setBrush(Qt::black);
  // Tip 0 passes all three tests by and leaves the plain line.
  if (tip == 1) p.drawPolygon(QPolygon({QPoint(30, 6), QPoint(22, 2), QPoint(22, 10)}));
  if (tip == 2) p.drawEllipse(QPoint(27, 6), 3, 3);
  if (tip == 3) {
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygon({QPoint(22, 2), QPoint(30, 6), QPoint(22, 10)}));
  }
  return pm;
}

QPixmap FramePicture(int frame) {
  QPixmap pm(24, 18);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  // Frames 1 to 12 form three groups of four: solid, dashed and double, each with widths 1 to 4.
  // Frame 7 gives 1 + 6 % 4 = 3 and 6 / 4 = 1, a dashed line three wide.
  int width = 1 + (frame - 1) % 4;
  p.setPen(QPen(Qt::black, width, (frame - 1) / 4 == 1 ? Qt::DashLine : Qt::SolidLine));
  p.drawRect(QRect(3, 3, 18, 12));
  if ((frame - 1) / 4 == 2) p.drawRect(QRect(6, 6, 12, 6));
  return pm;
}

QPixmap Drawn(int n) {
  if (n == 15) {  // the up and down arrows of a number field
    QPixmap pm(8, 8);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(4, 0), QPoint(0, 3), QPoint(8, 3)}));
    p.drawPolygon(QPolygon({QPoint(0, 5), QPoint(8, 5), QPoint(4, 8)}));
    return pm;
  }
  // The numbers in these ranges give single pictures, not strips of three states. 1915 becomes
  // frame 5, dashed and one wide.
  if (n >= 1900 && n <= 1902) return LineShape(n - 1900);
  if (n >= 1903 && n <= 1906) return LinePattern(n - 1903);
  if (n >= 1907 && n <= 1910) return PointerTip(n - 1907);
  if (n >= 1911 && n <= 1922) return FramePicture(n - 1910);
  // The pictures of the Edit Box buttons: colour groups, delete, add.
  if (n == kColorGroupsPicture)
    return ThreeStates([](QPainter& p, const QColor& ink) {
      // The ink alone tells the state: ThreeStates passes black for normal and pressed, grey for
      // disabled.
      const bool off = ink != Qt::black;
      const QColor fills[3] = {QColor(220, 60, 60), QColor(60, 170, 60), QColor(60, 90, 220)};
      p.setPen(ink);
      for (int k = 0; k < 3; ++k) {
        p.setBrush(off ? QColor(160, 160, 160) : fills[k]);
        p.drawRect(2 + k * 4, 4 + (k % 2) * 3, 4, 5);
      }
    });
  if (n == kDeletePicture || n == kAddPicture)
    return ThreeStates([n](QPainter& p, const QColor& ink) {
      const bool off = ink != Qt::black;
      QColor colour = off ? ink : n == kDeletePicture ? QColor(170, 20, 20) : QColor(20, 120, 20);
      p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
      if (n == kDeletePicture) {  // a cross
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
      } else {  // a plus
        p.drawLine(8, 3, 8, 13);
        p.drawLine(3, 8, 13, 8);
      }
    });
  // Any other picture: a small down-pointing triangle, the sign of a button
  // that opens a choice.
  return ThreeStates([](QPainter& p, const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygon({QPoint(4, 6), QPoint(12, 6), QPoint(8, 10)}));
  });
}

}  // namespace

int TemplateText::number() const {
  bool ok = false;
  // The whole text must be a number: "12B" gives 0, just as empty options do.
  int n = options.toInt(&ok);
  return ok ? n : 0;
}

TemplateText SplitTemplate(const QString& templateText) {
  TemplateText t;
  qsizetype mark = -1;
  for (qsizetype i = 0; i < templateText.size(); ++i) {
    if (templateText[i] == QChar(0xB0) || templateText[i] == QChar(0xAF)) {
      mark = i;
      break;
    }
  }
  if (mark < 0) {
    t.text = templateText;
    return t;
  }
  t.text = templateText.left(mark);
  t.options = templateText.mid(mark + 1);
  // Set even when nothing follows the mark, which tells "Font:°" from "Font:".
  t.hasOptions = true;
  return t;
}

// Letters outside the list, lower case included, are skipped without an error.
LabelOptions ParseLabelOptions(const QString& options) {
  LabelOptions o;
  for (qsizetype i = 0; i < options.size(); ++i) {
    QChar c = options[i];
    // Moves the loop's own index and stops on the last digit. In "L12B" it reads 12, and the loop
    // then goes on to B.
    auto number = [&] {
      int v = 0;
      // The bound keeps v at 999999999 or less, within an int; digits left over match no option
      // and are skipped.
      while (i + 1 < options.size() && options[i + 1].isDigit() && v < 100000000)
        v = v * 10 + options[++i].digitValue();
      return v;
    };
    if (c == 'B')
      o.bold = true;
    else if (c == 'C')
      o.centred = true;
    else if (c == 'R')
      o.right = true;
    else if (c == 'X')
      o.noPrefix = true;
    else if (c == 'Z')
      o.z = true;
    else if (c == 'L')
      o.l = number();
    else if (c == 'P')
      o.p = number();
  }
  return o;
}

Qt::Alignment LabelAlignment(const LabelOptions& o) {
  Qt::Alignment a = Qt::AlignVCenter;
  // C wins when both C and R are given.
  if (o.centred)
    a |= Qt::AlignHCenter;
  else if (o.right)
    a |= Qt::AlignRight;
  else
    a |= Qt::AlignLeft;
  return a;
}

QPixmap KitPicture(int number) {
  auto& m = Registered();
  auto it = m.find(number);
  // Registered pictures are found here before anything is drawn, which is how they replace the
  // program's own.
  if (it != m.end()) return it->second;
  QPixmap pm = Drawn(number);
  m[number] = pm;
  return pm;
}

void RegisterKitPicture(int number, const QPixmap& picture) { Registered()[number] = picture; }

// Later requests draw afresh, but a control that holds a copy keeps it.
void ClearKitPictures() { Registered().clear(); }

Qt::MouseButtons KitMouseButtons() {
  auto& f = ButtonsSource();
  // Calling an empty std::function throws, so it is tested first.
  return f ? f() : QGuiApplication::mouseButtons();
}

void SetKitMouseButtonsSource(std::function<Qt::MouseButtons()> source) {
  ButtonsSource() = std::move(source);
}

}  // namespace q
