// A drawing context that records into an enhanced metafile (.emf), one unit
// per point. Text is measured on a second context (the export's reference),
// so that the metafile breaks lines exactly as the screen and the printout.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "render/draw_context.h"

namespace q {

class EmfContext : public DrawContext {
 public:
  // Starts a metafile on `file` (open for writing and reading; the caller
  // closes it). `frame` is the picture's size in points, `measure` the
  // context text is measured on, `description` the program's name and version.
  EmfContext(std::FILE* file, Size frame, DrawContext& measure, const std::u16string& description);
  ~EmfContext() override;
  EmfContext(const EmfContext&) = delete;
  EmfContext& operator=(const EmfContext&) = delete;

  // False when the metafile could not be started.
  bool ok() const;
  // Writes the end record and the final header; false when that failed or the
  // metafile never started. No drawing afterwards.
  bool finish();

  DeviceCaps caps() const override;
  Pen selectPen(const Pen& pen) override;
  Brush selectBrush(const Brush& brush) override;
  FontSpec selectFont(const FontSpec& font) override;
  Color setTextColor(Color c) override;
  Color setBkColor(Color c) override;
  BkMode setBkMode(BkMode m) override;
  uint32_t setTextAlign(uint32_t flags) override;

  void moveTo(Point p) override;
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

 protected:
  void stateRestored() override;

 private:
  bool insertDibs();
  bool fixBounds();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  DrawContext& measure_;
  Size frame_;
};

}  // namespace q
