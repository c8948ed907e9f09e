// The drawing surface every chart painter draws on: a device context in chart
// terms. The core draws only through this interface; the platform layer
// implements it on QPainter (widget, image, printer, SVG, PDF), the metafile
// writer implements it on its own, and the tests use a recording context and a
// fixed-metrics context.
//
// The rules are those of the device contexts the charts were first drawn on,
// because the painters' pixel arithmetic depends on them:
// - Coordinates are signed 32-bit integers in the context's units (pixels on
//   screen and in bitmaps, points on the reference context, in print and in
//   vector exports). y grows downward.
// - Rectangles are (left, top, right, bottom) and every filled shape
//   (fillRect, rectangle, roundRect, ellipse, polygon interiors) leaves out
//   its right column and bottom row: a fill of (0, 0, 10, 10) covers pixels
//   0..9 both ways.
// - rectangle, roundRect and ellipse draw their outline with the selected pen
//   and fill with the selected brush. With an InsideFrame pen wider than 1 the
//   outline lies wholly inside the rectangle; other pens are centred on the
//   edge.
// - lineTo draws from the current position to the point and leaves out the
//   end pixel; the point becomes the current position. polyline draws the
//   same way and leaves the current position alone.
// - frameRect draws a one-unit outline of the rectangle with a brush (not the
//   pen), inside the rectangle's (left, top, right - 1, bottom - 1) pixels.
// - Colours are palette codes (see palette.h) resolved through the chart
//   palette; a code outside 0..255 resolves to black. Direct RGB colours
//   exist for the few places that need them.
// - Pen patterns apply only to pens of width 0 and 1; a wider pen is solid
//   whatever its style. Width 0 is a one-unit hairline.
// - Fonts are selected by family name, height and weight. A negative height
//   is the character height (em size) in units, a positive one the cell
//   height (ascent + descent); 0 takes a default size.
// - Text is measured and drawn in the context's units: textExtent's cx is the
//   sum of the glyph advances rounded to whole units (kerning off), cy is the
//   font's ascent plus descent whatever the text. The text alignment decides
//   which point of the text sits on the reference point; with kTaUpdateCp the
//   current position is used instead and advances by the text's width.
// - save() pushes the whole state (objects, colours, modes, clipping,
//   current position); restore() pops it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/memory.h"

