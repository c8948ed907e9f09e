#include "platform/qt_draw_context.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/ansi_text.h"
#include "foundation/bytes.h"

namespace q {
namespace {

QChar CharOf(char c) { return QChar(Cp1252ToUnicode(static_cast<uint8_t>(c))); }

QVector<qreal> DashesOf(PenStyle s) {
  switch (s) {
    case PenStyle::Dot: return {2, 2};
    case PenStyle::Dash: return {6, 2};
    case PenStyle::DashDot: return {6, 2, 2, 2};
    case PenStyle::DashDotDot: return {6, 2, 2, 2, 2, 2};
    default: return {};
  }
}

QRectF Cells(const Rect& r) {
  // The pixels a GDI shape with outline covers: right and bottom left out.
  return QRectF(r.left + 0.5, r.top + 0.5, std::max(0, r.width() - 1), std::max(0, r.height() - 1));
}

}  // namespace

QString StringFromAnsi(std::string_view text) {
  QString s;
  s.reserve(static_cast<qsizetype>(text.size()));
  for (char c : text) s.append(CharOf(c));
  return s;
}

QColor ToQColor(const Color& c) {
  Rgb rgb = ResolveColor(c);
  return QColor(rgb.r, rgb.g, rgb.b);
}

QtDrawContext::QtDrawContext(QPainter* painter, double unitsPerInch)
    : painter_(painter), unitsPerInch_(unitsPerInch > 0 ? unitsPerInch : 72) {
  painter_->save();
  base_ = painter_->worldTransform();
  const QPaintDevice* dev = painter_->device();
  const double sx = dev ? dev->logicalDpiX() / unitsPerInch_ : 1.0;
  const double sy = dev ? dev->logicalDpiY() / unitsPerInch_ : 1.0;
  painter_->setWorldTransform(QTransform::fromScale(sx, sy) * base_);
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
  selectFont(FontSpec{});
}

QtDrawContext::~QtDrawContext() { painter_->restore(); }

DeviceCaps QtDrawContext::caps() const {
  DeviceCaps c;
  const QPaintDevice* dev = painter_->device();
  c.logPixelsX = c.logPixelsY = static_cast<int32_t>(std::lround(unitsPerInch_));
  if (dev) {
    c.width = static_cast<int32_t>(dev->width() * unitsPerInch_ / dev->logicalDpiX());
    c.height = static_cast<int32_t>(dev->height() * unitsPerInch_ / dev->logicalDpiY());
  }
  return c;
}

QFont QtDrawContext::QtFont(const FontSpec& font) {
  QFont f;
  if (!font.face.empty()) f.setFamily(QString::fromStdString(font.face));
  // The em size in units; a cell height counts as ascent plus descent, which
  // for the usual faces is about 1.15 em.
  int em = font.height < 0 ? -font.height : font.height > 0 ? (font.height * 100 + 57) / 115 : 12;
  f.setPixelSize(std::max(1, em));
  f.setWeight(font.weight >= 600 ? QFont::Bold : QFont::Normal);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::PreferOutline | QFont::ForceOutline));
  return f;
}

FontSpec QtDrawContext::selectFont(const FontSpec& font) {
  FontSpec old = DrawContext::selectFont(font);
  qfont_ = QtFont(font);
  metrics_.reset();
  currentFont_ = -1;
  return old;
}

const QFontMetricsF& QtDrawContext::metrics() {
  if (!metrics_) metrics_.emplace(qfont_);
  return *metrics_;
}

QtDrawContext::FontCache& QtDrawContext::fontCache() {
  if (currentFont_ >= 0) return fonts_[static_cast<size_t>(currentFont_)];
  const FontSpec& spec = state().font;
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].spec == spec)
      return fonts_[static_cast<size_t>(currentFont_ = static_cast<int>(i))];
  // A chart uses a handful of fonts; an unusual one pushes out the oldest.
  if (fonts_.size() >= 16) fonts_.erase(fonts_.begin());
  FontCache& f = fonts_.emplace_back();
  f.spec = spec;
  f.advances.fill(-1);
  currentFont_ = static_cast<int>(fonts_.size() - 1);
  return f;
}

void QtDrawContext::applyRop() {
  switch (state().rop2) {
    case Rop2::XorPen: painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case Rop2::Not: painter_->setCompositionMode(QPainter::RasterOp_NotDestination); break;
    default: painter_->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
  }
}

void QtDrawContext::fillBand(const QRect& r, const QColor& c) {
  if (r.isEmpty()) return;
  applyRop();
  painter_->fillRect(r, c);
}

