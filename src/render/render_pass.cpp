#include "render/render_pass.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "document/chart_doc.h"
#include "foundation/record_list.h"
#include "pictures/picture.h"
#include "render/box_painter.h"
#include "render/caption_painter.h"
#include "render/chart_index.h"
#include "render/font_state.h"
#include "render/frame_painter.h"
#include "render/line_painter.h"
#include "render/surface.h"
#include "render/text_block.h"
#include "render/timeline_painter.h"
#include "timeline/perspectives.h"
#include "timeline/timeline_layout.h"
#include "tree/line_routing.h"

namespace q {
namespace {

constexpr unsigned kMaxMeasuringThreads = 8;
int32_t g_parallelMeasureFrom = kParallelMeasureFrom;

// Records shorter than their fixed part are damaged: reading their fields
// would run into the next record.
bool Complete(const uint8_t* rec, int16_t fixedSize) { return rec && rdI16(rec, 0) >= fixedSize; }

void DrawPictures(DrawContext& dc, ChartDocRef doc, int layer) {
  if (!doc.pictures()) return;
  ListBinding list(doc.pictures());
  for (int32_t i = 0; i < list.count(); ++i)
    if (Complete(list[i], kPictureFixedSize)) DrawPicture(dc, PictureRecord(list[i]), layer);
}

void DrawBoxes(DrawContext& dc, ChartDocRef doc) {
  FontStateSetFace(doc.boxFontNumber());
  FontStateApply();
  if (!doc.boxes()) return;
  StrokeRunScope run;
  ListBinding list(doc.boxes());
  for (int32_t i = 0; i < list.count(); ++i)
    if (Complete(list[i], kBoxFixedSize)) DrawBox(doc, dc, BoxRecord(list[i]));
}

void DrawCaptions(DrawContext& dc, ChartDocRef doc) {
  if (!doc.captions()) return;
  ListBinding list(doc.captions());
  for (int32_t i = 0; i < list.count(); ++i)
    if (Complete(list[i], kCaptionFixedSize)) DrawCaption(doc, dc, CaptionRecord(list[i]));
}

// Each pass draws with a selector on its own target and the document's
// reference context, so that text keeps the measured advances. The screen
// keeps the window's selector when it serves these contexts.
class PassFonts {
 public:
  PassFonts(ChartDocRef doc, PassKind kind, DrawContext& target) {
    DrawContext* ref = ReferenceDC(doc);
    FontState* fs = currentFontState();
    if (kind != PassKind::Screen || !fs || fs->first != &target || (ref && fs->second != ref))
      fonts_.emplace(&target, ref ? ref : &target);
  }
  PassFonts(const PassFonts&) = delete;
  PassFonts& operator=(const PassFonts&) = delete;

 private:
  std::optional<FontStateScope> fonts_;
};

int32_t ViewSize(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<uint16_t>::max()));
}

// The view of an export piece of `size` whose top-left is chart point (x, y):
// zoom 1, the piece's size, all of it visible.
ViewMapping ExportView(Size size, int32_t x = 0, int32_t y = 0) {
  ViewMapping v;
  v.zoom = 1;
  v.originX = x;
  v.originY = y;
  v.width = ViewSize(size.cx);
  v.height = ViewSize(size.cy);
  v.clip = {0, 0, size.cx, size.cy};
  return v;
}

