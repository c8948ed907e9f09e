#include "render/timeline_painter.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "document/chart_doc.h"
#include "foundation/bytes.h"
#include "foundation/record_list.h"
#include "render/box_painter.h"
#include "render/font_state.h"
#include "render/line_painter.h"
#include "render/palette.h"
#include "render/surface.h"
#include "render/text_block.h"
#include "timeline/timeline_layout.h"

namespace q {
namespace {

int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Text at the current position with its baseline there; the position
// advances past it. Passes prepare their targets so, but the painters do not
// rely on it.
class BaselineText {
 public:
  explicit BaselineText(DrawContext& dc)
      : dc_(&dc),
        align_(dc.setTextAlign(kTaBaseline | kTaUpdateCp)),
        mode_(dc.setBkMode(BkMode::Transparent)) {}
  ~BaselineText() {
    dc_->setBkMode(mode_);
    dc_->setTextAlign(align_);
  }
  BaselineText(const BaselineText&) = delete;
  BaselineText& operator=(const BaselineText&) = delete;

 private:
  DrawContext* dc_;
  uint32_t align_;
  BkMode mode_;
};

bool Divisible(int32_t year, int32_t every) { return every >= 1 && year % every == 0; }

// Whether any part of a bar's row (name, bar and shadow) can fall inside the
// clipping rectangle; rows wholly above or below it are skipped, which keeps
// long charts quick to paint. Without a clipping rectangle everything draws.
bool RowMayShow(const ViewMapping& view, TimelineBarRecord bar) {
  const int32_t top = view.clip.top, bottom = view.clip.bottom;
  if (bottom <= top) return true;
  const int64_t reach = int64_t{bar.pointSize()} + 8;
  const int64_t rowTop = ToTargetY(view, int64_t{bar.y()} - reach);
  const int64_t rowBottom = ToTargetY(
      view, int64_t{bar.y()} + bar.height() + std::max<int16_t>(bar.shadowDepth(), 0) + reach);
  return rowBottom >= top && rowTop <= bottom;
}

// The longest start of `text` that, followed by an ellipsis, is at most
// `room` wide on the context in its present font.
std::string CutToWidth(DrawContext& dc, std::string_view text, int64_t room) {
  static constexpr char kEllipsis = '\x85';
  size_t lo = 0, hi = text.size();
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    std::string probe(text.substr(0, mid));
    probe += kEllipsis;
    if (TextWidth(&dc, probe) <= room)
      lo = mid;
    else
      hi = mid - 1;
  }
  std::string cut(text.substr(0, lo));
  cut += kEllipsis;
  return cut;
}

// `room` is the width of the name column left of the scale from the name's
// start, in chart units; a longer name is cut short with an ellipsis.
void DrawBarName(DrawContext& dc, TimelineBarRecord bar, int64_t zoom, int64_t room) {
  const ViewMapping& view = dc.view();
  const int64_t b = (int64_t{bar.height()} - bar.pointSize()) / 2 + 1;
  dc.moveTo({Wrap32((int64_t{bar.nameX()} - view.originX - 2) / zoom),
             Wrap32((int64_t{bar.y()} + bar.height() - b - view.originY) / zoom)});
  const FontSpec old = dc.selectFont(FontSpecFor(
      bar.fontNumber(),
      static_cast<int>(MulDiv(bar.pointSize() / static_cast<int32_t>(zoom), SCREEN_DPI, 72)),
      bar.bold() != 0));
  dc.setTextColor(bar.barTextColor());
  {
    BaselineText text(dc);
    const std::string_view name = RecordText(bar.p, kBarFixedSize);
    if (bar.nameWidth() > room && room >= 0)
      dc.textOut(dc.currentPosition(), CutToWidth(dc, name, room / zoom));
    else
      dc.textOut(dc.currentPosition(), name);
  }
  dc.selectFont(old);
  dc.setTextColor(kBlackColor);
}

// An event's lines at a zoom above 1: each in its size divided by the zoom,
// on the baselines the text block uses at zoom 1, scaled.
void DrawEventTextZoomed(DrawContext& dc, ChartDocRef doc, EventRecord event, int64_t zoom) {
  const ViewMapping& view = dc.view();
  TextStyleRef style = event.textStyle();
  const std::string_view text = RecordText(event.p, kEventFixedSize);
  const FontSpec old = dc.font();
  const uint32_t oldAlign = dc.setTextAlign(kTaBaseline | kTaLeft);
  const BkMode oldMode = dc.setBkMode(BkMode::Transparent);
  int64_t offsetY = 1, previousDescent = 0;
  for (int i = 0; i < kMaxTextLines; ++i) {
    const std::string line = TextLine(text, i);
    if (line.empty()) break;
    const int size = i == 0 ? style.firstPointSize() : style.otherPointSize();
    const bool bold = i == 0 && style.firstLineBold() != 0;
    dc.setTextColor(i == 0 ? style.firstTextColor() : style.otherTextColor());
    dc.selectFont(FontSpecFor(doc.eventFontNumber(),
                              MulDiv(size / static_cast<int32_t>(zoom), SCREEN_DPI, 72), bold));
    offsetY += previousDescent + MulDiv(size, SCREEN_DPI, 72);
    dc.textOut({Wrap32((int64_t{event.x()} + 4 - view.originX) / zoom),
                Wrap32((int64_t{event.y()} + offsetY - view.originY) / zoom)},
               line);
    previousDescent = int64_t{dc.textMetrics().descent} * zoom;
  }
  dc.setBkMode(oldMode);
  dc.setTextAlign(oldAlign);
  dc.selectFont(old);
  dc.setTextColor(kBlackColor);
}

// Paints a quadrilateral white without an outline: it cuts the bar's end
// away, and the slanted edge is drawn on its own.
void WhiteOut(DrawContext& dc, std::initializer_list<Point> points) {
  const Pen oldPen = dc.selectPen(Pen::Null());
  const Brush oldBrush = dc.selectBrush(Brush::Solid(kNoFillColor));
  dc.polygon(std::span<const Point>(points.begin(), points.size()));
  dc.selectBrush(oldBrush);
  dc.selectPen(oldPen);
}

}  // namespace

