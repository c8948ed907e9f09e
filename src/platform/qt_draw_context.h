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

class QtDrawContext : public DrawContext {
 public:
  // unitsPerInch: how many context units make an inch. 72 draws in points
  // (print, vector exports, the reference context); the device's own
  // resolution draws in its pixels (screen, bitmaps). The painter must be
  // active and outlive the context.
  QtDrawContext(QPainter* painter, double unitsPerInch);
  ~QtDrawContext() override;

  QPainter* painter() const { return painter_; }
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
  void setClipRect(const Rect& r) override;
  void intersectClipRect(const Rect& r) override;
  void clearClip() override;

 protected:
  void stateRestored() override;

 private:
  const QFontMetricsF& metrics();
  void applyClip();
  void applyRop();
  void segment(Point from, Point to);
  void fillBand(const QRect& r, const QColor& c);
  void outline(const Rect& r);
  void drawGlyphs(Point p, std::string_view text, std::span<const int32_t> advances);

  QPainter* painter_;
  double unitsPerInch_;
  QTransform base_;
  // The advances and metrics of the fonts this context has selected: a
  // chart's measuring asks the font engine once per character and font.
  struct FontCache {
    FontSpec spec;
    std::array<int32_t, 256> advances;  // -1 until asked
    std::optional<TextMetrics> metrics;
  };
  FontCache& fontCache();
  int32_t advanceOf(char c);

  QFont qfont_;
  std::optional<QFontMetricsF> metrics_;
  std::vector<FontCache> fonts_;
  int currentFont_ = -1;
};

QColor ToQColor(const Color& c);

}  // namespace q
