#include "platform/qt_draw_context.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <tuple>

#include "foundation/ansi_text.h"
#include "foundation/bytes.h"
#include "pictures/dib.h"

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
  const QPaintEngine* engine = painter_->paintEngine();
  pdf_ = engine && engine->type() == QPaintEngine::Pdf;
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
  fontChanged();
  return old;
}

// Measuring selects fonts far more often than it draws with them: the Qt
// font is made only when it is asked for.
void QtDrawContext::fontChanged() {
  qfont_.reset();
  metrics_.reset();
  raw_.reset();
  table_ = nullptr;
}

const QFont& QtDrawContext::qfont() {
  if (!qfont_) qfont_ = QtFont(state().font);
  return *qfont_;
}

const QFontMetricsF& QtDrawContext::metrics() {
  if (!metrics_) metrics_.emplace(qfont());
  return *metrics_;
}

// Measuring asks for the same few fonts over and over, a character at a
// time; each font's 256 advances and its metrics are taken once and kept for
// the life of the thread. The values are exactly what the font metrics give.
const QtDrawContext::FontTable& QtDrawContext::table() {
  if (table_) return *table_;
  const FontSpec& f = state().font;
  // Text alternates between a box's bold first line and its other lines:
  // the last few fonts are found without a search of the map.
  for (const RecentTable& r : recent_)
    if (r.table && r.font == f) return *(table_ = r.table);
  thread_local std::map<std::tuple<std::string, int32_t, int32_t, bool, bool>,
                        std::unique_ptr<FontTable>>
      tables;
  auto& slot = tables[{f.face, f.height, f.weight, f.italic, f.underline}];
  if (!slot) {
    const QFontMetricsF& fm = metrics();
    slot = std::make_unique<FontTable>();
    for (int c = 0; c < 256; ++c)
      slot->advance[c] =
          static_cast<int32_t>(std::lround(fm.horizontalAdvance(CharOf(static_cast<char>(c)))));
    TextMetrics& m = slot->metrics;
    m.ascent = static_cast<int32_t>(std::lround(fm.ascent()));
    m.descent = static_cast<int32_t>(std::lround(fm.descent()));
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - qfont().pixelSize());
    m.externalLeading = std::max(0, static_cast<int32_t>(std::lround(fm.leading())));
    m.aveCharWidth = static_cast<int32_t>(std::lround(fm.averageCharWidth()));
    m.maxCharWidth = static_cast<int32_t>(std::lround(fm.maxWidth()));
  }
  table_ = slot.get();
  recent_[nextRecent_] = {f, table_};
  nextRecent_ = (nextRecent_ + 1) % recent_.size();
  return *table_;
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
  solidFill(r, c);
}

// A PDF page writes a new graphics state each time the pen or brush changes,
// and QPainter::fillRect changes both and puts them back: charts draw
// thousands of bands a page, so on PDF the fill colour is set only when it
// changes. The same rectangles are filled; other devices keep fillRect.
void QtDrawContext::solidFill(const QRect& r, const QColor& c) {
  if (!pdf_) {
    painter_->fillRect(r, c);
    return;
  }
  if (painter_->pen().style() != Qt::NoPen) painter_->setPen(Qt::NoPen);
  const QBrush& b = painter_->brush();
  if (b.style() != Qt::SolidPattern || b.color() != c || b.transform().type() != QTransform::TxNone)
    painter_->setBrush(c);
  painter_->drawRect(r);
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
    solidFill(q, ToQColor(brush.color));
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
  const FontTable& t = table();
  std::vector<int32_t> adv;
  adv.reserve(text.size());
  for (char c : text) adv.push_back(t.advance[static_cast<uint8_t>(c)]);
  return adv;
}

Size QtDrawContext::textExtent(std::string_view text) {
  const FontTable& t = table();
  int32_t w = 0;
  for (char c : text) w += t.advance[static_cast<uint8_t>(c)];
  return {w, t.metrics.height};
}