// Draws on another context shifted by (dx, dy): a pass larger than the 16-bit
// view size is drawn tile by tile, each tile with its own origin, onto the
// one target.
class OffsetContext : public DrawContext {
 public:
  OffsetContext(DrawContext& target, int32_t dx, int32_t dy) : t_(target), dx_(dx), dy_(dy) {}
  DeviceCaps caps() const override { return t_.caps(); }
  Pen selectPen(const Pen& p) override { return DrawContext::selectPen(p), t_.selectPen(p); }
  Brush selectBrush(const Brush& b) override {
    return DrawContext::selectBrush(b), t_.selectBrush(b);
  }
  FontSpec selectFont(const FontSpec& f) override {
    return DrawContext::selectFont(f), t_.selectFont(f);
  }
  Color setTextColor(Color c) override { return DrawContext::setTextColor(c), t_.setTextColor(c); }
  Color setBkColor(Color c) override { return DrawContext::setBkColor(c), t_.setBkColor(c); }
  BkMode setBkMode(BkMode m) override { return DrawContext::setBkMode(m), t_.setBkMode(m); }
  uint32_t setTextAlign(uint32_t f) override {
    return DrawContext::setTextAlign(f), t_.setTextAlign(f);
  }
  Rop2 setRop2(Rop2 r) override { return DrawContext::setRop2(r), t_.setRop2(r); }
  void useChartPalette() override { t_.useChartPalette(); }
  void moveTo(Point p) override {
    DrawContext::moveTo(p);
    t_.moveTo(at(p));
  }
  void lineTo(Point p) override {
    DrawContext::moveTo(p);
    t_.lineTo(at(p));
  }
  void polyline(std::span<const Point> pts) override {
    std::vector<Point> v = at(pts);
    t_.polyline(v);
  }
  void polygon(std::span<const Point> pts) override {
    std::vector<Point> v = at(pts);
    t_.polygon(v);
  }
  void rectangle(const Rect& r) override { t_.rectangle(at(r)); }
  void roundRect(const Rect& r, int32_t w, int32_t h) override { t_.roundRect(at(r), w, h); }
  void ellipse(const Rect& r) override { t_.ellipse(at(r)); }
  void arc(const Rect& r, Point a, Point b) override { t_.arc(at(r), at(a), at(b)); }
  void fillRect(const Rect& r, const Brush& b) override { t_.fillRect(at(r), b); }
  void frameRect(const Rect& r, const Brush& b) override { t_.frameRect(at(r), b); }
  void setPixel(Point p, Color c) override { t_.setPixel(at(p), c); }
  void textOut(Point p, std::string_view text) override { t_.textOut(at(p), text); }
  void extTextOut(Point p, std::string_view text, std::span<const int32_t> adv) override {
    t_.extTextOut(at(p), text, adv);
  }
  Size textExtent(std::string_view text) override { return t_.textExtent(text); }
  TextMetrics textMetrics() override { return t_.textMetrics(); }
  std::vector<int32_t> charAdvances(std::string_view text) override {
    return t_.charAdvances(text);
  }
  void drawDib(const Rect& dest, std::span<const uint8_t> dib, const Rect& source) override {
    t_.drawDib(at(dest), dib, source);
  }
  void drawDibBlock(const Rect& dest, MemHandle dib, const Rect& source) override {
    t_.drawDibBlock(at(dest), dib, source);
  }
  int save() override { return DrawContext::save(), t_.save(); }
  void restore(int depth) override {
    DrawContext::restore(depth);
    t_.restore(depth);
  }

 private:
  Point at(Point p) const { return {p.x + dx_, p.y + dy_}; }
  Rect at(const Rect& r) const {
    return {r.left + dx_, r.top + dy_, r.right + dx_, r.bottom + dy_};
  }
  std::vector<Point> at(std::span<const Point> pts) const {
    std::vector<Point> v(pts.begin(), pts.end());
    for (Point& p : v) p = at(p);
    return v;
  }
  DrawContext& t_;
  int32_t dx_, dy_;
};

// Tiles of a pass too large for the view's 16-bit size.
constexpr int32_t kPassTile = 32000;

