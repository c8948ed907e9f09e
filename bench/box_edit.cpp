// Box drags, overlap tests and branch deletion on charts of 1,000 to
// 100,000 people.
#include "tree/box_edit.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "document/records.h"
#include "foundation/record_list.h"

using namespace q;

namespace {

// A ternary family tree placed on a grid with no two boxes touching.
class GridChart {
 public:
  // The chart becomes the current document, which is how AnyOverlap, DragBox and
  // DeleteBoxAndDependants find it without being given a handle. Only one GridChart can therefore
  // be in use at a time.
  explicit GridChart(int people) {
    ApplyPreferenceDefaults(prefs_);
    handle_ = NewChartDoc();
    SetCurrentDoc(handle_);
    ChartDocRef d = CurrentDoc();
    InitChartDoc(d, prefs_);
    d.chartKind() = kDescendant;
    d.orientation() = 1;
    d.zoom() = 1;
    d.boxes() = ListCreate(people + 1, 0, "BOXS");
    ListReserve(d.boxes(), people, static_cast<uint32_t>(people) * (kBoxFixedSize + 8));
    std::vector<int16_t> gen(people, 0);
    for (int k = 0; k < people; ++k) {
      uint8_t buf[kBoxFixedSize] = {};
      BoxRecord b(buf);
      b.recordLength() = kBoxFixedSize;
      // Cells are 80 by 30 and boxes 60 by 20, which leaves gaps of 20 and 10. Box 301 lands in
      // column 1 of row 1, at x 90 and y 40.
      b.x() = (k % 300) * 80 + 10;
      b.y() = (k / 300) * 30 + 10;
      b.width() = 60;
      b.height() = 20;
      // Boxes 1 to 3 hang from box 0 and 4 to 6 from box 1. A parent's index is lower than its
      // child's, so gen[parent] is already filled in.
      int32_t parent = k == 0 ? -1 : (k - 1) / 3;
      if (k) gen[k] = static_cast<int16_t>(gen[parent] + 1);
      b.generation() = gen[k];
      b.parentLink() = parent;
      b.spouseLink() = b.spouseALink() = b.fatherLink() = b.motherLink() = -1;
      ListPut(d.boxes(), k, buf, kBoxFixedSize, "name");
    }
  }
  ~GridChart() {
    SetCurrentDoc(0);
    DestroyChartDoc(handle_);
  }

 private:
  Preferences prefs_;
  MemHandle handle_ = 0;
};

void BM_AnyOverlap(benchmark::State& state) {
  GridChart chart(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(AnyOverlap(true));
}
BENCHMARK(BM_AnyOverlap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A Generation+ drag: most of the chart moves and every box is tested.
void BM_DragGenerationPlus(benchmark::State& state) {
  GridChart chart(static_cast<int>(state.range(0)));
  CurrentDoc().dragMode() = kDragGenerationPlus;
  int step = 2;
  for (auto _ : state) {
    if (DragBox(4, 0, step, false, false) != DragResult::Moved) state.SkipWithError("refused");
    // Reversing the step moves the boxes back and forth, so they don't drift further with each
    // iteration.
    step = -step;
  }
}
BENCHMARK(BM_DragGenerationPlus)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Deleting a third of the chart at once.
void BM_DeleteBranch(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // A deletion uses the chart up, so each iteration builds a new one while the timer is paused.
    GridChart chart(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    // Box 1 is one of the three children of box 0. Its branch takes in 4 to 6, then 13 to 21, and
    // so on.
    DeleteBoxAndDependants(1);
  }
}
BENCHMARK(BM_DeleteBranch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
