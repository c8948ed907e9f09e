#include "render/render_pass.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "document/chart_doc.h"
#include "foundation/record_list.h"
#include "pictures/picture.h"
#include "render/box_painter.h"
#include "render/caption_painter.h"
#include "render/font_state.h"
#include "render/frame_painter.h"
#include "render/surface.h"
#include "render/text_block.h"
#include "tree/line_routing.h"

namespace q {
namespace {

PassKind g_pass = PassKind::None;

// Records shorter than their fixed part are damaged: reading their fields
// would run into the next record.
bool Complete(const uint8_t* rec, int16_t fixedSize) { return rec && rdI16(rec, 0) >= fixedSize; }

void DrawPictures(ChartDocRef doc, int layer) {
  if (!doc.pictures()) return;
  ListBinding list(doc.pictures());
  for (int32_t i = 0; i < list.count(); ++i)
    if (Complete(list[i], kPictureFixedSize)) DrawPicture(PictureRecord(list[i]), layer);
}

void DrawBoxes(ChartDocRef doc) {
  FontStateSetFace(doc.boxFontNumber());
  FontStateApply();
  if (!doc.boxes()) return;
  ListBinding list(doc.boxes());
  for (int32_t i = 0; i < list.count(); ++i)
    if (Complete(list[i], kBoxFixedSize)) DrawBox(BoxRecord(list[i]));
}

void DrawCaptions(ChartDocRef doc) {
  if (!doc.captions()) return;
  ListBinding list(doc.captions());
  for (int32_t i = 0; i < list.count(); ++i)
    if (Complete(list[i], kCaptionFixedSize)) DrawCaption(CaptionRecord(list[i]));
}

// Everything a pass changes, put back when it ends.
class PassScope {
 public:
  PassScope(ChartDocRef doc, PassKind kind, DrawContext* target)
      : doc_(doc),
        kind_(kind),
        pass_(g_pass),
        target_(drawTarget()),
        zoom_(doc.zoom()),
        originX_(doc.originX()),
        originY_(doc.originY()),
        viewWidth_(doc.viewWidth()),
        viewHeight_(doc.viewHeight()) {
    for (int i = 0; i < 4; ++i) viewRect_[i] = doc.viewRect(i);
    g_pass = kind;
    SetDrawTarget(target);
    // Each pass draws with a selector on its own target and the document's
    // reference context, so that text keeps the measured advances. The
    // screen keeps the window's selector when it serves these contexts.
    DrawContext* ref = ReferenceDC(doc);
    FontState* fs = currentFontState();
    if (kind != PassKind::Screen || !fs || fs->first != target || (ref && fs->second != ref))
      fonts_.emplace(target, ref ? ref : target);
  }
  ~PassScope() {
    fonts_.reset();
    SetDrawTarget(target_);
    g_pass = pass_;
    // The screen's settings are the view's own; it keeps them.
    if (kind_ == PassKind::Screen) return;
    doc_.zoom() = zoom_;
    doc_.originX() = originX_;
    doc_.originY() = originY_;
    doc_.viewWidth() = viewWidth_;
    doc_.viewHeight() = viewHeight_;
    for (int i = 0; i < 4; ++i) doc_.viewRect(i) = viewRect_[i];
  }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

 private:
  ChartDocRef doc_;
  PassKind kind_;
  PassKind pass_;
  DrawContext* target_;
  uint16_t zoom_;
  uint32_t originX_, originY_;
  uint16_t viewWidth_, viewHeight_;
  int32_t viewRect_[4];
  std::optional<FontStateScope> fonts_;
};

uint16_t ViewSize(int64_t v) {
  return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<uint16_t>::max()));
}

// Settings of an export: zoom 1, origin 0, the given view size.
void SetExportView(ChartDocRef doc, Size size) {
  doc.zoom() = 1;
  doc.originX() = 0;
  doc.originY() = 0;
  doc.viewWidth() = ViewSize(size.cx);
  doc.viewHeight() = ViewSize(size.cy);
  doc.viewRect(0) = 0;
  doc.viewRect(1) = 0;
  doc.viewRect(2) = size.cx;
  doc.viewRect(3) = size.cy;
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

PassKind CurrentPassKind() { return g_pass; }

void DrawChartLayers() {
  ChartDocRef doc = CurrentDoc();
  DrawContext* dc = drawTarget();
  if (!doc || !dc) return;
  DrawPictures(doc, 0);
  // Timeline kinds draw their grid, events and bars here (their painters
  // come with the timeline charts).
  if (!IsTimelineKind(doc.chartKind())) DrawBoxes(doc);
  DrawCaptions(doc);
  DrawPictures(doc, 1);
  if (g_pass == PassKind::Screen) DrawPageGrid(SCREEN_DPI);
  if (g_pass != PassKind::Metafile) DrawChartFrame();
}

void DrawChart(DrawContext& dc, const Rect& client) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  UpdateChartExtent();
  PassScope pass(doc, PassKind::Screen, &dc);
  // The clipping rectangle stays behind for the mouse handlers.
  doc.viewRect(0) = client.left;
  doc.viewRect(1) = client.top;
  doc.viewRect(2) = client.right;
  doc.viewRect(3) = client.bottom;
  DrawChartLayers();
}

void MeasureChart() {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  DrawContext* ref = ReferenceDC(doc);
  if (ref) {
    DrawTargetScope target(ref);
    std::optional<FontStateScope> fonts;
    FontState* fs = currentFontState();
    if (!fs || (fs->first != ref && fs->second != ref)) fonts.emplace(ref, ref);
    if (!IsTimelineKind(doc.chartKind())) {
      if (doc.boxes()) {
        ListBinding list(doc.boxes());
        for (int32_t i = 0; i < list.count(); ++i)
          if (Complete(list[i], kBoxFixedSize)) MeasureBox(BoxRecord(list[i]));
      }
      RouteAllLines();
    }
    if (doc.captions()) {
      ListBinding list(doc.captions());
      for (int32_t i = 0; i < list.count(); ++i)
        if (Complete(list[i], kCaptionFixedSize)) MeasureCaption(CaptionRecord(list[i]));
    }
  }
  SetDrawTarget(nullptr);
  UpdateChartExtent();
}