namespace q {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool isEmpty() const { return right <= left || bottom <= top; }
  Rect inflated(int32_t dx, int32_t dy) const {
    return {left - dx, top - dy, right + dx, bottom + dy};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A palette colour code (the usual case) or a direct RGB colour.
struct Color {
  int32_t code = 117;  // black
  bool direct = false;
  Rgb rgb{};

  constexpr Color() = default;
  // Any number (or record field) is a palette code.
  template <class T>
  requires std::is_convertible_v<T, int32_t>
  constexpr Color(T paletteCode) : code(static_cast<int32_t>(paletteCode)) {}  // NOLINT
  static constexpr Color Direct(uint8_t r, uint8_t g, uint8_t b) {
    Color c;
    c.code = -1;
    c.direct = true;
    c.rgb = {r, g, b};
    return c;
  }
  friend bool operator==(const Color&, const Color&) = default;
};

// The RGB a colour shows as: direct colours as they are, codes through the
// chart palette (black outside 0..255). Defined with the palette.
Rgb ResolveColor(const Color& c);

enum class PenStyle : uint8_t {
  Solid,
  Dot,
  DashDot,
  DashDotDot,
  Dash,
  Null,         // draws nothing
  InsideFrame,  // solid; outlines of closed shapes stay inside the rectangle
};

struct Pen {
  PenStyle style = PenStyle::Solid;
  int32_t width = 0;  // 0 and 1 are one unit wide
  Color color{};
  static Pen Null() { return {PenStyle::Null, 0, Color{}}; }
  friend bool operator==(const Pen&, const Pen&) = default;
};

enum class BrushStyle : uint8_t {
  Solid,
  Null,       // hollow: shapes are outlined only
  DiagCross,  // cross-hatched in the brush colour, transparent between
};

struct Brush {
  BrushStyle style = BrushStyle::Solid;
  Color color{102};  // white
  static Brush Solid(Color c) { return {BrushStyle::Solid, c}; }
  static Brush Null() { return {BrushStyle::Null, Color{}}; }
  friend bool operator==(const Brush&, const Brush&) = default;
};

constexpr int32_t kFontNormal = 400;
constexpr int32_t kFontBold = 700;

struct FontSpec {
  std::string face;    // family name; "" lets the context choose
  int32_t height = 0;  // < 0 em size, > 0 cell height, in units
  int32_t weight = kFontNormal;
  bool italic = false;
  bool underline = false;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Metrics of the selected font, in the context's units.
struct TextMetrics {
  int32_t height = 0;  // ascent + descent
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internalLeading = 0;
  int32_t externalLeading = 0;
  int32_t aveCharWidth = 0;
  int32_t maxCharWidth = 0;
  int32_t weight = kFontNormal;
  friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

// Text alignment flags; the values are those stored by older tools.
constexpr uint32_t kTaLeft = 0;
constexpr uint32_t kTaUpdateCp = 1;
constexpr uint32_t kTaRight = 2;
constexpr uint32_t kTaCenter = 6;
constexpr uint32_t kTaTop = 0;
constexpr uint32_t kTaBottom = 8;
constexpr uint32_t kTaBaseline = 24;
constexpr uint32_t kTaHorizontalMask = 6;
constexpr uint32_t kTaVerticalMask = 24;

enum class BkMode : uint8_t { Transparent = 1, Opaque = 2 };

// How the pen combines with what is already there (outline feedback).
enum class Rop2 : uint8_t { CopyPen, XorPen, Not };

struct DeviceCaps {
  int32_t logPixelsX = 72;  // units per inch
  int32_t logPixelsY = 72;
  int32_t width = 0;  // drawable size in units (0 when unbounded)
  int32_t height = 0;
};

// How a pass maps chart units onto the context it draws on: chart point
// (x, y) lands at ((x - originX) / zoom, (y - originY) / zoom), each
// coordinate truncated toward zero on its own. Each pass computes its own
// (the screen from the view, a printed page from its place in the page
// grid, an export from its size) and sets it on its target; the painters
// read it from there.
struct ViewMapping {
  int32_t zoom = 1;     // chart units per target unit, 1..10
  int32_t originX = 0;  // chart point at the target's top-left
  int32_t originY = 0;
  int32_t width = 0;  // the drawn area in target units, which lines clip to
  int32_t height = 0;
  Rect clip{};  // the clipping rectangle in target units (frames, arrowheads, rows)
  // The chart point a target pixel shows (hit testing goes this way).
  int32_t chartX(int px) const { return px * zoom + originX; }
  int32_t chartY(int py) const { return py * zoom + originY; }
  friend bool operator==(const ViewMapping&, const ViewMapping&) = default;
};

// Everything save() keeps.
struct DcState {
  Pen pen{};
  Brush brush{};
  FontSpec font{};
  Color textColor{117};
  Color bkColor{102};
  BkMode bkMode = BkMode::Opaque;
  uint32_t textAlign = kTaLeft | kTaTop;
  Rop2 rop2 = Rop2::CopyPen;
  Point position{};
  bool clipped = false;
  Rect clip{};  // valid when clipped
};

class DrawContext {
 public:
  virtual ~DrawContext() = default;

  virtual DeviceCaps caps() const = 0;

  // Object selection. Each returns what was selected before, so a painter can
  // put the target's own object back when it is done.
  virtual Pen selectPen(const Pen& pen);
  virtual Brush selectBrush(const Brush& brush);
  virtual FontSpec selectFont(const FontSpec& font);
  virtual Color setTextColor(Color c);
  virtual Color setBkColor(Color c);
  virtual BkMode setBkMode(BkMode m);
  virtual uint32_t setTextAlign(uint32_t flags);
  virtual Rop2 setRop2(Rop2 r);
  // The chart palette is the only palette; this marks where a painter asks
  // for it so that contexts with a device palette can realise it.
  virtual void useChartPalette() {}

  const DcState& state() const { return state_; }
  const Pen& pen() const { return state_.pen; }
  const Brush& brush() const { return state_.brush; }
  const FontSpec& font() const { return state_.font; }
  uint32_t textAlign() const { return state_.textAlign; }
  Point currentPosition() const { return state_.position; }

  // Lines and shapes.
  virtual void moveTo(Point p);
  virtual void lineTo(Point p) = 0;
  virtual void polyline(std::span<const Point> points) = 0;
  // Filled with the brush (winding rule), outlined with the pen.
  virtual void polygon(std::span<const Point> points) = 0;
  virtual void rectangle(const Rect& r) = 0;
  // Corners are quarters of an ellipse ellipseWidth x ellipseHeight.
  virtual void roundRect(const Rect& r, int32_t ellipseWidth, int32_t ellipseHeight) = 0;
  virtual void ellipse(const Rect& r) = 0;
  // Counter-clockwise arc of the ellipse in r from the ray through start to
  // the ray through end, with the pen.
  virtual void arc(const Rect& r, Point start, Point end) = 0;
  virtual void fillRect(const Rect& r, const Brush& brush) = 0;
  virtual void frameRect(const Rect& r, const Brush& brush) = 0;
  virtual void setPixel(Point p, Color c) = 0;

  // Text (8-bit Windows-1252). textOut places the text by the alignment;
  // extTextOut places glyph i at the sum of advances[0..i-1] from the
  // reference point (missing advances fall back to the font's own).
  virtual void textOut(Point p, std::string_view text) = 0;
  virtual void extTextOut(Point p, std::string_view text, std::span<const int32_t> advances) = 0;
  virtual Size textExtent(std::string_view text) = 0;
  virtual TextMetrics textMetrics() = 0;
  // The advance of each character of the text in this context's units,
  // rounded so that their sum is textExtent(text).cx.
  virtual std::vector<int32_t> charAdvances(std::string_view text) = 0;

  // A packed device-independent bitmap (header, colour table, bits) stretched
  // from its source rectangle (in DIB pixels, top-down) to dest.
  virtual void drawDib(const Rect& dest, std::span<const uint8_t> packedDib,
                       const Rect& source) = 0;
  // The same for a picture's DIB block. A context may keep what it made of
  // the block for as long as the block stays the same (MemSerial), so that a
  // picture is converted once, not on every paint.
  virtual void drawDibBlock(const Rect& dest, MemHandle dib, const Rect& source);

  // Clipping, in the context's units.
  virtual void setClipRect(const Rect& r);
  virtual void intersectClipRect(const Rect& r);
  virtual void clearClip();

  // Returns the depth after saving; restore(-1) pops one level, restore(n)
  // returns to the state saved at depth n.
  virtual int save();
  virtual void restore(int depth = -1);

  // The view mapping of the pass drawing on this context (not part of the
  // saved state: a pass sets it, see ViewMappingScope).
  const ViewMapping& view() const { return view_; }
  void setView(const ViewMapping& view) { view_ = view; }

 protected:
  DcState& mutableState() { return state_; }
  // Called after restore() has replaced the state, so an implementation can
  // re-apply it to its device.
  virtual void stateRestored() {}

 private:
  DcState state_;
  std::vector<DcState> saved_;
  ViewMapping view_;
};

// Gives a context a view mapping for a scope and puts its previous one back.
class ViewMappingScope {
 public:
  ViewMappingScope(DrawContext& dc, const ViewMapping& view) : dc_(dc), previous_(dc.view()) {
    dc.setView(view);
  }
  ~ViewMappingScope() { dc_.setView(previous_); }
  ViewMappingScope(const ViewMappingScope&) = delete;
  ViewMappingScope& operator=(const ViewMappingScope&) = delete;

 private:
  DrawContext& dc_;
  ViewMapping previous_;
};

}  // namespace q