// Runs the layers over the export area, one piece at a time when it is too
// large for the view's 16-bit size.
void DrawExportArea(ChartDocRef doc, DrawContext& target, PassKind kind, const ChartExtent& pages,
                    Size size) {
  if (size.cx <= UINT16_MAX && size.cy <= UINT16_MAX) {
    ViewMappingScope view(target, ExportView(size));
    DrawChartLayers(doc, target, kind, pages);
    return;
  }
  // Each tile draws only its own objects.
  ChartIndexScope index(doc);
  for (int32_t y = 0; y < size.cy; y += kPassTile)
    for (int32_t x = 0; x < size.cx; x += kPassTile) {
      const Size tile{std::min(kPassTile, size.cx - x), std::min(kPassTile, size.cy - y)};
      OffsetContext shifted(target, x, y);
      shifted.setView(ExportView(tile, x, y));
      DrawChartLayers(doc, shifted, kind, pages);
    }
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

// The chart area the painters test against: the clipping rectangle (frames,
// arrowheads, timeline rows) and the view (lines), in chart units.
ChartArea PassArea(const ViewMapping& view) {
  const int64_t ox = view.originX, oy = view.originY;
  ChartArea a;
  a.left = ox + std::min<int64_t>(0, view.clip.left);
  a.right = ox + std::max<int64_t>(view.width, view.clip.right);
  a.top = oy + std::min<int64_t>(0, view.clip.top);
  a.bottom = oy + std::max<int64_t>(view.height, view.clip.bottom);
  return a;
}

// The boxes among the keys from `k` on, and those outside the view whose
// long lines cross it: of these only the first after each drawn frame in
// each column, for the rest would stroke the same segment again, which the
// stroke run leaves out anyway.
void DrawIndexedBoxes(ChartDocRef doc, DrawContext& dc, const ChartIndex& index,
                      const std::vector<uint32_t>& keys, size_t& k) {
  const ViewMapping& view = dc.view();
  const int64_t ox = view.originX, oy = view.originY;
  const int64_t top = oy, bottom = oy + view.height;
  static std::vector<uint32_t> columns;
  static std::vector<int64_t> next;  // per column: its next crossing, -1 none
  index.columnsInView(ox, view.width, columns);
  next.assign(columns.size(), -2);  // -2: to be looked up
  std::vector<bool> stroked(columns.size(), false);
  ListBinding list(doc.boxes());
  int64_t last = -1;
  for (;;) {
    int64_t key = -1;
    if (k < keys.size() && IndexKeyLayer(keys[k]) == IndexLayer::Boxes) key = keys[k];
    for (size_t c = 0; c < columns.size(); ++c) {
      if (stroked[c]) continue;
      if (next[c] == -2 || (next[c] >= 0 && next[c] <= last))
        next[c] = index.firstCrossing(columns[c], last, top, bottom);
      if (next[c] >= 0 && (key < 0 || next[c] < key)) key = next[c];
    }
    if (key < 0) break;
    if (k < keys.size() && keys[k] == key) ++k;
    for (size_t c = 0; c < columns.size(); ++c)
      if (next[c] == key) stroked[c] = true;
    last = key;
    const int32_t i = IndexKeyRecord(static_cast<uint32_t>(key));
    if (i >= list.count() || !Complete(list[i], kBoxFixedSize)) continue;
    const uint64_t before = StrokesForgotten();
    DrawBox(doc, dc, BoxRecord(list[i]));
    // A frame was drawn: lines after it may cover it again.
    if (StrokesForgotten() != before) std::fill(stroked.begin(), stroked.end(), false);
  }
}

// Layers 1 to 4 with only the objects that meet the pass's area, in the
// same order as walking the lists. False when there is no index to use:
// none is open, the zoom is not 1 (its rectangles are in points), or an
// empty clipping rectangle lets every timeline row draw.
bool DrawIndexedLayers(ChartDocRef doc, DrawContext& dc) {
  const ChartIndex* index = ActiveChartIndex(doc);
  const ViewMapping& view = dc.view();
  if (!index || ViewZoom(view) != 1 || view.clip.bottom <= view.clip.top) return false;
  static std::vector<uint32_t> keys;
  index->query(PassArea(view), keys);
  const bool timeline = IsTimelineKind(doc.chartKind());
  size_t k = 0;
  // Runs `draw` on the records of `layer` among the keys, in list order.
  auto layer = [&](IndexLayer which, ListHandle h, auto&& draw) {
    if (k >= keys.size() || IndexKeyLayer(keys[k]) != which) return;
    ListBinding list(h);
    for (; k < keys.size() && IndexKeyLayer(keys[k]) == which; ++k) {
      const int32_t i = IndexKeyRecord(keys[k]);
      if (i < list.count()) draw(list[i]);
    }
  };
  layer(IndexLayer::LowerPictures, doc.pictures(), [&](uint8_t* r) {
    if (Complete(r, kPictureFixedSize)) DrawPicture(dc, PictureRecord(r), 0);
  });
  if (timeline) {
    DrawYearGrid(doc, dc);
    DrawTimelineSizeMark(doc, dc);
    layer(IndexLayer::Events, doc.events(), [&](uint8_t* r) {
      if (r) DrawEvent(doc, dc, EventRecord(r));
    });
    layer(IndexLayer::Boxes, doc.boxes(), [&](uint8_t* r) {
      if (r) DrawBar(doc, dc, TimelineBarRecord(r));
    });
  } else {
    FontStateSetFace(doc.boxFontNumber());
    FontStateApply();
    StrokeRunScope run;
    DrawIndexedBoxes(doc, dc, *index, keys, k);
  }
  layer(IndexLayer::Captions, doc.captions(), [&](uint8_t* r) {
    if (Complete(r, kCaptionFixedSize)) DrawCaption(doc, dc, CaptionRecord(r));
  });
  layer(IndexLayer::UpperPictures, doc.pictures(), [&](uint8_t* r) {
    if (Complete(r, kPictureFixedSize)) DrawPicture(dc, PictureRecord(r), 1);
  });
  return true;
}

}  // namespace

