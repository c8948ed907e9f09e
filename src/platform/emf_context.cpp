// The only file that talks to the metafile library.
#include "platform/emf_context.h"

#include <algorithm>
#include <cmath>

#include "pictures/dib.h"
#include "platform/qt_draw_context.h"
#include "render/palette.h"

// Last, because its headers define min and max as macros.
#define NOMINMAX 1
#include <libEMF/emf.h>
#undef min
#undef max

namespace q {
namespace {

std::u16string Wide(std::string_view text) {
  const QString s = StringFromAnsi(text);
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                        static_cast<size_t>(s.size()));
}

const WCHAR* W(const std::u16string& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }

COLORREF Ref(const Color& c) {
  Rgb rgb = ResolveColor(c);
  return RGB(rgb.r, rgb.g, rgb.b);
}

int PenStyleOf(PenStyle s) {
  switch (s) {
    case PenStyle::Dot: return PS_DOT;
    case PenStyle::DashDot: return PS_DASHDOT;
    case PenStyle::DashDotDot: return PS_DASHDOTDOT;
    case PenStyle::Dash: return PS_DASH;
    case PenStyle::Null: return PS_NULL;
    case PenStyle::InsideFrame: return PS_INSIDEFRAME;
    default: return PS_SOLID;
  }
}

}  // namespace

// The metafile library keeps no bitmaps; each one is marked in the record
// stream with a miter-limit record carrying this base plus its number, and
// the marker is replaced by the bitmap's record once the file is complete.
constexpr uint32_t kDibMarkerBase = 12000000;
constexpr uint32_t kEmrSetMiterLimit = 58;
constexpr uint32_t kEmrStretchDibits = 81;

struct PendingDib {
  Rect dest;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bits;  // 24-bit bottom-up rows
};

struct EmfContext::Impl {
  HDC dc = 0;
  std::FILE* file = nullptr;
  int32_t dpiX = 96, dpiY = 96;
  std::vector<PendingDib> dibs;
  HPEN pen = 0;  // the objects this context made and has selected
  HBRUSH brush = 0;
  HFONT font = 0;
  bool finished = false;

  template <class H>
  void replace(H& slot, H made) {
    SelectObject(dc, made);
    if (slot) DeleteObject(slot);
    slot = made;
  }
};

EmfContext::EmfContext(std::FILE* file, Size frame, DrawContext& measure,
                       const std::u16string& description)
    : impl_(std::make_unique<Impl>()), measure_(measure), frame_(frame) {
  // The frame is given in hundredths of a millimetre.
  RECT r{0, 0, static_cast<LONG>(int64_t{frame.cx} * 2540 / 72),
         static_cast<LONG>(int64_t{frame.cy} * 2540 / 72)};
  std::u16string desc = description;
  desc.push_back(0);
  desc.push_back(0);
  impl_->dc = file ? CreateEnhMetaFileWithFILEW(0, file, &r, W(desc)) : 0;
  if (!impl_->dc) return;
  // One unit per point whatever the reference device's resolution.
  impl_->file = file;
  impl_->dpiX = std::max(1, GetDeviceCaps(impl_->dc, LOGPIXELSX));
  impl_->dpiY = std::max(1, GetDeviceCaps(impl_->dc, LOGPIXELSY));
  SetMapMode(impl_->dc, MM_ANISOTROPIC);
  SetWindowExtEx(impl_->dc, 72, 72, nullptr);
  SetViewportExtEx(impl_->dc, impl_->dpiX, impl_->dpiY, nullptr);
  stateRestored();
}

EmfContext::~EmfContext() {
  if (impl_->dc && !impl_->finished) finish();
}

bool EmfContext::ok() const { return impl_->dc != 0 && !impl_->finished; }

bool EmfContext::finish() {
  if (!ok()) return false;
  impl_->finished = true;
  // Put the stock objects back so that the ones made here can go.
  SelectObject(impl_->dc, GetStockObject(BLACK_PEN));
  SelectObject(impl_->dc, GetStockObject(WHITE_BRUSH));
  SelectObject(impl_->dc, GetStockObject(SYSTEM_FONT));
  if (impl_->pen) DeleteObject(impl_->pen);
  if (impl_->brush) DeleteObject(impl_->brush);
  if (impl_->font) DeleteObject(impl_->font);
  impl_->pen = 0;
  impl_->brush = 0;
  impl_->font = 0;
  HENHMETAFILE mf = CloseEnhMetaFileWithFILE(impl_->dc);
  impl_->dc = 0;
  if (!mf) return false;
  DeleteEnhMetaFile(mf);
  return insertDibs() && fixBounds();
}

