/*
 * Turns drawing calls into plain records of a name, numbers and text that tests can compare or
 * print. An override flattens its arguments into one list and passes it to add, which appends to
 * calls. Operations that change the context's state also go on to DrawContext, so font-based
 * metrics, the position and clipping still follow the calls; shapes, text and pictures are only
 * recorded. The order of the numbers in a record is what tests compare against, so changing it
 * changes their expected values.
 */
#include "support/recording_context.h"

#include <sstream>

namespace q::test {
namespace {

std::vector<int64_t> RectArgs(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Alternates x and y, so points (1,2) and (3,4) become 1, 2, 3, 4; an empty span gives an empty
// list.
std::vector<int64_t> PointArgs(std::span<const Point> pts) {
  std::vector<int64_t> a;
  for (const Point& p : pts) {
    a.push_back(p.x);
    a.push_back(p.y);
  }
  return a;
}

std::vector<int64_t> Concat(std::vector<int64_t> a, const std::vector<int64_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// Direct colours start one above the largest RGB value, 0xFFFFFF, so direct black is 0x1000000 and
// does not look like colour code 0.
int64_t ColorArg(const Color& c) {
  if (!c.direct) return c.code;
  return 0x1000000 + (int64_t{c.rgb.r} << 16) + (int64_t{c.rgb.g} << 8) + c.rgb.b;
}

// Gives forms such as moveTo(3,4) and textOut(3,4,"Hi"). Empty text is left out together with its
// quotes, and quotes inside the text are not escaped.
std::string ToString(const DrawCall& c) {
  std::ostringstream s;
  s << c.op << "(";
  for (size_t i = 0; i < c.args.size(); ++i) s << (i ? "," : "") << c.args[i];
  if (!c.text.empty()) s << (c.args.empty() ? "" : ",") << '"' << c.text << '"';
  s << ")";
  return s.str();
}

// GoogleTest finds this by argument-dependent lookup and uses it to show a DrawCall in a failed
// comparison; without it the message would be far harder to read.
void PrintTo(const DrawCall& c, std::ostream* os) { *os << ToString(c); }

std::vector<DrawCall> RecordingContext::only(std::initializer_list<std::string_view> ops) const {
  std::vector<DrawCall> out;
  for (const DrawCall& c : calls)
    for (std::string_view op : ops)
      if (c.op == op) {
        // Copies a call once even if its name is listed twice. The outer loop runs over the calls,
        // so the result keeps drawing order, not the order of the names.
        out.push_back(c);
        break;
      }
  return out;
}

std::string RecordingContext::dump() const {
  std::string s;
  for (const DrawCall& c : calls) s += ToString(c) + "\n";
  return s;
}

void RecordingContext::add(std::string op, std::vector<int64_t> args, std::string text) {
  calls.push_back({std::move(op), std::move(args), std::move(text)});
}

// selectPen(style, width, colour)
Pen RecordingContext::selectPen(const Pen& pen) {
  // Records the pen asked for, while the return value comes from the base class, as in the other
  // state setters below.
  add("selectPen", {static_cast<int64_t>(pen.style), pen.width, ColorArg(pen.color)});
  return DrawContext::selectPen(pen);
}
// selectBrush(style, colour)
Brush RecordingContext::selectBrush(const Brush& brush) {
  add("selectBrush", {static_cast<int64_t>(brush.style), ColorArg(brush.color)});
  return DrawContext::selectBrush(brush);
}
// selectFont(height, weight, italic, underline, "face")
FontSpec RecordingContext::selectFont(const FontSpec& font) {
  add("selectFont", {font.height, font.weight, font.italic, font.underline}, font.face);
  return DrawContext::selectFont(font);
}
Color RecordingContext::setTextColor(Color c) {
  add("setTextColor", {ColorArg(c)});
  return DrawContext::setTextColor(c);
}
Color RecordingContext::setBkColor(Color c) {
  add("setBkColor", {ColorArg(c)});
  return DrawContext::setBkColor(c);
}
BkMode RecordingContext::setBkMode(BkMode m) {
  add("setBkMode", {static_cast<int64_t>(m)});
  return DrawContext::setBkMode(m);
}
uint32_t RecordingContext::setTextAlign(uint32_t flags) {
  add("setTextAlign", {flags});
  return DrawContext::setTextAlign(flags);
}
Rop2 RecordingContext::setRop2(Rop2 r) {
  add("setRop2", {static_cast<int64_t>(r)});
  return DrawContext::setRop2(r);
}
// Only recorded; unlike the setters above, nothing is passed on to the base class.
void RecordingContext::useChartPalette() { add("useChartPalette", {}); }

void RecordingContext::moveTo(Point p) {
  add("moveTo", {p.x, p.y});
  DrawContext::moveTo(p);
}
void RecordingContext::lineTo(Point p) {
  add("lineTo", {p.x, p.y});
  // Calls DrawContext::moveTo by its qualified name to update the position.
  // FixedMetricsContext::lineTo would reach the virtual moveTo and add a second, false "moveTo"
  // record.
  DrawContext::moveTo(p);
}
void RecordingContext::polyline(std::span<const Point> points) {
  add("polyline", PointArgs(points));
}
void RecordingContext::polygon(std::span<const Point> points) { add("polygon", PointArgs(points)); }
void RecordingContext::rectangle(const Rect& r) { add("rectangle", RectArgs(r)); }
void RecordingContext::roundRect(const Rect& r, int32_t ew, int32_t eh) {
  add("roundRect", Concat(RectArgs(r), {ew, eh}));
}
void RecordingContext::ellipse(const Rect& r) { add("ellipse", RectArgs(r)); }
void RecordingContext::arc(const Rect& r, Point start, Point end) {
  add("arc", Concat(RectArgs(r), {start.x, start.y, end.x, end.y}));
}
// fillRect(l, t, r, b, brush style, colour)
void RecordingContext::fillRect(const Rect& r, const Brush& brush) {
  add("fillRect", Concat(RectArgs(r), {static_cast<int64_t>(brush.style), ColorArg(brush.color)}));
}
void RecordingContext::frameRect(const Rect& r, const Brush& brush) {
  add("frameRect", Concat(RectArgs(r), {static_cast<int64_t>(brush.style), ColorArg(brush.color)}));
}
void RecordingContext::setPixel(Point p, Color c) { add("setPixel", {p.x, p.y, ColorArg(c)}); }
void RecordingContext::textOut(Point p, std::string_view text) {
  add("textOut", {p.x, p.y}, std::string(text));
}
// extTextOut(x, y, advances..., "text")
void RecordingContext::extTextOut(Point p, std::string_view text,
                                  std::span<const int32_t> advances) {
  // Position first, then one number per advance; with no advances the record differs from textOut
  // only in its name.
  std::vector<int64_t> a{p.x, p.y};
  a.insert(a.end(), advances.begin(), advances.end());
  add("extTextOut", std::move(a), std::string(text));
}
// drawDib(dest l, t, r, b, source l, t, r, b, bytes)
void RecordingContext::drawDib(const Rect& dest, std::span<const uint8_t> dib, const Rect& source) {
  // Keeps the picture's length, not its bytes, so two different DIBs of equal size drawn to and
  // from the same rectangles compare equal.
  add("drawDib",
      Concat(Concat(RectArgs(dest), RectArgs(source)), {static_cast<int64_t>(dib.size())}));
}
void RecordingContext::setClipRect(const Rect& r) {
  add("setClipRect", RectArgs(r));
  DrawContext::setClipRect(r);
}
void RecordingContext::intersectClipRect(const Rect& r) {
  add("intersectClipRect", RectArgs(r));
  DrawContext::intersectClipRect(r);
}
void RecordingContext::clearClip() {
  add("clearClip", {});
  DrawContext::clearClip();
}
int RecordingContext::save() {
  // The base class goes first because the depth it returns is the argument to record, and tests
  // can match it with the depth of a later restore.
  int d = DrawContext::save();
  add("save", {d});
  return d;
}
void RecordingContext::restore(int depth) {
  // Records the depth as passed, so a call with the default shows -1, not the level that was
  // reached.
  add("restore", {depth});
  DrawContext::restore(depth);
}

}  // namespace q::test