void DrawChartLayers(ChartDocRef doc, DrawContext& dc, PassKind kind, const ChartExtent& pages) {
  if (!doc) return;
  if (!DrawIndexedLayers(doc, dc)) {
    DrawPictures(dc, doc, 0);
    // Timeline kinds draw their year grid, events and bars in the boxes' place.
    if (IsTimelineKind(doc.chartKind()))
      DrawTimelineLayers(doc, dc);
    else
      DrawBoxes(dc, doc);
    DrawCaptions(dc, doc);
    DrawPictures(dc, doc, 1);
  }
  if (kind == PassKind::Screen) DrawPageGrid(doc, dc, pages, SCREEN_DPI);
  if (kind != PassKind::Metafile) DrawChartFrame(doc, dc, pages);
}

ChartExtent DrawChart(ChartDocRef doc, DrawContext& dc, const Rect& client) {
  if (!doc) return {};
  const ChartExtent pages = ChartExtentOf(doc);
  PassFonts fonts(doc, PassKind::Screen, dc);
  ViewMapping view = StoredView(doc);
  view.clip = client;
  ViewMappingScope scope(dc, view);
  DrawChartLayers(doc, dc, PassKind::Screen, pages);
  return pages;
}

namespace {

// Boxes are measured each on its own: a large chart shares them out among
// threads, each with its own reference context and font selector, and the
// widths are the same as on one thread.
void MeasureAllBoxes(ChartDocRef doc, DrawContext& ref) {
  ListBinding list(doc.boxes());
  const int32_t count = list.count();
  const unsigned threads =
      std::min<unsigned>(kMaxMeasuringThreads, std::thread::hardware_concurrency());
  if (count < g_parallelMeasureFrom || threads < 2) {
    for (int32_t i = 0; i < count; ++i)
      if (Complete(list[i], kBoxFixedSize)) MeasureBoxOn(doc, ref, BoxRecord(list[i]));
    return;
  }
  std::vector<uint8_t*> boxes;
  boxes.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    if (Complete(list[i], kBoxFixedSize)) boxes.push_back(list[i]);
  std::vector<std::unique_ptr<DrawContext>> contexts;
  for (unsigned t = 0; t < threads; ++t)
    if (auto dc = MakeReferenceContext(doc)) contexts.push_back(std::move(dc));
  if (contexts.size() < threads) {
    for (uint8_t* p : boxes) MeasureBoxOn(doc, ref, BoxRecord(p));
    return;
  }
  std::vector<std::thread> workers;
  const size_t share = (boxes.size() + threads - 1) / threads;
  for (unsigned t = 0; t < threads; ++t) {
    const size_t begin = std::min(boxes.size(), t * share);
    const size_t end = std::min(boxes.size(), begin + share);
    workers.emplace_back([&, begin, end, dc = contexts[t].get()] {
      FontStateScope fonts(dc, dc);
      for (size_t i = begin; i < end; ++i) MeasureBoxOn(doc, *dc, BoxRecord(boxes[i]));
    });
  }
  for (std::thread& w : workers) w.join();
}

}  // namespace

void SetParallelMeasureFrom(int32_t boxes) { g_parallelMeasureFrom = boxes; }

