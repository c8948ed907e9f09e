// Timeline charts of 1,000 to 100,000 bars: layout, sorting, the whole start
// command (sizing, sorting, name measuring, layout, colours) and painting.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/record_list.h"
#include "render/font_state.h"
#include "render/surface.h"
#include "render/timeline_painter.h"
#include "timeline/timeline_layout.h"

namespace {

using namespace q;

// Measures every character 5 units wide and draws nothing.
class NullContext : public DrawContext {
 public:
  DeviceCaps caps() const override { return {}; }
  // Nothing is drawn, but the current position still moves to the end of the line, as a caller
  // drawing connected lines expects.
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
  // Must agree with textMetrics() and charAdvances(): 5 a character and 11 high, so "abcd" is 20
  // by 11 whichever way a caller measures it.
  Size textExtent(std::string_view text) override {
    return {static_cast<int32_t>(text.size()) * 5, 11};
  }
  TextMetrics textMetrics() override { return {11, 9, 2, 0, 0, 5, 5, kFontNormal}; }
  std::vector<int32_t> charAdvances(std::string_view text) override {
    return std::vector<int32_t>(text.size(), 5);
  }
  void drawDib(const Rect&, std::span<const uint8_t>, const Rect&) override {}
};

// A current timeline chart of n bars with many equal birth years.
struct Chart {
  // Builds the chart and leaves it as the current document, because the layout, sort and start
  // calls below take no document and work on the current one. Only one Chart should therefore be
  // alive at a time.
  explicit Chart(int n) {
    // Runs once per process, however many charts are made. The preferences must be filled before
    // InitChartDoc reads them, and the factory must be in place before CreateReferenceContext at
    // the end.
    static bool ready = [] {
      ApplyPreferenceDefaults(prefs());
      SetReferenceContextFactory([](ChartDocRef) { return std::make_unique<NullContext>(); });
      return true;
    }();
    (void)ready;
    handle = NewChartDoc();
    SetCurrentDoc(handle);
    ChartDocRef doc = CurrentDoc();
    InitChartDoc(doc, prefs());
    doc.chartKind() = kTimeline;
    doc.dragMode() = 1;
    doc.pageWidth() = 540;
    doc.pageHeight() = 720;
    doc.pagesAcross() = 2;
    doc.colorGroupCount() = 3;
    doc.boxes() = ListCreate(500, 150000, "BOXS");
    doc.events() = ListCreate(10, 1000, "EVEN");
    doc.timeline() = MemAlloc(TimelineHeader::kSize);
    // The header is a view onto the locked block, so its fields may be written only until
    // MemUnlock below.
    TimelineHeader t(MemLock(doc.timeline()));
    t.x() = 10;
    t.y() = 2000;
    t.width() = 100;
    t.height() = 100;
    t.labelWidth() = 72;
    t.firstYear() = 1500;
    t.lastYear() = 2030;
    t.yearLinesEvery() = 10;
    t.labelYearsEvery() = 50;
    t.boldYearsEvery() = 100;
    t.gridEveryBars() = 5;
    t.legendPointSize() = 9;
    t.textPointSize() = 9;
    t.barHeight() = 9;
    t.barShadowDepth() = 2;
    MemUnlock(doc.timeline());
    // One buffer serves all bars. The loop sets the same fields on each turn, so nothing is left
    // over from the bar before.
    uint8_t buf[TimelineBarRecord::kSize] = {};
    TimelineBarRecord bar(buf);
    ListReserve(doc.boxes(), n, static_cast<uint32_t>(n) * 100);
    for (int i = 0; i < n; ++i) {
      // Start years run from 1500 to 1949. A step of 7919 moves 269 years modulo 450, so all 450
      // years are used before one repeats: bar 0 starts in 1500, bar 1 in 1769. Larger charts thus
      // hold many ties for the birth date sort.
      bar.startYear() = static_cast<int16_t>(1500 + (i * 7919) % 450);
      // Bars span 20 to 99 years; bar 1 gets 20 + 31 and stops in 1820.
      bar.stopYear() = static_cast<int16_t>(bar.startYear() + 20 + (i * 31) % 80);
      bar.lastNameRank() = static_cast<uint32_t>((i * 104729) % 5000);
      bar.sequence() = static_cast<uint32_t>(i);
      bar.sex() = i % 2 ? 'F' : 'M';
      bar.nod() = i % 17 == 0;
      bar.barFillColor() = 40;
      bar.pointSize() = 9;
      std::string name = "Person " + std::to_string(i);
      ListPut(doc.boxes(), i, buf, TimelineBarRecord::kSize, name.c_str());
    }
    CreateReferenceContext(doc);
  }
  ~Chart() {
    // Cleared first, so that the current document never refers to one already destroyed.
    SetCurrentDoc(0);
    DestroyChartDoc(handle);
  }
  MemHandle handle = 0;
};

void BM_LayoutTimeline(benchmark::State& state) {
  Chart chart(static_cast<int>(state.range(0)));
  for (auto _ : state) LayoutTimeline(0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutTimeline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortBars(benchmark::State& state) {
  Chart chart(static_cast<int>(state.range(0)));
  // Each iteration takes the next sort command and wraps after kSortDescendants. A sort thus
  // starts from the order another command left, not from its own result, and the time reported is
  // an average over the commands.
  int command = kSortBirthDate;
  for (auto _ : state) {
    SortBars(command, command % 2 == 0);
    command = command == kSortDescendants ? kSortBirthDate : command + 1;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortBars)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TimelineStartCommand(benchmark::State& state) {
  Chart chart(static_cast<int>(state.range(0)));
  // The chart is built once, so iterations after the first start from what the previous command
  // left.
  for (auto _ : state) RunTimelineStartCommand();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TimelineStartCommand)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Every bar painted (no clipping rectangle), as an export draws them.
void BM_DrawTimelineLayers(benchmark::State& state) {
  Chart chart(static_cast<int>(state.range(0)));
  // Sizes, sorts and lays out the bars before timing starts, so that the loop measures painting
  // alone.
  RunTimelineStartCommand();
  NullContext target;
  // Declared after chart and target, so it ends before either of them is destroyed.
  FontStateScope fonts(&target, ReferenceDC());
  target.setView(StoredView(CurrentDoc()));
  for (auto _ : state) DrawTimelineLayers(CurrentDoc(), target);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawTimelineLayers)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
