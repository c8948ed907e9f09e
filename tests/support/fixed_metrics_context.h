// A drawing context whose fonts have known, simple metrics, so that measured
// text sizes can be worked out by hand. For a font of em size h: ascent h,
// descent h / 4, every character h / 2 wide (one more when bold). A positive
// (cell) height h counts as em size h * 4 / 5; height 0 as 12.
// Drawing calls do nothing here; RecordingContext keeps them.
#pragma once
#include "render/draw_context.h"

namespace q::test {

class FixedMetricsContext : public DrawContext {
 public:
  explicit FixedMetricsContext(DeviceCaps caps = {72, 72, 0, 0}) : caps_(caps) {}

  static int32_t EmOf(const FontSpec& f);
  static int32_t GlyphWidth(const FontSpec& f);

  DeviceCaps caps() const override { return caps_; }
  void lineTo(Point p) override { moveTo(p); }
  void polyline(std::span<const Point>) override {}
  void polygon(std::span<const Point>) override {}
  void rectangle(const Rect&) override {}
  void roundRect(const Rect&, int32_t, int32_t) override {}
  void ellipse(const Rect&) override {}
  void arc(const Rect&, Point, Point) override {}
  void fillRect(const Rect&, const Brush&) override {}
  void frameRect(const Rect&, const Brush&) override {}
  void setPixel(Point, Color) override {}
  void textOut(Point, std::string_view) override {}
  void extTextOut(Point, std::string_view, std::span<const int32_t>) override {}
  void drawDib(const Rect&, std::span<const uint8_t>, const Rect&) override {}

  Size textExtent(std::string_view text) override;
  TextMetrics textMetrics() override;
  std::vector<int32_t> charAdvances(std::string_view text) override;

 private:
  DeviceCaps caps_;
};

}  // namespace q::test