void MeasureChart() {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  DrawContext* ref = ReferenceDC(doc);
  if (ref) {
    MeasuringFontScope fonts(ref);
    if (IsTimelineKind(doc.chartKind())) {
      // Bar names are measured by the timeline layout itself; the labels
      // are measured first, then the area is laid out around them.
      RemeasureAllPerspectives();
      LayoutTimeline(0);
    } else {
      if (doc.boxes()) MeasureAllBoxes(doc, *ref);
      RouteAllLines();
    }
    if (doc.captions()) {
      ListBinding list(doc.captions());
      for (int32_t i = 0; i < list.count(); ++i)
        if (Complete(list[i], kCaptionFixedSize)) MeasureCaption(CaptionRecord(list[i]));
    }
  }
  UpdateChartExtent(doc);
}

void MeasureBoxOnReference(BoxRecord box) {
  ChartDocRef doc = CurrentDoc();
  DrawContext* ref = doc ? ReferenceDC(doc) : nullptr;
  if (!ref) return;
  MeasuringFontScope fonts(ref);
  MeasureBox(box);
}

static void ObjectEdges(ChartDocRef doc, int64_t& right, int64_t& bottom);

ChartExtent ChartExtentOf(ChartDocRef doc) {
  ChartExtent e;
  if (!doc) return e;
  int64_t right = 0, bottom = 0;
  const ChartIndex* index = ActiveChartIndex(doc);
  if (!index || !index->extent(right, bottom)) {
    ObjectEdges(doc, right, bottom);
    if (index) index->keepExtent(right, bottom);
  }
  e.right = Clamp32(right);
  e.bottom = Clamp32(bottom);
  e.pageWidth = std::max<int32_t>(doc.pageWidth(), 1);
  e.pageHeight = std::max<int32_t>(doc.pageHeight(), 1);
  e.pagesAcross = static_cast<uint32_t>(Clamp32(right / e.pageWidth + 1));
  e.pagesDown = static_cast<uint32_t>(Clamp32(bottom / e.pageHeight + 1));
  return e;
}

void StoreChartExtent(ChartDocRef doc, const ChartExtent& e) {
  if (!doc) return;
  doc.extentX() = static_cast<uint32_t>(e.right);
  doc.extentY() = static_cast<uint32_t>(e.bottom);
  doc.pageWidth() = static_cast<uint16_t>(e.pageWidth);
  doc.pageHeight() = static_cast<uint16_t>(e.pageHeight);
  doc.pagesAcross() = e.pagesAcross;
  doc.pagesDown() = e.pagesDown;
}

void UpdateChartExtent(ChartDocRef doc) { StoreChartExtent(doc, ChartExtentOf(doc)); }
void UpdateChartExtent() { UpdateChartExtent(CurrentDoc()); }

// The largest right and bottom edges of the document's objects.
static void ObjectEdges(ChartDocRef doc, int64_t& right, int64_t& bottom) {
  right = 0, bottom = 0;
  auto raise = [&](int64_t r, int64_t b) {
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  };
  auto rectOf = [&](const uint8_t* rec) {
    raise(int64_t{rdI32(rec, 4)} + rdI32(rec, 12), int64_t{rdI32(rec, 8)} + rdI32(rec, 16));
  };
  const bool timeline = IsTimelineKind(doc.chartKind());
  if (doc.boxes()) {
    ListBinding list(doc.boxes());
    for (int32_t i = 0; i < list.count(); ++i) {
      if (timeline) {
        if (Complete(list[i], kBarFixedSize)) rectOf(list[i]);
      } else if (Complete(list[i], kBoxFixedSize)) {
        int64_t r, b;
        BoxExtent(BoxRecord(list[i]), r, b);
        raise(r, b);
      }
    }
  }
  if (timeline) {
    if (doc.events()) {
      ListBinding list(doc.events());
      for (int32_t i = 0; i < list.count(); ++i)
        if (Complete(list[i], kEventFixedSize)) rectOf(list[i]);
    }
    if (uint8_t* t = MemLock(doc.timeline())) {
      if (MemSize(doc.timeline()) >= TimelineHeader::kSize) rectOf(t);
      MemUnlock(doc.timeline());
    }
  }
  for (ListHandle h :
       {static_cast<ListHandle>(doc.captions()), static_cast<ListHandle>(doc.pictures())}) {
    if (!h) continue;
    const int16_t fixed = h == doc.captions() ? kCaptionFixedSize : kPictureFixedSize;
    ListBinding list(h);
    for (int32_t i = 0; i < list.count(); ++i)
      if (Complete(list[i], fixed)) rectOf(list[i]);
  }
}