void DrawYearGrid(ChartDocRef doc, DrawContext& dc) {
  if (!doc) return;
  TimelineHeaderLock lock(doc);
  if (!lock) return;
  TimelineHeader t = *lock;
  const ViewMapping& view = dc.view();
  dc.useChartPalette();
  const int64_t zoom = ViewZoom(view);
  const int64_t ox = view.originX, oy = view.originY;

  const Pen oldPen = dc.selectPen({PenStyle::Solid, 1, Color(kGridGreyColor)});
  const int32_t labelPoints =
      MulDiv(t.legendPointSize() / static_cast<int32_t>(zoom), SCREEN_DPI, 72);
  const FontSpec normal = FontSpecFor(t.legendFontNumber(), labelPoints, false);
  const FontSpec bold = FontSpecFor(t.legendFontNumber(), labelPoints, true);
  const FontSpec oldFont = dc.selectFont(normal);

  const int64_t span = t.lastYear() != t.firstYear() ? int64_t{t.lastYear()} - t.firstYear() : 1;
  const int64_t axis = int64_t{t.width()} - t.labelWidth();
  const int64_t left = int64_t{t.x()} + t.labelWidth();
  const int64_t top = int64_t{t.y()} - oy + t.legendPointSize() + 2;
  const int64_t bottom = int64_t{t.y()} + t.height() - oy - 2;
  const int64_t baseline = (int64_t{t.y()} - oy + t.legendPointSize()) / zoom;
  const int32_t linesEvery = t.yearLinesEvery(), labelsEvery = t.labelYearsEvery();
  const int32_t boldEvery = t.boldYearsEvery();
  const bool labels = zoom < 3 && labelsEvery >= 1;
  // Right edge of the last label drawn: a label that would run into it is
  // left out (its line stays), so crowded scales stay readable.
  int64_t lastLabelRight = INT64_MIN;
  const int64_t labelGap = std::max<int64_t>(2, labelPoints / 3);
  {
    BaselineText text(dc);
    for (int32_t year = t.firstYear(); year <= t.lastYear(); ++year) {
      // The two ends of the scale always have their line.
      if (linesEvery >= 1 && !Divisible(year, linesEvery) && year != t.firstYear() &&
          year != t.lastYear())
        continue;
      const int64_t xY = left + (int64_t{year} - t.firstYear()) * axis / span;
      const int32_t X = Wrap32((xY - ox) / zoom);
      dc.moveTo({X, Wrap32(top / zoom)});
      dc.lineTo({X, Wrap32(bottom / zoom)});
      if (!labels || !Divisible(year, labelsEvery)) continue;
      dc.selectFont(Divisible(year, boldEvery) ? bold : normal);
      char label[16];
      std::snprintf(label, sizeof label, "%d", year);
      const int64_t w = TextWidth(&dc, label);
      const int64_t labelLeft = (xY - w / 2 - ox) / zoom;
      if (lastLabelRight != INT64_MIN && labelLeft < lastLabelRight + labelGap) continue;
      lastLabelRight = labelLeft + w;
      dc.moveTo({Wrap32(labelLeft), Wrap32(baseline)});
      dc.textOut(dc.currentPosition(), label);
    }
  }

  int64_t gy = int64_t{t.y()} + t.gridTop() + t.gridStep();
  if (t.gridEveryBars() > 0 && t.gridStep() > 0 && gy >= 0) {
    const int64_t step = t.gridStep();
    int64_t end = int64_t{t.y()} + t.height();
    // Only the lines that can show are visited: an area far taller than the
    // view (or a damaged one) must not be walked line by line.
    if (view.clip.bottom > view.clip.top) {
      const int64_t low = oy + int64_t{view.clip.top} * zoom - zoom;
      const int64_t high = oy + int64_t{view.clip.bottom} * zoom + zoom;
      if (gy < low) gy += (low - gy) / step * step;
      end = std::min(end, high + 1);
    }
    const int32_t x1 = ToTargetX(view, left), x2 = ToTargetX(view, int64_t{t.x()} + t.width());
    for (; gy < end; gy += step) {
      const int32_t Y = ToTargetY(view, gy);
      dc.moveTo({x1, Y});
      dc.lineTo({x2, Y});
    }
  }

  dc.selectFont(oldFont);
  dc.selectPen(oldPen);
}