void UpdateChartExtent() {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  int64_t right = 0, bottom = 0;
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
  doc.extentX() = static_cast<uint32_t>(Clamp32(right));
  doc.extentY() = static_cast<uint32_t>(Clamp32(bottom));
  if (doc.pageWidth() < 1) doc.pageWidth() = 1;
  if (doc.pageHeight() < 1) doc.pageHeight() = 1;
  doc.pagesAcross() = static_cast<uint32_t>(Clamp32(right / doc.pageWidth() + 1));
  doc.pagesDown() = static_cast<uint32_t>(Clamp32(bottom / doc.pageHeight() + 1));
}

void DrawPageGrid(int32_t dpi) {
  DrawContext* dc = drawTarget();
  ChartDocRef doc = CurrentDoc();
  if (!dc || !doc) return;
  Pen old = dc->selectPen({PenStyle::Solid, 1, Color(117)});
  const int64_t zoom = ChartZoom(doc);
  const int64_t scale = doc.printScale() ? doc.printScale() : 100;
  const int64_t s = std::max<int64_t>(1, dpi * 100 / scale);
  if (doc.pageWidth() < 1) doc.pageWidth() = 1;
  if (doc.pageHeight() < 1) doc.pageHeight() = 1;
  const int64_t pw = doc.pageWidth(), ph = doc.pageHeight();
  doc.pagesAcross() = static_cast<int32_t>(doc.extentX()) / static_cast<int32_t>(pw) + 1;
  doc.pagesDown() = static_cast<int32_t>(doc.extentY()) / static_cast<int32_t>(ph) + 1;
  const int64_t W = std::min<int64_t>(pw * static_cast<int32_t>(doc.pagesAcross()), 134217727);
  const int64_t H = std::min<int64_t>(ph * static_cast<int32_t>(doc.pagesDown()), 134217727);
  const int64_t ox = static_cast<int32_t>(doc.originX()), oy = static_cast<int32_t>(doc.originY());
  const int64_t viewW = int64_t{doc.viewWidth()} * zoom, viewH = int64_t{doc.viewHeight()} * zoom;
  const int64_t xe = viewW >= W - ox + 1 ? W - ox + 1 : viewW;
  const int64_t ye = viewH >= H - oy + 1 ? H - oy + 1 : viewH;
  auto dot = [&](int64_t px, int64_t py) {
    dc->moveTo({static_cast<int32_t>(px), static_cast<int32_t>(py)});
    dc->lineTo({static_cast<int32_t>(px + 1), static_cast<int32_t>(py)});
  };
  for (int64_t x = -(ox % s); x < xe; x += s)
    for (int64_t y = -(oy % s); y < ye; y += s) dot(x / zoom, y / zoom);
  for (int64_t y = -(oy % ph); y < ye; y += ph)
    for (int64_t X = -((ox / zoom) % 4); X < xe / zoom; X += 4) dot(X, y / zoom);
  for (int64_t x = -(ox % pw); x < xe; x += pw)
    for (int64_t Y = -((oy / zoom) % 4); Y < ye / zoom; Y += 4) dot(x / zoom, Y);
  dc->selectPen(old);
}

void DrawPrintedPage(DrawContext& printer, int32_t column, int32_t row) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  UpdateChartExtent();
  PassScope pass(doc, PassKind::PrintedPage, &printer);
  const int32_t pw = doc.pageWidth(), ph = doc.pageHeight();
  const int32_t overlap = doc.pageSetup().overlap();
  doc.zoom() = 1;
  doc.originX() = static_cast<uint32_t>(column * (pw - overlap));
  doc.originY() = static_cast<uint32_t>(row * (ph - overlap));
  doc.viewWidth() = ViewSize(pw);
  doc.viewHeight() = ViewSize(ph);
  doc.viewRect(0) = 0;
  doc.viewRect(1) = 0;
  doc.viewRect(2) = pw;
  doc.viewRect(3) = ph;
  printer.setTextAlign(kTaBaseline | kTaUpdateCp);
  // A new page has lost its selections.
  FontStateInvalidate();
  DrawChartLayers();
  FontStateInvalidate();
}

Size MetafilePassSize() {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return {};
  UpdateChartExtent();
  return {Clamp32(int64_t{static_cast<int32_t>(doc.extentX())} + 5),
          Clamp32(int64_t{static_cast<int32_t>(doc.extentY())} + 5)};
}

void DrawMetafilePass(DrawContext& target) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  Size size = MetafilePassSize();
  PassScope pass(doc, PassKind::Metafile, &target);
  SetExportView(doc, size);
  target.setTextAlign(kTaBaseline | kTaUpdateCp);
  DrawChartLayers();
}

Size BitmapPassSize() {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return {};
  UpdateChartExtent();
  return {Clamp32(int64_t{doc.pageWidth()} * static_cast<int32_t>(doc.pagesAcross())),
          Clamp32(int64_t{doc.pageHeight()} * static_cast<int32_t>(doc.pagesDown()))};
}

void DrawBitmapPass(DrawContext& target) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  Size size = BitmapPassSize();
  PassScope pass(doc, PassKind::Bitmap, &target);
  SetExportView(doc, size);
  target.setTextAlign(kTaBaseline | kTaUpdateCp);
  DrawChartLayers();
}

}  // namespace q