void DrawPageGrid(ChartDocRef doc, DrawContext& dc, const ChartExtent& pages, int32_t dpi) {
  if (!doc) return;
  const ViewMapping& view = dc.view();
  Pen old = dc.selectPen({PenStyle::Solid, 1, Color(117)});
  const int64_t zoom = ViewZoom(view);
  const int64_t scale = doc.printScale() ? doc.printScale() : 100;
  const int64_t s = std::max<int64_t>(1, dpi * 100 / scale);
  const int64_t pw = pages.pageWidth, ph = pages.pageHeight;
  const int64_t W = std::min<int64_t>(pw * static_cast<int32_t>(pages.pagesAcross), 134217727);
  const int64_t H = std::min<int64_t>(ph * static_cast<int32_t>(pages.pagesDown), 134217727);
  const int64_t ox = view.originX, oy = view.originY;
  const int64_t viewW = int64_t{view.width} * zoom, viewH = int64_t{view.height} * zoom;
  const int64_t xe = viewW >= W - ox + 1 ? W - ox + 1 : viewW;
  const int64_t ye = viewH >= H - oy + 1 ? H - oy + 1 : viewH;
  auto dot = [&](int64_t px, int64_t py) {
    dc.moveTo({static_cast<int32_t>(px), static_cast<int32_t>(py)});
    dc.lineTo({static_cast<int32_t>(px + 1), static_cast<int32_t>(py)});
  };
  for (int64_t x = -(ox % s); x < xe; x += s)
    for (int64_t y = -(oy % s); y < ye; y += s) dot(x / zoom, y / zoom);
  for (int64_t y = -(oy % ph); y < ye; y += ph)
    for (int64_t X = -((ox / zoom) % 4); X < xe / zoom; X += 4) dot(X, y / zoom);
  for (int64_t x = -(ox % pw); x < xe; x += pw)
    for (int64_t Y = -((oy / zoom) % 4); Y < ye / zoom; Y += 4) dot(x / zoom, Y);
  dc.selectPen(old);
}

void DrawPrintedPage(ChartDocRef doc, DrawContext& printer, int32_t column, int32_t row) {
  if (!doc) return;
  const ChartExtent pages = ChartExtentOf(doc);
  PassFonts fonts(doc, PassKind::PrintedPage, printer);
  const int32_t pw = pages.pageWidth, ph = pages.pageHeight;
  const int32_t overlap = doc.pageSetup().overlap();
  ViewMappingScope scope(printer,
                         ExportView({pw, ph}, column * (pw - overlap), row * (ph - overlap)));
  printer.setTextAlign(kTaBaseline | kTaUpdateCp);
  // A new page has lost its selections.
  FontStateInvalidate();
  DrawChartLayers(doc, printer, PassKind::PrintedPage, pages);
  FontStateInvalidate();
}