void DrawTimelineSizeMark(ChartDocRef doc, DrawContext& dc) {
  if (!doc) return;
  TimelineHeaderLock lock(doc);
  if (!lock) return;
  TimelineHeader t = *lock;
  const int32_t R = ToTargetX(dc.view(), int64_t{t.x()} + t.width());
  const int32_t B = ToTargetY(dc.view(), int64_t{t.y()} + t.height());
  dc.fillRect({R - 6, B - 6, R, B}, Brush::Solid(kBlackColor));
}

void DrawEvent(ChartDocRef doc, DrawContext& dc, EventRecord event) {
  if (!doc || !event || event.recordLength() < kEventFixedSize) return;
  const int64_t zoom = ViewZoom(dc.view());
  if (RecordVisible(dc.view(), event.p)) {
    // Every label is in the chart's event font (measuring stores it in the
    // record too).
    FontStateSetFace(doc.eventFontNumber());
    FontStateApply();
    DrawTextBlock(doc, dc, event.p, event.textStyle(), RecordText(event.p, kEventFixedSize));
    // The text block leaves its text to zoom 1; labels, like the names and
    // the years, still read at zoom 2.
    if (zoom > 1 && zoom < 3) DrawEventTextZoomed(dc, doc, event, zoom);
  }
  if (event.pointer().pointCount() > 1) {
    // The pointer is a hairline in the event's colour and pattern.
    LineStyle style;
    style.width = 0;
    style.color = event.lineColor();
    style.pattern = static_cast<int16_t>(event.linePattern());
    style.arrowhead = static_cast<int16_t>(event.terminator());
    DrawLine(dc, event.pointer(), style);
    if (style.arrowhead != kArrowNone && zoom == 1) DrawArrowhead(dc, event.pointer(), style);
  }
}

