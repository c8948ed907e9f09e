// Squeezing laid-out charts of 10,000 and 100,000 people to a page width.
#include "tree/adjust.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/record_list.h"
#include "tree/tree_layout.h"
#include "tree/tree_model.h"

using namespace q;

namespace {

// A descendant chart (kind 1) or a pedigree with one slot per ancestor
// (kind 4), listed level by level.
MemHandle MakeChart(uint16_t kind, int people) {
  // The defaults are filled in once and kept for later charts, since each benchmark size calls
  // this function again.
  static Preferences prefs = [] {
    Preferences p;
    ApplyPreferenceDefaults(p);
    return p;
  }();
  MemHandle h = NewChartDoc();
  SetCurrentDoc(h);
  ChartDocRef doc = CurrentDoc();
  InitChartDoc(doc, prefs);
  doc.chartKind() = kind;
  ListHandle list = ListCreate(people, 0, "BOXS");
  std::mt19937 rng(5);
  std::vector<int16_t> gen(1, 0);
  std::vector<int32_t> parent(1, -1), seq(1, 1);
  // i walks the list that the loop itself extends, so people are visited and added level by level
  // and a parent precedes its children. In a pedigree the two "kids" of a person are that person's
  // parents.
  for (int i = 0; static_cast<int>(gen.size()) < people; ++i) {
    int kids = kind == 4 ? 2 : static_cast<int>(rng() % 4);
    for (int k = 0; k < kids && static_cast<int>(gen.size()) < people; ++k) {
      gen.push_back(static_cast<int16_t>(gen[i] + 1));
      parent.push_back(i);
      // In a pedigree, sequence s leads to 2s - 1 and 2s one level on, so 3 gives 5 and 6.
      seq.push_back(2 * seq[i] - 1 + k);
    }
  }
  std::vector<int32_t> firstChild(people, -1);
  // Running backwards leaves the lowest index in place, because the first child is written last.
  for (int j = people - 1; j > 0; --j) firstChild[parent[j]] = j;
  for (int i = 0; i < people; ++i) {
    uint8_t buf[kBoxFixedSize] = {};
    BoxRecord b(buf);
    b.recordLength() = kBoxFixedSize;
    b.height() = 20 + static_cast<int32_t>(rng() % 20);
    b.generation() = gen[i];
    b.sequence() = seq[i];
    b.parentLink() = kind == 4 ? -1 : parent[i];
    b.spouseLink() = b.spouseALink() = -1;
    int32_t f = kind == 4 ? firstChild[i] : -1;
    b.fatherLink() = f;
    // The size limit can cut a couple in half. With 10,000 people, person 4999 has father 9999,
    // and 10000 is past the end, so the mother link stays -1.
    b.motherLink() = f >= 0 && f + 1 < people && parent[f + 1] == i ? f + 1 : -1;
    b.textStyle().lineWidths(0) = static_cast<int16_t>(40 + rng() % 80);
    b.width() = b.textStyle().lineWidths(0);
    ListPut(list, ListCount(list), buf, kBoxFixedSize, "A Person");
  }
  doc.boxes() = list;
  doc.pageWidth() = 612;
  if (kind == 4)
    LayoutLeftToRightCompact(true);
  else
    LayoutLeftToRight(true);
  return h;
}

void SqueezeLaidOut(benchmark::State& state, uint16_t kind) {
  MemHandle h = MakeChart(kind, static_cast<int>(state.range(0)));
  TreeModel laid;
  laid.Load(CurrentDoc().boxes(), kind);
  int32_t reached = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration squeezes its own copy, made off the clock, and laid keeps the width that
    // widthBefore reports.
    TreeModel m = laid;
    state.ResumeTiming();
    reached = SqueezeModel(m, 3, 612 - 24);
    benchmark::DoNotOptimize(reached);
  }
  state.counters["widthBefore"] = ChartExtentOf(laid, 3).width;
  state.counters["widthAfter"] = reached;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The document stops being current before it is destroyed, so no destroyed handle stays current.
  SetCurrentDoc(0);
  DestroyChartDoc(h);
}

void SqueezeDescendants(benchmark::State& s) { SqueezeLaidOut(s, 1); }
void SqueezeSinglePage(benchmark::State& s) { SqueezeLaidOut(s, 4); }

}  // namespace

BENCHMARK(SqueezeDescendants)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SqueezeSinglePage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
