/*
 * Turns runs of styled bytes into Qt fonts, widths and drawn text. Measuring and drawing both go
 * through RunFont and QStringFromAnsi, so a change to either affects line breaks and painted text
 * alike.
 */
#include "textctl/styled_paint.h"

#include <QFontMetrics>
#include <QPainter>
#include <memory>
#include <optional>

#include "foundation/ansi_text.h"
#include "render/font_table.h"
#include "render/palette.h"

namespace q {

QString QStringFromAnsi(std::string_view bytes) {
  std::u16string u = Cp1252ToUtf16(bytes);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

std::string AnsiFromQString(const QString& text) { return Utf16ToCp1252(text.toStdU16String()); }

QFont RunFont(const RunStyle& style, const QFont& base) {
  QFont f = base;
  // Font 0 stands for the default number; if the table has no family for the number, the family of
  // base stays.
  int number = style.font ? style.font : defaultFontNumber();
  std::string family = FontFamilyOf(number);
  if (!family.empty()) f.setFamily(QString::fromStdString(family));
  f.setPointSize(style.size > 0 ? style.size : 9);
  f.setBold((style.bits & kStyleBold) != 0);
  f.setItalic((style.bits & kStyleItalic) != 0);
  f.setUnderline((style.bits & kStyleUnderline) != 0);
  return f;
}

QColor CodeColor(int code) {
  Rgb c = PaletteRgb(code);
  return QColor(c.r, c.g, c.b);
}

MeasureRun QtMeasure(const QFont& base) {
  // Line breaking measures character by character; the metrics of the style
  // in force are kept between calls.
  struct Cache {
    std::optional<RunStyle> style;
    std::optional<QFontMetrics> metrics;
  };
  // Held by a shared pointer so that copies of the returned function use one cache, and so that
  // the lambda can update it. New metrics are built only when the style differs from the previous
  // call.
  auto cache = std::make_shared<Cache>();
  return [base, cache](std::string_view run, const RunStyle& style) {
    if (!cache->style || !(*cache->style == style)) {
      cache->style = style;
      cache->metrics.emplace(RunFont(style, base));
    }
    return cache->metrics->horizontalAdvance(QStringFromAnsi(run));
  };
}

int DrawStyledRange(QPainter& p, std::string_view text, size_t from, size_t to, RunStyle& style,
                    int x, int y, const QFont& base) {
  for (const StyledPiece& piece : StyledPieces(text, from, to, style)) {
    QFont f = RunFont(piece.style, base);
    p.setFont(f);
    p.setPen(CodeColor(piece.style.color));
    QString s = QStringFromAnsi(piece.text);
    // The lift moves a piece above the base line, while x advances by its width as usual.
    p.drawText(x, y - piece.lift, s);
    x += QFontMetrics(f).horizontalAdvance(s);
  }
  return x;
}

}  // namespace q