// The metafile library leaves out of its bounds what text and bitmaps
// cover, so readers that trust the bounds would cut the chart off. The
// bounds (inclusive reference-device pixels) are widened to the frame. Its
// reference device (a 1024 x 768 screen of 320 x 240 mm, about 81 dpi) does
// not match the resolution the drawing is mapped at, and readers that scale
// by it would show the chart too large for its frame: the header states a
// device of the mapping's resolution, 10 by 5 inches.
bool EmfContext::fixBounds() {
  std::FILE* f = impl_->file;
  uint8_t h[108] = {};
  if (!f || std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0) return false;
  if (std::fread(h, 1, 88, f) != 88) return false;
  auto get = [&](size_t at) {
    return static_cast<int32_t>(uint32_t{h[at]} | uint32_t{h[at + 1]} << 8 |
                                uint32_t{h[at + 2]} << 16 | uint32_t{h[at + 3]} << 24);
  };
  auto put = [&](size_t at, int64_t v) {
    const auto x = static_cast<uint32_t>(static_cast<int32_t>(v));
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(x >> (8 * i));
  };
  const size_t headerSize = std::min<size_t>(sizeof h, static_cast<uint32_t>(get(4)));
  if (headerSize > 88 && std::fread(h + 88, 1, headerSize - 88, f) != headerSize - 88) return false;
  const int64_t right = int64_t{frame_.cx} * impl_->dpiX / 72 - 1;
  const int64_t bottom = int64_t{frame_.cy} * impl_->dpiY / 72 - 1;
  put(8, std::min<int64_t>(get(8), 0));
  put(12, std::min<int64_t>(get(12), 0));
  put(16, std::max<int64_t>(get(16), right));
  put(20, std::max<int64_t>(get(20), bottom));
  put(72, int64_t{impl_->dpiX} * 10);  // szlDevice
  put(76, int64_t{impl_->dpiY} * 5);
  put(80, 254);  // szlMillimeters
  put(84, 127);
  if (headerSize >= 108) {
    put(100, 254000);  // szlMicrometers
    put(104, 127000);
  }
  return std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(h, 1, headerSize, f) == headerSize &&
         std::fflush(f) == 0;
}

namespace {

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
  return uint32_t{v[at]} | uint32_t{v[at + 1]} << 8 | uint32_t{v[at + 2]} << 16 |
         uint32_t{v[at + 3]} << 24;
}

void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

}  // namespace