// One pen stroke from `from` towards `to`, leaving out the end pixel.
void QtDrawContext::segment(Point from, Point to) {
  const Pen& pen = state().pen;
  if (pen.style == PenStyle::Null || from == to) return;
  const int32_t w = std::max<int32_t>(1, pen.width);
  const QColor color = ToQColor(pen.color);
  const bool patterned = w <= 1 && !DashesOf(pen.style).isEmpty();
  if (!patterned && (from.x == to.x || from.y == to.y)) {
    // Axis-parallel solid strokes are exact pixel bands, w wide, centred.
    const int32_t h = w / 2;
    if (from.y == to.y) {
      int32_t a = to.x > from.x ? from.x : to.x + 1, b = to.x > from.x ? to.x : from.x + 1;
      fillBand(QRect(a, from.y - h, b - a, w), color);
    } else {
      int32_t a = to.y > from.y ? from.y : to.y + 1, b = to.y > from.y ? to.y : from.y + 1;
      fillBand(QRect(from.x - h, a, w, b - a), color);
    }
    return;
  }
  // The last pixel of the run is left out: stop one step short on the
  // longer axis.
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double n = std::max(std::abs(dx), std::abs(dy));
  const double k = (n - 1) / n;
  QPen qp(color);
  qp.setWidthF(w);
  qp.setCapStyle(Qt::SquareCap);
  if (patterned) {
    qp.setDashPattern(DashesOf(pen.style));
    qp.setCapStyle(Qt::FlatCap);
  }
  applyRop();
  painter_->setPen(qp);
  painter_->drawLine(QPointF(from.x + 0.5, from.y + 0.5),
                     QPointF(from.x + 0.5 + dx * k, from.y + 0.5 + dy * k));
}

void QtDrawContext::lineTo(Point p) {
  segment(currentPosition(), p);
  DrawContext::moveTo(p);
}

void QtDrawContext::polyline(std::span<const Point> points) {
  for (size_t i = 1; i < points.size(); ++i) segment(points[i - 1], points[i]);
}

void QtDrawContext::polygon(std::span<const Point> points) {
  if (points.size() < 2) return;
  QPolygonF poly;
  for (const Point& p : points) poly << QPointF(p.x, p.y);
  applyRop();
  const Brush& b = state().brush;
  if (b.style != BrushStyle::Null && points.size() >= 3) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(poly);
    path.closeSubpath();
    painter_->fillPath(path, b.style == BrushStyle::DiagCross
                                 ? QBrush(ToQColor(b.color), Qt::DiagCrossPattern)
                                 : QBrush(ToQColor(b.color)));
  }
  for (size_t i = 0; i < points.size(); ++i) segment(points[i], points[(i + 1) % points.size()]);
}

// Outline of a closed shape's rectangle: InsideFrame pens stay inside it,
// others are centred on its edge pixels.
void QtDrawContext::outline(const Rect& r) {
  const Pen& pen = state().pen;
  if (pen.style == PenStyle::Null) return;
  const int32_t w = std::max<int32_t>(1, pen.width);
  if (w <= 1 && !DashesOf(pen.style).isEmpty()) {
    QPen qp(ToQColor(pen.color));
    qp.setWidth(0);
    qp.setDashPattern(DashesOf(pen.style));
    painter_->setPen(qp);
    painter_->setBrush(Qt::NoBrush);
    applyRop();
    painter_->drawRect(Cells(r));
    return;
  }
  Rect o = pen.style == PenStyle::InsideFrame ? r : r.inflated(w / 2, w / 2);
  if (pen.style != PenStyle::InsideFrame && w % 2 == 0)
    o = {o.left, o.top, o.right - 1, o.bottom - 1};
  const QColor c = ToQColor(pen.color);
  fillBand(QRect(o.left, o.top, o.width(), w), c);
  fillBand(QRect(o.left, o.bottom - w, o.width(), w), c);
  fillBand(QRect(o.left, o.top + w, w, o.height() - 2 * w), c);
  fillBand(QRect(o.right - w, o.top + w, w, o.height() - 2 * w), c);
}

void QtDrawContext::rectangle(const Rect& r) {
  const Brush& b = state().brush;
  if (b.style != BrushStyle::Null) fillRect(r, b);
  outline(r);
}