TextMetrics QtDrawContext::textMetrics() {
  TextMetrics m = table().metrics;
  m.weight = state().font.weight;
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
  painter_->setFont(qfont());
  painter_->setPen(ToQColor(state().textColor));
  // Each line is one run of glyphs at the given advances, spaces included,
  // so that a reader of the file finds the line's text as it reads.
  const QString line = StringFromAnsi(text);
  const QPaintEngine* engine = painter_->paintEngine();
  if (engine && engine->type() == QPaintEngine::SVG) {
    if (svgText_) {
      SvgTextLines::Line placed{line, {}};
      int64_t at = x;
      for (size_t i = 0; i < text.size(); ++i) {
        placed.x.push_back(at);
        at += advances[i];
      }
      painter_->drawText(QPointF(static_cast<double>(x), static_cast<double>(baseline)),
                         QStringLiteral("#%1").arg(svgText_->lines.size()));
      svgText_->lines.push_back(std::move(placed));
    } else {
      painter_->drawText(QPointF(static_cast<double>(x), static_cast<double>(baseline)), line);
    }
  } else if (!text.empty()) {
    if (!raw_) raw_ = QRawFont::fromFont(qfont());
    const QList<quint32> glyphs = raw_->glyphIndexesForString(line);
    // A line wholly outside the clip stays out of the device, so that a page
    // of a tiled print carries no text of its neighbours; a line the page
    // shows in part keeps all its glyphs, to be found and copied whole.
    const Rect& clip = state().clip;
    const bool visible =
        !state().clipped ||
        (baseline + m.descent > clip.top && baseline - m.ascent < clip.bottom &&
         x + width + m.maxCharWidth > clip.left && x - m.maxCharWidth < clip.right);
    QList<quint32> shown;
    QList<QPointF> positions;
    int64_t at = x;
    for (qsizetype i = 0; visible && i < glyphs.size() && static_cast<size_t>(i) < text.size();
         ++i) {
      const QPointF point(static_cast<double>(at), static_cast<double>(baseline));
      at += advances[static_cast<size_t>(i)];
      if (glyphs[i] == 0 && text[static_cast<size_t>(i)] != ' ') {
        // A character the face lacks comes from the font's fallback.
        painter_->drawText(point, QString(line[i]));
        continue;
      }
      shown.push_back(glyphs[i]);
      positions.push_back(point);
    }
    if (!shown.isEmpty()) {
      QGlyphRun run;
      run.setRawFont(*raw_);
      run.setGlyphIndexes(shown);
      run.setPositions(positions);
      run.setUnderline(qfont().underline());
      painter_->drawGlyphRun(QPointF(0, 0), run);
    }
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

namespace {

// Pictures are drawn from images made to the size they show at: never
// larger than the DIB, on vector devices no finer than this.
constexpr double kVectorPictureDpi = 300;
// The most pixels one converted image may have (64 MiB); larger pictures
// on raster devices are drawn in bands of this size.
constexpr int64_t kMaxPictureImagePixels = int64_t{16} << 20;
// Converted pictures kept for later paints.
constexpr qsizetype kPictureCacheBytes = qsizetype{256} << 20;

uint64_t g_pictureConversions = 0;

// Converted pictures by block, its serial and the size they were made at.
class PictureCache {
 public:
  const QImage* find(MemHandle block, const Rect& source, QSize size) {
    const uint64_t serial = MemSerial(block);
    for (Entry& e : entries_)
      if (e.block == block && e.serial == serial && e.source == source && e.image.size() == size) {
        e.used = ++clock_;
        return &e.image;
      }
    return nullptr;
  }
  const QImage* put(MemHandle block, const Rect& source, QImage image) {
    // What was made of a block that has changed or gone since is dropped.
    std::erase_if(entries_, [](const Entry& e) { return MemSerial(e.block) != e.serial; });
    // A block keeps the sizes of its last two uses (the view's and an
    // export's): a picture being resized leaves no trail of old sizes.
    auto same = [block](const Entry& e) { return e.block == block; };
    if (std::count_if(entries_.begin(), entries_.end(), same) >= 2) {
      auto oldest = entries_.end();
      for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (same(*it) && (oldest == entries_.end() || it->used < oldest->used)) oldest = it;
      entries_.erase(oldest);
    }
    entries_.push_back({block, MemSerial(block), source, std::move(image), ++clock_});
    for (;;) {
      qsizetype bytes = 0;
      for (const Entry& e : entries_) bytes += e.image.sizeInBytes();
      if (bytes <= kPictureCacheBytes || entries_.size() <= 1) break;
      auto oldest =
          std::min_element(entries_.begin(), entries_.end() - 1,
                           [](const Entry& a, const Entry& b) { return a.used < b.used; });
      entries_.erase(oldest);
    }
    return &entries_.back().image;
  }

 private:
  struct Entry {
    MemHandle block;
    uint64_t serial;
    Rect source;
    QImage image;
    uint64_t used;
  };
  std::vector<Entry> entries_;
  uint64_t clock_ = 0;
};

PictureCache& pictureCache() {
  static PictureCache cache;
  return cache;
}

// Output pixels [window] of the source stretched to `size`; a null image when
// memory is short.
QImage SampledImage(const DibRows& rows, const Rect& source, QSize size, const DibWindow& window) {
  QImage image(window.x1 - window.x0, window.y1 - window.y0, QImage::Format_RGB32);
  if (image.isNull()) return {};
  if (!SampleDib(rows, source.left, source.top, source.width(), source.height(), size.width(),
                 size.height(), window, image.bits(), image.bytesPerLine()))
    return {};
  ++g_pictureConversions;
  return image;
}

}  // namespace

uint64_t PictureConversions() { return g_pictureConversions; }

void QtDrawContext::drawDib(const Rect& dest, std::span<const uint8_t> dib, const Rect& source) {
  paintPicture(dest, source, 0, dib);
}

void QtDrawContext::drawDibBlock(const Rect& dest, MemHandle dib, const Rect& source) {
  paintPicture(dest, source, dib, {});
}

// Anything that cannot be converted (damaged, or memory short) draws
// nothing: the picture's frame, drawn before, is all that shows.
void QtDrawContext::paintPicture(const Rect& dest, const Rect& source, MemHandle block,
                                 std::span<const uint8_t> bytes) {
  if (dest.isEmpty() || source.isEmpty()) return;
  const uint8_t* locked = block ? MemLock(block) : nullptr;
  if (block && !locked) return;
  struct Unlock {
    MemHandle h;
    ~Unlock() { MemUnlock(h); }
  } unlock{locked ? block : 0};
  if (locked) bytes = {locked, MemSize(block)};
  const DibInfo info = ReadDibInfo(bytes);
  if (!info.valid) return;
  const Rect src{std::clamp(source.left, 0, info.width), std::clamp(source.top, 0, info.rows()),
                 std::clamp(source.right, 0, info.width),
                 std::clamp(source.bottom, 0, info.rows())};
  if (src.isEmpty()) return;
  std::optional<DibRows> rows;
  auto reader = [&]() -> const DibRows& {
    if (!rows) rows.emplace(bytes);
    return *rows;
  };

  const QTransform toDevice = painter_->combinedTransform();
  const QRectF onDevice =
      toDevice.mapRect(QRectF(dest.left, dest.top, dest.width(), dest.height()));
  const QPaintEngine* engine = painter_->paintEngine();
  const bool raster =
      engine && (engine->type() == QPaintEngine::Raster ||
                 engine->type() == QPaintEngine::OpenGL2 || engine->type() == QPaintEngine::X11);
  applyRop();

  if (!raster) {
    // Vector devices scale the image themselves: one image per picture,
    // reused on every page it reaches, so that a file embeds it once.
    const double inchesW = dest.width() / unitsPerInch_, inchesH = dest.height() / unitsPerInch_;
    double w = std::min<double>(src.width(), std::ceil(inchesW * kVectorPictureDpi));
    double h = std::min<double>(src.height(), std::ceil(inchesH * kVectorPictureDpi));
    if (w * h > kMaxPictureImagePixels) {
      const double k = std::sqrt(kMaxPictureImagePixels / (w * h));
      w = std::floor(w * k);
      h = std::floor(h * k);
    }
    const QSize size(std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h)));
    const QImage* image = block ? pictureCache().find(block, src, size) : nullptr;
    QImage made;
    if (!image) {
      if (!reader().ok()) return;
      made = SampledImage(reader(), src, size, {0, 0, size.width(), size.height()});
      if (made.isNull()) return;
      image = block ? pictureCache().put(block, src, std::move(made)) : &made;
    }
    // Photos may go out compressed with loss; indexed and small pictures,
    // whose sharp edges that would blur, go out as they are.
    const bool lossless = info.bitCount <= 16 || int64_t{size.width()} * size.height() <= 64 * 64;
    const bool hinted = painter_->testRenderHint(QPainter::LosslessImageRendering);
    painter_->setRenderHint(QPainter::LosslessImageRendering, lossless);
    painter_->drawImage(QRectF(dest.left, dest.top, dest.width(), dest.height()), *image);
    painter_->setRenderHint(QPainter::LosslessImageRendering, hinted);
    return;
  }

  // Raster devices get the picture pixel for pixel at its device size.
  const QRect pixels(QPoint(static_cast<int>(std::lround(onDevice.left())),
                            static_cast<int>(std::lround(onDevice.top()))),
                     QPoint(static_cast<int>(std::lround(onDevice.right())) - 1,
                            static_cast<int>(std::lround(onDevice.bottom())) - 1));
  if (pixels.isEmpty()) return;
  QRect visible = pixels;
  if (const QPaintDevice* dev = painter_->device())
    visible &= QRect(0, 0, dev->width(), dev->height());
  if (painter_->hasClipping())
    visible &= toDevice.mapRect(painter_->clipBoundingRect()).toAlignedRect();
  if (visible.isEmpty()) return;
  painter_->save();
  painter_->resetTransform();
  const QSize size = pixels.size();
  if (int64_t{size.width()} * size.height() <= kMaxPictureImagePixels) {
    const QImage* image = block ? pictureCache().find(block, src, size) : nullptr;
    QImage made;
    if (!image && reader().ok()) {
      made = SampledImage(reader(), src, size, {0, 0, size.width(), size.height()});
      if (!made.isNull()) image = block ? pictureCache().put(block, src, std::move(made)) : &made;
    }
    if (image) painter_->drawImage(pixels.topLeft(), *image);
  } else if (reader().ok()) {
    // Too large to keep: only what shows, band by band.
    const int32_t x0 = visible.left() - pixels.left(), x1 = visible.right() + 1 - pixels.left();
    const int32_t band =
        static_cast<int32_t>(std::max<int64_t>(1, kMaxPictureImagePixels / std::max(1, x1 - x0)));
    for (int32_t y0 = visible.top() - pixels.top(); y0 <= visible.bottom() - pixels.top();
         y0 += band) {
      const int32_t y1 = std::min(y0 + band, visible.bottom() + 1 - pixels.top());
      QImage part = SampledImage(reader(), src, size, {x0, y0, x1, y1});
      if (part.isNull()) break;
      painter_->drawImage(QPoint(pixels.left() + x0, pixels.top() + y0), part);
    }
  }
  painter_->restore();
}

