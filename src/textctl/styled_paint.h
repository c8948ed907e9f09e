// Drawing and measuring styled text with QPainter, shared by the styled
// static label and the styled text editor.
#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <string>
#include <string_view>

#include "foundation/styled_text.h"

class QPainter;

namespace q {

// Windows-1252 bytes to and from Qt strings.
QString QStringFromAnsi(std::string_view bytes);
std::string AnsiFromQString(const QString& text);

// The font of a run: `base` supplies the family of font 0 (the program's
// default) when the font table has no entry.
QFont RunFont(const RunStyle& style, const QFont& base);
QColor CodeColor(int code);
MeasureRun QtMeasure(const QFont& base);

// Draws text[from, to) on the base line y from x, starting in `style` (left
// as it stands at `to`); returns the x after the last piece.
int DrawStyledRange(QPainter& p, std::string_view text, size_t from, size_t to, RunStyle& style,
                    int x, int y, const QFont& base);

}  // namespace q
