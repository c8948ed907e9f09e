// A drawing context that keeps every drawing call and its arguments as data,
// so painter tests compare what was drawn instead of pixels. Text metrics are
// those of FixedMetricsContext.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "support/fixed_metrics_context.h"

namespace q::test {

struct DrawCall {
  std::string op;             // "lineTo", "selectPen", ...
  std::vector<int64_t> args;  // numbers in call order (see recording_context.cpp)
  std::string text;           // the text of text calls
  friend bool operator==(const DrawCall&, const DrawCall&) = default;
};
std::string ToString(const DrawCall& c);
void PrintTo(const DrawCall& c, std::ostream* os);

// A colour as one number: its code, or 0x1000000 + RGB for direct colours.
int64_t ColorArg(const Color& c);

class RecordingContext : public FixedMetricsContext {
 public:
  using FixedMetricsContext::FixedMetricsContext;

  std::vector<DrawCall> calls;

  // The calls with one of the given names, in order.
  std::vector<DrawCall> only(std::initializer_list<std::string_view> ops) const;
  std::string dump() const;  // one call a line
  void clear() { calls.clear(); }

  Pen selectPen(const Pen& pen) override;
  Brush selectBrush(const Brush& brush) override;
  FontSpec selectFont(const FontSpec& font) override;
  Color setTextColor(Color c) override;
  Color setBkColor(Color c) override;
  BkMode setBkMode(BkMode m) override;
  uint32_t setTextAlign(uint32_t flags) override;
  Rop2 setRop2(Rop2 r) override;
  void useChartPalette() override;

  void moveTo(Point p) override;
  void lineTo(Point p) override;
  void polyline(std::span<const Point> points) override;
  void polygon(std::span<const Point> points) override;
  void rectangle(const Rect& r) override;
  void roundRect(const Rect& r, int32_t ew, int32_t eh) override;
  void ellipse(const Rect& r) override;
  void arc(const Rect& r, Point start, Point end) override;
  void fillRect(const Rect& r, const Brush& brush) override;
  void frameRect(const Rect& r, const Brush& brush) override;
  void setPixel(Point p, Color c) override;
  void textOut(Point p, std::string_view text) override;
  void extTextOut(Point p, std::string_view text, std::span<const int32_t> advances) override;
  void drawDib(const Rect& dest, std::span<const uint8_t> dib, const Rect& source) override;
  void setClipRect(const Rect& r) override;
  void intersectClipRect(const Rect& r) override;
  void clearClip() override;
  int save() override;
  void restore(int depth = -1) override;

 private:
  void add(std::string op, std::vector<int64_t> args, std::string text = {});
};

}  // namespace q::test