void DrawBar(ChartDocRef doc, DrawContext& dc, TimelineBarRecord bar) {
  if (!doc || !bar || bar.recordLength() < kBarFixedSize) return;
  const ViewMapping& view = dc.view();
  if (!RowMayShow(view, bar)) return;
  dc.useChartPalette();
  const int64_t zoom = ViewZoom(view);
  const int64_t ox = view.originX, oy = view.originY;
  // The name goes first, so that a bar reaching into the name column covers
  // it.
  if (zoom < 3) {
    int64_t room = INT64_MAX;
    if (TimelineHeaderLock t(doc); t) room = int64_t{t->x()} + t->labelWidth() - bar.nameX();
    DrawBarName(dc, bar, zoom, room);
  }
  // A person without years has a name but no bar.
  if (!BarIsDated(bar)) return;

  const int64_t x = bar.x(), y = bar.y(), width = bar.width(), h = bar.height();
  auto at = [&](int64_t px, int64_t py) { return Point{ToTargetX(view, px), ToTargetY(view, py)}; };
  if (width < 9) {
    // Too short to show as a bar: a cross as tall as the bar, in the
    // target's pen.
    const int64_t r = h / 2;
    dc.moveTo(at(x - r, y));
    dc.lineTo(at(x + r, y + 2 * r));
    dc.moveTo(at(x - r, y + 2 * r));
    dc.lineTo(at(x + r, y));
    return;
  }

  // Fine detail (shadow rows and open ends) only at zoom 1, where chart
  // units are pixels: relative to the origin they need no division.
  auto rel = [&](int64_t px, int64_t py) { return Point{Wrap32(px - ox), Wrap32(py - oy)}; };
  const int32_t depth = static_cast<int16_t>(bar.shadowDepth());
  if (zoom == 1 && depth != 0) {
    const int64_t a = bar.nob() != 0 ? 8 : 0, c = bar.nod() != 0 ? 4 : 0;
    const Pen old = dc.selectPen({PenStyle::Solid, 1, Color(bar.barShadowColor())});
    for (int64_t i = 0; i <= depth; ++i) {
      dc.moveTo(rel(x + 3 + a, y + h + i));
      dc.lineTo(rel(x + width - 4 - c, y + h + i));
    }
    dc.selectPen(old);
  }

  const Pen oldPen = dc.selectPen(
      {PenStyle::Solid, 1, Color(bar.barBorderColor() != 0 ? kBlackColor : bar.barFillColor())});
  const Brush oldBrush = dc.selectBrush(Brush::Solid(bar.barFillColor()));
  const Rect r = ToTargetRect(view, x, y, width, h);
  // Women's bars have round ends.
  if (bar.sex() == 'F')
    dc.roundRect(r, Wrap32(h), Wrap32(h));
  else
    dc.rectangle(r);
  dc.selectBrush(oldBrush);
  dc.selectPen(oldPen);

  if (zoom != 1) return;
  // Open ends (a living person's end, an estimated birth) are cut slanted.
  if (bar.nod() != 0) {
    const int64_t right = x + width;
    WhiteOut(dc, {rel(right - h, y), rel(right - h / 2, y + h), rel(right, y + h), rel(right, y)});
    dc.moveTo(rel(right - h, y));
    dc.lineTo(rel(right - h / 2 - 1, y + h - 1));
  }
  if (bar.nob() != 0) {
    WhiteOut(dc, {rel(x + h / 2, y), rel(x + h, y + h), rel(x, y + h), rel(x, y)});
    dc.moveTo(rel(x + h / 2, y));
    dc.lineTo(rel(x + h - 1, y + h - 1));
  }
}

void DrawTimelineLayers(ChartDocRef doc, DrawContext& dc) {
  if (!doc || !IsTimelineKind(doc.chartKind())) return;
  DrawYearGrid(doc, dc);
  DrawTimelineSizeMark(doc, dc);
  if (doc.events()) {
    ListBinding events(doc.events());
    for (int32_t i = 0; i < events.count(); ++i)
      if (events[i]) DrawEvent(doc, dc, EventRecord(events[i]));
  }
  if (doc.boxes()) {
    ListBinding bars(doc.boxes());
    for (int32_t i = 0; i < bars.count(); ++i)
      if (bars[i]) DrawBar(doc, dc, TimelineBarRecord(bars[i]));
  }
}

}  // namespace q
