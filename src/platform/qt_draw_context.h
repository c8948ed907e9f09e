// The drawing context on a QPainter: widgets, images, printers, SVG and PDF.
//
// Text follows the measuring rules the charts were made with, so that a line
// measured on the reference context has the same width everywhere:
// - fonts are unhinted, use their design metrics and have kerning off;
// - a character's advance is its design advance rounded to whole units, and
//   a text's width is the sum of its characters' advances;
// - a text's height is the font's ascent plus descent, each rounded, the same
//   for every text of one font, size and weight; the descent is tmDescent;
// - glyphs are placed one by one at those advances (or at the ones given to
//   extTextOut), never re-laid out by the device.
#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QTransform>
#include <array>
#include <optional>
#include <vector>

#include "render/draw_context.h"

class QPaintDevice;

namespace q {

// Record text (Windows-1252) to a Qt string.
QString StringFromAnsi(std::string_view text);

// Text lines drawn on an SVG device, to be written as one text element each
// with a position for every character: the device itself writes a text at
// one position only, so the context draws a numbered marker ("#n") in its
// place and the writer replaces it (see ReplaceSvgTextMarkers).
struct SvgTextLines {
  struct Line {
    QString text;
    std::vector<int64_t> x;  // one per character
  };
  std::vector<Line> lines;
};

class QtDrawContext : public DrawContext {
 public:
  // unitsPerInch: how many context units make an inch. 72 draws in points
  // (print, vector exports, the reference context); the device's own
  // resolution draws in its pixels (screen, bitmaps). The painter must be
  // active and outlive the context.
  QtDrawContext(QPainter* painter, double unitsPerInch);
  ~QtDrawContext() override;

  QPainter* painter() const { return painter_; }
  // Collects the text lines drawn on an SVG device (null: each line is drawn
  // as one element at its start only).
  void setSvgTextLines(SvgTextLines* lines) { svgText_ = lines; }
  // The font as Qt draws it in this context's units.
  static QFont QtFont(const FontSpec& font);

  DeviceCaps caps() const override;
  FontSpec selectFont(const FontSpec& font) override;

  void lineTo(Point p) override;
  void polyline(std::span<const Point> points) override;
  void polygon(std::span<const Point> points) override;
  void rectangle(const Rect& r) override;
  void roundRect(const Rect& r, int32_t ellipseWidth, int32_t ellipseHeight) override;
  void ellipse(const Rect& r) override;
  void arc(const Rect& r, Point start, Point end) override;
  void fillRect(const Rect& r, const Brush& brush) override;
  void frameRect(const Rect& r, const Brush& brush) override;
  void setPixel(Point p, Color c) override;
  void textOut(Point p, std::string_view text) override;
  void extTextOut(Point p, std::string_view text, std::span<const int32_t> advances) override;
  Size textExtent(std::string_view text) override;
  TextMetrics textMetrics() override;
  std::vector<int32_t> charAdvances(std::string_view text) override;
  void drawDib(const Rect& dest, std::span<const uint8_t> packedDib, const Rect& source) override;
  void drawDibBlock(const Rect& dest, MemHandle dib, const Rect& source) override;
  void setClipRect(const Rect& r) override;
  void intersectClipRect(const Rect& r) override;
  void clearClip() override;

 protected:
  void stateRestored() override;

 private:
  struct FontTable {
    std::array<int32_t, 256> advance{};
    TextMetrics metrics;
  };
  void fontChanged();
  const QFont& qfont();
  const QFontMetricsF& metrics();
  const FontTable& table();
  void applyClip();
  void applyRop();
  void segment(Point from, Point to);
  void fillBand(const QRect& r, const QColor& c);
  void solidFill(const QRect& r, const QColor& c);
  void outline(const Rect& r);
  void drawGlyphs(Point p, std::string_view text, std::span<const int32_t> advances);
  void paintPicture(const Rect& dest, const Rect& source, MemHandle block,
                    std::span<const uint8_t> bytes);

  QPainter* painter_;
  double unitsPerInch_;
  QTransform base_;
  std::optional<QFont> qfont_;
  std::optional<QFontMetricsF> metrics_;
  const FontTable* table_ = nullptr;
  struct RecentTable {
    FontSpec font;
    const FontTable* table = nullptr;
  };
  std::array<RecentTable, 4> recent_{};
  size_t nextRecent_ = 0;
  std::optional<QRawFont> raw_;
  SvgTextLines* svgText_ = nullptr;
  bool pdf_ = false;
};

// The SVG with every marker's text element given its line's text and
// character positions.
QByteArray ReplaceSvgTextMarkers(const QByteArray& svg, const SvgTextLines& lines);

QColor ToQColor(const Color& c);

// How many pictures were converted for drawing since the program started
// (a picture block is converted once for each size it is drawn at).
uint64_t PictureConversions();

}  // namespace q