QByteArray ReplaceSvgTextMarkers(const QByteArray& svg, const SvgTextLines& lines) {
  QByteArray out;
  out.reserve(svg.size() + svg.size() / 4);
  qsizetype from = 0;
  for (;;) {
    const qsizetype start = svg.indexOf("<text ", from);
    const qsizetype tagEnd = start < 0 ? -1 : svg.indexOf('>', start);
    const qsizetype close = tagEnd < 0 ? -1 : svg.indexOf("</text>", tagEnd);
    if (close < 0) break;
    const QByteArray content = svg.mid(tagEnd + 1, close - tagEnd - 1);
    bool ok = content.startsWith('#');
    const qulonglong n = ok ? content.mid(1).toULongLong(&ok) : 0;
    const qsizetype xAt = svg.indexOf(" x=\"", start);
    const qsizetype xEnd = xAt < 0 ? -1 : svg.indexOf('"', xAt + 4);
    if (!ok || n >= lines.lines.size() || xAt < 0 || xEnd < 0 || xEnd > tagEnd) {
      out.append(svg.mid(from, close - from));
      from = close;
      continue;
    }
    const SvgTextLines::Line& line = lines.lines[n];
    QByteArray xs;
    for (int64_t x : line.x) {
      if (!xs.isEmpty()) xs.append(' ');
      xs.append(QByteArray::number(static_cast<qlonglong>(x)));
    }
    out.append(svg.mid(from, xAt + 4 - from));
    out.append(xs);
    out.append(svg.mid(xEnd, tagEnd + 1 - xEnd));
    out.append(line.text.toHtmlEscaped().toUtf8());
    from = close;
  }
  out.append(svg.mid(from));
  return out;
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
  fontChanged();
  applyClip();
}

}  // namespace q