void QtDrawContext::roundRect(const Rect& r, int32_t ew, int32_t eh) {
  const Pen& pen = state().pen;
  const Brush& b = state().brush;
  applyRop();
  if (pen.style == PenStyle::Null) {
    painter_->setPen(Qt::NoPen);
  } else {
    QPen qp(ToQColor(pen.color));
    qp.setWidth(std::max<int32_t>(1, pen.width));
    if (pen.width <= 1 && !DashesOf(pen.style).isEmpty()) qp.setDashPattern(DashesOf(pen.style));
    painter_->setPen(qp);
  }
  painter_->setBrush(b.style == BrushStyle::Null ? QBrush(Qt::NoBrush)
                     : b.style == BrushStyle::DiagCross
                         ? QBrush(ToQColor(b.color), Qt::DiagCrossPattern)
                         : QBrush(ToQColor(b.color)));
  painter_->drawRoundedRect(Cells(r), ew / 2.0, eh / 2.0);
}

void QtDrawContext::ellipse(const Rect& r) { roundRect(r, r.width(), r.height()); }

void QtDrawContext::arc(const Rect& r, Point start, Point end) {
  const Pen& pen = state().pen;
  if (pen.style == PenStyle::Null) return;
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  auto angle = [&](Point p) {
    return std::atan2(-(p.y - cy), p.x - cx) * 180.0 / std::numbers::pi;
  };
  double a = angle(start), span = angle(end) - a;
  while (span <= 0) span += 360.0;
  QPen qp(ToQColor(pen.color));
  qp.setWidth(std::max<int32_t>(1, pen.width));
  applyRop();
  painter_->setPen(qp);
  painter_->setBrush(Qt::NoBrush);
  painter_->drawArc(Cells(r), static_cast<int>(std::lround(a * 16)),
                    static_cast<int>(std::lround(span * 16)));
}

void QtDrawContext::fillRect(const Rect& r, const Brush& brush) {
  if (brush.style == BrushStyle::Null || r.isEmpty()) return;
  applyRop();
  QRect q(r.left, r.top, r.width(), r.height());
  if (brush.style == BrushStyle::DiagCross)
    painter_->fillRect(q, QBrush(ToQColor(brush.color), Qt::DiagCrossPattern));
  else
    painter_->fillRect(q, ToQColor(brush.color));
}