bool EmfContext::insertDibs() {
  if (impl_->dibs.empty()) return true;
  std::FILE* f = impl_->file;
  if (!f || std::fflush(f) != 0 || std::fseek(f, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(f);
  if (size < 88 || std::fseek(f, 0, SEEK_SET) != 0) return false;
  std::vector<uint8_t> in(static_cast<size_t>(size));
  if (std::fread(in.data(), 1, in.size(), f) != in.size()) return false;

  std::vector<uint8_t> out;
  out.reserve(in.size());
  Rect bounds{static_cast<int32_t>(Get32(in, 8)), static_cast<int32_t>(Get32(in, 12)),
              static_cast<int32_t>(Get32(in, 16)), static_cast<int32_t>(Get32(in, 20))};
  size_t at = 0;
  while (at + 8 <= in.size()) {
    const uint32_t type = Get32(in, at), recordSize = Get32(in, at + 4);
    if (recordSize < 8 || at + recordSize > in.size()) return false;
    const uint32_t mark = recordSize == 12 ? Get32(in, at + 8) - kDibMarkerBase : UINT32_MAX;
    if (type != kEmrSetMiterLimit || mark >= impl_->dibs.size()) {
      out.insert(out.end(), in.begin() + at, in.begin() + at + recordSize);
      at += recordSize;
      continue;
    }
    const PendingDib& d = impl_->dibs[mark];
    // The bounds are in reference-device pixels, inclusive.
    const Rect dev{d.dest.left * impl_->dpiX / 72, d.dest.top * impl_->dpiY / 72,
                   d.dest.right * impl_->dpiX / 72 - 1, d.dest.bottom * impl_->dpiY / 72 - 1};
    bounds = {std::min(bounds.left, dev.left), std::min(bounds.top, dev.top),
              std::max(bounds.right, dev.right), std::max(bounds.bottom, dev.bottom)};
    const uint32_t bitsBytes = static_cast<uint32_t>(d.bits.size());
    Put32(out, kEmrStretchDibits);
    Put32(out, 80 + kInfoHeaderSize + bitsBytes);
    for (int32_t v : {dev.left, dev.top, dev.right, dev.bottom})
      Put32(out, static_cast<uint32_t>(v));
    for (int32_t v : {d.dest.left, d.dest.top, 0, 0, d.width, d.height})
      Put32(out, static_cast<uint32_t>(v));
    for (uint32_t v : {80u, kInfoHeaderSize, 80u + kInfoHeaderSize, bitsBytes}) Put32(out, v);
    Put32(out, DIB_RGB_COLORS);
    Put32(out, SRCCOPY);
    Put32(out, static_cast<uint32_t>(d.dest.width()));
    Put32(out, static_cast<uint32_t>(d.dest.height()));
    // The bitmap: its info header, then the rows.
    for (uint32_t v :
         {kInfoHeaderSize, static_cast<uint32_t>(d.width), static_cast<uint32_t>(d.height),
          1u | (24u << 16), uint32_t{BI_RGB}, bitsBytes, 0u, 0u, 0u, 0u})
      Put32(out, v);
    out.insert(out.end(), d.bits.begin(), d.bits.end());
    at += recordSize;
  }
  if (at != in.size()) return false;
  Set32(out, 8, static_cast<uint32_t>(bounds.left));
  Set32(out, 12, static_cast<uint32_t>(bounds.top));
  Set32(out, 16, static_cast<uint32_t>(bounds.right));
  Set32(out, 20, static_cast<uint32_t>(bounds.bottom));
  Set32(out, 48, static_cast<uint32_t>(out.size()));
  impl_->dibs.clear();
  // Every bitmap record is longer than its marker: the file only grows.
  return std::fseek(f, 0, SEEK_SET) == 0 &&
         std::fwrite(out.data(), 1, out.size(), f) == out.size() && std::fflush(f) == 0;
}

DeviceCaps EmfContext::caps() const { return {72, 72, frame_.cx, frame_.cy}; }

Pen EmfContext::selectPen(const Pen& pen) {
  Pen old = DrawContext::selectPen(pen);
  if (!ok()) return old;
  int width = pen.style == PenStyle::Null ? 0 : std::max(0, pen.width);
  impl_->replace(impl_->pen, CreatePen(PenStyleOf(pen.style), width, Ref(pen.color)));
  return old;
}

Brush EmfContext::selectBrush(const Brush& brush) {
  Brush old = DrawContext::selectBrush(brush);
  if (!ok()) return old;
  LOGBRUSH lb{};
  lb.lbColor = Ref(brush.color);
  if (brush.style == BrushStyle::Null) {
    lb.lbStyle = BS_NULL;
  } else if (brush.style == BrushStyle::DiagCross) {
    lb.lbStyle = BS_HATCHED;
    lb.lbHatch = HS_DIAGCROSS;
  } else {
    lb.lbStyle = BS_SOLID;
  }
  impl_->replace(impl_->brush, CreateBrushIndirect(&lb));
  return old;
}

FontSpec EmfContext::selectFont(const FontSpec& font) {
  FontSpec old = DrawContext::selectFont(font);
  measure_.selectFont(font);
  if (!ok()) return old;
  LOGFONTW lf{};
  lf.lfHeight = font.height;
  lf.lfWeight = font.weight;
  lf.lfItalic = font.italic ? 1 : 0;
  lf.lfUnderline = font.underline ? 1 : 0;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  std::u16string face = Wide(font.face.substr(0, LF_FACESIZE - 1));
  std::copy(face.begin(), face.end(), reinterpret_cast<char16_t*>(lf.lfFaceName));
  impl_->replace(impl_->font, CreateFontIndirectW(&lf));
  return old;
}

Color EmfContext::setTextColor(Color c) {
  Color old = DrawContext::setTextColor(c);
  if (ok()) SetTextColor(impl_->dc, Ref(c));
  return old;
}

Color EmfContext::setBkColor(Color c) {
  Color old = DrawContext::setBkColor(c);
  if (ok()) SetBkColor(impl_->dc, Ref(c));
  return old;
}

BkMode EmfContext::setBkMode(BkMode m) {
  BkMode old = DrawContext::setBkMode(m);
  if (ok()) SetBkMode(impl_->dc, m == BkMode::Transparent ? TRANSPARENT : OPAQUE);
  return old;
}

uint32_t EmfContext::setTextAlign(uint32_t flags) {
  uint32_t old = DrawContext::setTextAlign(flags);
  if (ok()) SetTextAlign(impl_->dc, flags);
  return old;
}

void EmfContext::stateRestored() {
  // The saved state is applied again object by object, so that no restored
  // selection can name an object that was deleted since.
  const DcState s = state();
  selectPen(s.pen);
  selectBrush(s.brush);
  selectFont(s.font);
  setTextColor(s.textColor);
  setBkColor(s.bkColor);
  setBkMode(s.bkMode);
  setTextAlign(s.textAlign);
  moveTo(s.position);
}

void EmfContext::moveTo(Point p) {
  DrawContext::moveTo(p);
  if (ok()) MoveToEx(impl_->dc, p.x, p.y, nullptr);
}

void EmfContext::lineTo(Point p) {
  DrawContext::moveTo(p);
  if (ok()) LineTo(impl_->dc, p.x, p.y);
}

namespace {
std::vector<POINT> Points(std::span<const Point> points) {
  std::vector<POINT> v(points.size());
  for (size_t i = 0; i < points.size(); ++i) v[i] = {points[i].x, points[i].y};
  return v;
}
}  // namespace

void EmfContext::polyline(std::span<const Point> points) {
  if (!ok() || points.size() < 2) return;
  std::vector<POINT> v = Points(points);
  Polyline(impl_->dc, v.data(), static_cast<INT>(v.size()));
}

void EmfContext::polygon(std::span<const Point> points) {
  if (!ok() || points.size() < 2) return;
  std::vector<POINT> v = Points(points);
  SetPolyFillMode(impl_->dc, WINDING);
  Polygon(impl_->dc, v.data(), static_cast<INT>(v.size()));
}

void EmfContext::rectangle(const Rect& r) {
  if (ok()) Rectangle(impl_->dc, r.left, r.top, r.right, r.bottom);
}

void EmfContext::roundRect(const Rect& r, int32_t ew, int32_t eh) {
  if (!ok()) return;
  // No round-rectangle record here: the outline as a polygon of quarter
  // ellipses, eight steps each.
  const double rx = std::min<double>(std::abs(ew), r.width()) / 2.0;
  const double ry = std::min<double>(std::abs(eh), r.height()) / 2.0;
  const double cx[4] = {r.right - rx, r.left + rx, r.left + rx, r.right - rx};
  const double cy[4] = {r.top + ry, r.top + ry, r.bottom - ry, r.bottom - ry};
  std::vector<Point> pts;
  for (int q = 0; q < 4; ++q)
    for (int i = 0; i <= 8; ++i) {
      double a = (q * 90 + i * 90.0 / 8) * M_PI / 180.0;
      pts.push_back({static_cast<int32_t>(std::lround(cx[q] + rx * std::cos(a))),
                     static_cast<int32_t>(std::lround(cy[q] - ry * std::sin(a)))});
    }
  polygon(pts);
}

void EmfContext::ellipse(const Rect& r) {
  if (ok()) Ellipse(impl_->dc, r.left, r.top, r.right, r.bottom);
}

void EmfContext::arc(const Rect& r, Point start, Point end) {
  if (ok()) Arc(impl_->dc, r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y);
}

void EmfContext::fillRect(const Rect& r, const Brush& brush) {
  if (!ok() || r.isEmpty()) return;
  Pen oldPen = state().pen;
  Brush oldBrush = state().brush;
  selectPen(Pen::Null());
  selectBrush(brush);
  // Without a pen the rectangle shrinks by one unit; grow it back so the fill
  // covers exactly the rectangle less its right column and bottom row.
  Rectangle(impl_->dc, r.left, r.top, r.right + 1, r.bottom + 1);
  selectBrush(oldBrush);
  selectPen(oldPen);
}

void EmfContext::frameRect(const Rect& r, const Brush& brush) {
  if (!ok() || r.isEmpty()) return;
  fillRect({r.left, r.top, r.right, r.top + 1}, brush);
  fillRect({r.left, r.bottom - 1, r.right, r.bottom}, brush);
  fillRect({r.left, r.top, r.left + 1, r.bottom}, brush);
  fillRect({r.right - 1, r.top, r.right, r.bottom}, brush);
}

void EmfContext::setPixel(Point p, Color c) {
  if (ok()) SetPixel(impl_->dc, p.x, p.y, Ref(c));
}

void EmfContext::textOut(Point p, std::string_view text) { extTextOut(p, text, {}); }

void EmfContext::extTextOut(Point p, std::string_view text, std::span<const int32_t> advances) {
  if (!ok() || text.empty()) return;
  std::u16string w = Wide(text);
  // The metafile carries the measured advances, so every reader sets the
  // characters where this program measured them.
  std::vector<int32_t> own = measure_.charAdvances(text);
  std::vector<INT> dx(w.size());
  for (size_t i = 0; i < dx.size(); ++i)
    dx[i] = i < advances.size() ? advances[i] : i < own.size() ? own[i] : 0;
  ExtTextOutW(impl_->dc, p.x, p.y, 0, nullptr, W(w), static_cast<UINT>(w.size()), dx.data());
  if (state().textAlign & kTaUpdateCp) {
    int32_t sum = 0;
    for (INT d : dx) sum += d;
    DrawContext::moveTo({state().position.x + sum, state().position.y});
  }
}

Size EmfContext::textExtent(std::string_view text) { return measure_.textExtent(text); }

TextMetrics EmfContext::textMetrics() { return measure_.textMetrics(); }

std::vector<int32_t> EmfContext::charAdvances(std::string_view text) {
  return measure_.charAdvances(text);
}

void EmfContext::drawDib(const Rect& dest, std::span<const uint8_t> packedDib, const Rect& source) {
  if (!ok() || dest.isEmpty()) return;
  const DibRows rows(packedDib);
  if (!rows.ok()) return;
  const DibInfo& info = rows.info();
  Rect s = source;
  s.left = std::clamp(s.left, 0, info.width);
  s.right = std::clamp(s.right, s.left, info.width);
  s.top = std::clamp(s.top, 0, info.rows());
  s.bottom = std::clamp(s.bottom, s.top, info.rows());
  if (s.isEmpty()) return;
  // Every DIB kind goes out as the one all readers know, 24-bit bottom-up,
  // at most as fine as a 300-dpi print of it needs (the frame is in points).
  const int32_t w = static_cast<int32_t>(
      std::clamp<int64_t>((int64_t{dest.width()} * 300 + 71) / 72, 1, s.width()));
  const int32_t h = static_cast<int32_t>(
      std::clamp<int64_t>((int64_t{dest.height()} * 300 + 71) / 72, 1, s.height()));
  const uint64_t stride = (uint64_t{static_cast<uint32_t>(w)} * 24 + 31) / 32 * 4;
  if (stride * static_cast<uint64_t>(h) + 4 * uint64_t{static_cast<uint32_t>(w)} >
      kMaxDibImageBytes)
    return;
  PendingDib pending{dest, w, h, {}};
  try {
    pending.bits.resize(stride * static_cast<size_t>(h));
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int32_t y = 0; y < h; ++y) {
      if (!SampleDib(rows, s.left, s.top, s.width(), s.height(), w, h, {0, y, w, y + 1},
                     reinterpret_cast<uint8_t*>(row.data()), 0))
        return;
      uint8_t* dst = pending.bits.data() + static_cast<size_t>(h - 1 - y) * stride;
      for (int32_t x = 0; x < w; ++x) {
        dst[3 * x] = static_cast<uint8_t>(row[static_cast<size_t>(x)]);
        dst[3 * x + 1] = static_cast<uint8_t>(row[static_cast<size_t>(x)] >> 8);
        dst[3 * x + 2] = static_cast<uint8_t>(row[static_cast<size_t>(x)] >> 16);
      }
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  SetMiterLimit(impl_->dc, static_cast<FLOAT>(kDibMarkerBase + impl_->dibs.size()), nullptr);
  impl_->dibs.push_back(std::move(pending));
}

}  // namespace q