namespace {

Size MetafileSizeOf(ChartDocRef doc, const ChartExtent& e) {
  int64_t right = int64_t{e.right} + 5;
  int64_t bottom = int64_t{e.bottom} + 5;
  // Room for the borders and shadows that stand out past the last records.
  const bool timeline = IsTimelineKind(doc.chartKind());
  for (ListHandle h :
       {timeline ? ListHandle{0} : static_cast<ListHandle>(doc.boxes()),
        static_cast<ListHandle>(doc.captions()), static_cast<ListHandle>(doc.pictures())}) {
    if (!h) continue;
    const int16_t fixed = h == doc.captions()   ? kCaptionFixedSize
                          : h == doc.pictures() ? kPictureFixedSize
                                                : kBoxFixedSize;
    ListBinding list(h);
    for (int32_t i = 0; i < list.count(); ++i) {
      const uint8_t* rec = list[i];
      if (!Complete(rec, fixed)) continue;
      const int32_t out = RecordFrameOutset(rec);
      right = std::max(right, int64_t{rdI32(rec, 4)} + rdI32(rec, 12) + out);
      bottom = std::max(bottom, int64_t{rdI32(rec, 8)} + rdI32(rec, 16) + out);
    }
  }
  return {Clamp32(right), Clamp32(bottom)};
}

Size BitmapSizeOf(const ChartExtent& e) {
  return {Clamp32(int64_t{e.pageWidth} * static_cast<int32_t>(e.pagesAcross)),
          Clamp32(int64_t{e.pageHeight} * static_cast<int32_t>(e.pagesDown))};
}

// A whole metafile or bitmap pass of the given size.
void DrawExportPass(ChartDocRef doc, DrawContext& target, PassKind kind, const ChartExtent& pages,
                    Size size) {
  PassFonts fonts(doc, kind, target);
  target.setTextAlign(kTaBaseline | kTaUpdateCp);
  DrawExportArea(doc, target, kind, pages, size);
}

// Rows top .. top + rows - 1 of an export pass of the given size.
void DrawPassStrip(ChartDocRef doc, PassKind kind, const ChartExtent& pages, Size size,
                   DrawContext& target, int32_t top, int32_t rows) {
  if (!doc || rows <= 0) return;
  rows = std::min({rows, kPassTile, size.cy - top});
  if (rows <= 0) return;
  PassFonts fonts(doc, kind, target);
  target.setTextAlign(kTaBaseline | kTaUpdateCp);
  // The strip is drawn through the same pieces as the whole pass, each with
  // its own origin and view size, so that every line is kept or left out as
  // it is there; only the visible rectangle narrows to the strip, with room
  // for borders and shadows that reach past their objects.
  constexpr int32_t kReach = 64;
  const bool onePiece = size.cx <= UINT16_MAX && size.cy <= UINT16_MAX;
  const int32_t pieceW = onePiece ? size.cx : kPassTile, pieceH = onePiece ? size.cy : kPassTile;
  const int32_t firstPiece = top / pieceH * pieceH;
  for (int32_t y = firstPiece; y < top + rows; y += pieceH)
    for (int32_t x = 0; x < size.cx; x += pieceW) {
      const Size piece{std::min(pieceW, size.cx - x), std::min(pieceH, size.cy - y)};
      ViewMapping view = ExportView(piece, x, y);
      view.clip.top = std::max(0, top - y - kReach);
      view.clip.bottom = std::min(piece.cy, top + rows - y + kReach);
      OffsetContext shifted(target, x, y - top);
      shifted.setView(view);
      DrawChartLayers(doc, shifted, kind, pages);
    }
}

}  // namespace

Size MetafilePassSize(ChartDocRef doc) {
  if (!doc) return {};
  return MetafileSizeOf(doc, ChartExtentOf(doc));
}

void DrawMetafilePass(ChartDocRef doc, DrawContext& target) {
  if (!doc) return;
  const ChartExtent pages = ChartExtentOf(doc);
  DrawExportPass(doc, target, PassKind::Metafile, pages, MetafileSizeOf(doc, pages));
}

Size BitmapPassSize(ChartDocRef doc) {
  if (!doc) return {};
  return BitmapSizeOf(ChartExtentOf(doc));
}

void DrawBitmapPass(ChartDocRef doc, DrawContext& target) {
  if (!doc) return;
  const ChartExtent pages = ChartExtentOf(doc);
  DrawExportPass(doc, target, PassKind::Bitmap, pages, BitmapSizeOf(pages));
}

void DrawBitmapPassStrip(ChartDocRef doc, DrawContext& target, int32_t top, int32_t rows) {
  if (!doc) return;
  const ChartExtent pages = ChartExtentOf(doc);
  DrawPassStrip(doc, PassKind::Bitmap, pages, BitmapSizeOf(pages), target, top, rows);
}

void DrawMetafilePassStrip(ChartDocRef doc, DrawContext& target, Size size, int32_t top,
                           int32_t rows) {
  if (!doc) return;
  DrawPassStrip(doc, PassKind::Metafile, ChartExtentOf(doc), size, target, top, rows);
}

}  // namespace q