void QtDrawContext::frameRect(const Rect& r, const Brush& brush) {
  if (brush.style == BrushStyle::Null || r.isEmpty()) return;
  const Rect edges[4] = {{r.left, r.top, r.right, r.top + 1},
                         {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                         {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
  for (const Rect& e : edges) fillRect(e, brush);
}

void QtDrawContext::setPixel(Point p, Color c) { fillBand(QRect(p.x, p.y, 1, 1), ToQColor(c)); }

std::vector<int32_t> QtDrawContext::charAdvances(std::string_view text) {
  std::vector<int32_t> adv;
  adv.reserve(text.size());
  for (char c : text) adv.push_back(advanceOf(c));
  return adv;
}

int32_t QtDrawContext::advanceOf(char c) {
  int32_t& a = fontCache().advances[static_cast<uint8_t>(c)];
  if (a < 0) a = static_cast<int32_t>(std::lround(metrics().horizontalAdvance(CharOf(c))));
  return a;
}

Size QtDrawContext::textExtent(std::string_view text) {
  int32_t w = 0;
  for (char c : text) w += advanceOf(c);
  return {w, textMetrics().height};
}

TextMetrics QtDrawContext::textMetrics() {
  FontCache& f = fontCache();
  if (f.metrics) return *f.metrics;
  const QFontMetricsF& fm = metrics();
  TextMetrics m;
  m.ascent = static_cast<int32_t>(std::lround(fm.ascent()));
  m.descent = static_cast<int32_t>(std::lround(fm.descent()));
  m.height = m.ascent + m.descent;
  const int32_t em = qfont_.pixelSize();
  m.internalLeading = std::max(0, m.height - em);
  m.externalLeading = std::max(0, static_cast<int32_t>(std::lround(fm.leading())));
  m.aveCharWidth = static_cast<int32_t>(std::lround(fm.averageCharWidth()));
  m.maxCharWidth = static_cast<int32_t>(std::lround(fm.maxWidth()));
  m.weight = state().font.weight;
  f.metrics = m;
  return m;
}

void QtDrawContext::drawGlyphs(Point p, std::string_view text, std::span<const int32_t> advances) {
  std::vector<int32_t> own;
  if (advances.size() < text.size()) {
    own = charAdvances(text);
    std::copy(advances.begin(), advances.end(), own.begin());
    advances = own;
  }
  int64_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) width += advances[i];
  const TextMetrics m = textMetrics();
  const uint32_t align = state().textAlign;
  const bool updateCp = (align & kTaUpdateCp) != 0;
  Point ref = updateCp ? currentPosition() : p;
  int64_t x = ref.x;
  if ((align & kTaHorizontalMask) == kTaCenter)
    x -= width / 2;
  else if ((align & kTaHorizontalMask) == kTaRight)
    x -= width;
  int64_t baseline = ref.y;
  if ((align & kTaVerticalMask) == kTaTop)
    baseline += m.ascent;
  else if ((align & kTaVerticalMask) == kTaBottom)
    baseline -= m.descent;

  applyRop();
  if (state().bkMode == BkMode::Opaque)
    painter_->fillRect(QRectF(x, baseline - m.ascent, width, m.height), ToQColor(state().bkColor));
  painter_->setFont(qfont_);
  painter_->setPen(ToQColor(state().textColor));
  int64_t at = x;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ') painter_->drawText(QPointF(at, baseline), QString(CharOf(text[i])));
    at += advances[i];
  }
  if (updateCp) {
    Point next = currentPosition();
    if ((align & kTaHorizontalMask) == kTaLeft) next.x = static_cast<int32_t>(ref.x + width);
    DrawContext::moveTo(next);
  }
}

void QtDrawContext::textOut(Point p, std::string_view text) { drawGlyphs(p, text, {}); }

void QtDrawContext::extTextOut(Point p, std::string_view text, std::span<const int32_t> advances) {
  drawGlyphs(p, text, advances);
}

void QtDrawContext::drawDib(const Rect& dest, std::span<const uint8_t> dib, const Rect& source) {
  // Packed DIB: BITMAPINFOHEADER, colour table, rows bottom-up (top-down when
  // the height is negative), each padded to 4 bytes. Anything inconsistent
  // is not drawn.
  if (dib.size() < 40) return;
  const uint8_t* d = dib.data();
  const uint32_t headerSize = rdU32(d, 0);
  const int32_t w = static_cast<int32_t>(rdU32(d, 4));
  const int32_t hRaw = static_cast<int32_t>(rdU32(d, 8));
  const uint16_t bits = rdU16(d, 14);
  const uint32_t compression = rdU32(d, 16);
  uint32_t colors = rdU32(d, 32);
  if (headerSize < 40 || headerSize > dib.size() || w <= 0 || hRaw == 0 || hRaw == INT32_MIN)
    return;
  if (w > 32768 || std::abs(hRaw) > 32768) return;
  if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) return;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return;
  if (bits <= 8 && (colors == 0 || colors > (1u << bits))) colors = 1u << bits;
  if (bits > 8) colors = 0;
  const int32_t h = std::abs(hRaw);
  const uint64_t tableBytes = uint64_t{colors} * 4 + (compression == 3 ? 12 : 0);
  const uint64_t stride = ((uint64_t{static_cast<uint32_t>(w)} * bits + 31) / 32) * 4;
  const uint64_t bitsOffset = headerSize + tableBytes;
  if (bitsOffset + stride * static_cast<uint64_t>(h) > dib.size()) return;

  QImage img(w, h, QImage::Format_RGB32);
  const uint8_t* table = d + headerSize;
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* src =
        d + bitsOffset + stride * static_cast<uint64_t>(hRaw > 0 ? h - 1 - row : row);
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(row));
    for (int32_t x = 0; x < w; ++x) {
      uint32_t idx = 0;
      switch (bits) {
        case 1: idx = (src[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: idx = (src[x / 2] >> (x % 2 ? 0 : 4)) & 15; break;
        case 8: idx = src[x]; break;
        case 16: {
          uint16_t v = rdU16(src, x * 2);
          out[x] =
              qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
          continue;
        }
        case 24: out[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); continue;
        default: out[x] = qRgb(src[x * 4 + 2], src[x * 4 + 1], src[x * 4]); continue;
      }
      if (idx >= colors) idx = 0;
      const uint8_t* c = table + idx * 4;
      out[x] = qRgb(c[2], c[1], c[0]);
    }
  }
  applyRop();
  painter_->drawImage(QRect(dest.left, dest.top, dest.width(), dest.height()), img,
                      QRect(source.left, source.top, source.width(), source.height()));
}

void QtDrawContext::applyClip() {
  if (state().clipped) {
    const Rect& c = state().clip;
    painter_->setClipRect(QRect(c.left, c.top, std::max(0, c.width()), std::max(0, c.height())));
  } else {
    painter_->setClipping(false);
  }
}

void QtDrawContext::setClipRect(const Rect& r) {
  DrawContext::setClipRect(r);
  applyClip();
}

void QtDrawContext::intersectClipRect(const Rect& r) {
  DrawContext::intersectClipRect(r);
  applyClip();
}

void QtDrawContext::clearClip() {
  DrawContext::clearClip();
  applyClip();
}

void QtDrawContext::stateRestored() {
  qfont_ = QtFont(state().font);
  metrics_.reset();
  currentFont_ = -1;
  applyClip();
}

}  // namespace q
