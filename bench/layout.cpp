// Every tree layout on generated charts of 1,000 to 100,000 people.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>
#include <vector>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/record_list.h"
#include "tree/hourglass_layout.h"
#include "tree/tree_layout.h"

using namespace q;

namespace {

// The links are indexes into the list that holds the person, and -1 means none.
struct Person {
  int16_t gen = 0;
  int32_t parent = -1, spouse = -1, father = -1, mother = -1, seq = 1;
};

// Descendants listed level by level in the order of their parents, about
// one spouse per married child; hourglass charts count levels upwards.
std::vector<Person> Descendants(int people, bool hourglass) {
  // A fixed seed gives the same chart on each run, so times can be compared.
  std::mt19937 rng(1);
  std::vector<Person> v(1);
  std::vector<int> frontier{0};
  while (static_cast<int>(v.size()) < people) {
    std::vector<int> next;
    for (int p : frontier) {
      int kids = static_cast<int>(rng() % 5);
      for (int k = 0; k < kids && static_cast<int>(v.size()) < people; ++k) {
        Person c;
        c.gen = static_cast<int16_t>(v[p].gen + 1);
        c.parent = p;
        v.push_back(c);
        next.push_back(static_cast<int>(v.size()) - 1);
        // About half of the children get a partner placed right after them, a copy with the same
        // level and parent. If the child is at index 7, the partner is at 8 with spouse 7.
        // Partners don't join the frontier and so have no children of their own.
        if (rng() % 2 && static_cast<int>(v.size()) < people) {
          Person s = c;
          s.spouse = static_cast<int32_t>(v.size()) - 1;
          v.push_back(s);
        }
      }
    }
    // If a whole level happens to stay childless, the same people are tried again with new random
    // numbers, so the list always reaches its size.
    if (next.empty()) next = frontier;
    frontier = next;
  }
  if (hourglass) {
    // Turns the levels round: the deepest gets 0 and the root gets the highest number.
    int16_t M = 0;
    for (const Person& s : v) M = std::max(M, s.gen);
    for (Person& s : v) s.gen = static_cast<int16_t>(M - s.gen);
  }
  return v;
}

// Ancestors level by level; with siblings every couple has a run of one to
// three children.
std::vector<Person> Ancestors(int people, bool siblings) {
  std::mt19937 rng(2);
  // Each level is a list of its own at first, with links counted within the next level. runStarts
  // holds the index at which each group of siblings begins.
  std::vector<std::vector<Person>> levels(1, std::vector<Person>(1));
  std::vector<std::vector<int>> runStarts(1, {0});
  int total = 1;
  // The size is checked before each couple of runs, not before each person, so the result can be a
  // few people larger than asked for.
  for (int L = 0; total < people && L < 100; ++L) {
    levels.emplace_back();
    runStarts.emplace_back();
    // Taken only after the new level is appended, because emplace_back can move the levels and
    // leave an earlier reference dangling.
    auto& cur = levels[L];
    for (size_t r = 0; r < runStarts[L].size() && total < people; ++r) {
      // A run reaches to the start of the next one, or to the end of the level if it is the last.
      size_t from = runStarts[L][r],
             to = r + 1 < runStarts[L].size() ? runStarts[L][r + 1] : cur.size();
      for (int parentRun = 0; parentRun < 2; ++parentRun) {
        int count = siblings ? 1 + static_cast<int>(rng() % 3) : 1;
        int first = static_cast<int>(levels[L + 1].size());
        runStarts[L + 1].push_back(first);
        for (int k = 0; k < count; ++k) {
          Person s;
          s.gen = static_cast<int16_t>(L + 1);
          // Siblings share one number, derived from the first person of the run below: 3 gives 5
          // for the father's run and 6 for the mother's.
          s.seq = 2 * cur[from].seq - 1 + parentRun;
          levels[L + 1].push_back(s);
          ++total;
        }
        // Each child of the run links to the first person of the parents' run, not to the siblings
        // beside that person.
        for (size_t j = from; j < to; ++j) (parentRun ? cur[j].mother : cur[j].father) = first;
      }
    }
  }
  std::vector<Person> v;
  // The index at which each level starts in the flat list. Levels of 1, 2 and 4 people start at 0,
  // 1 and 3.
  std::vector<int> base(levels.size(), 0);
  for (size_t L = 1; L < levels.size(); ++L)
    base[L] = base[L - 1] + static_cast<int>(levels[L - 1].size());
  for (size_t L = 0; L < levels.size(); ++L)
    for (Person s : levels[L]) {
      // Moves a link from its place in the next level to its place in the whole list. People in
      // the last level have no such links, so base is not read past its end.
      if (s.father >= 0) s.father += base[L + 1];
      if (s.mother >= 0) s.mother += base[L + 1];
      v.push_back(s);
    }
  return v;
}

MemHandle MakeChart(uint16_t kind, const std::vector<Person>& people) {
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
  ListHandle list = ListCreate(static_cast<int32_t>(people.size()), 0, "BOXS");
  // A separate seed for the sizes: heights run from 20 to 49 and text widths from 40 to 119,
  // whatever the shape of the tree.
  std::mt19937 rng(3);
  for (const Person& s : people) {
    uint8_t buf[kBoxFixedSize] = {};
    BoxRecord b(buf);
    b.recordLength() = kBoxFixedSize;
    b.height() = 20 + static_cast<int32_t>(rng() % 30);
    b.shadowDepth() = 1;
    b.generation() = s.gen;
    b.sequence() = s.seq;
    b.parentLink() = s.parent;
    b.spouseLink() = s.spouse;
    b.spouseALink() = -1;
    b.fatherLink() = s.father;
    b.motherLink() = s.mother;
    b.textStyle().lineWidths(0) = static_cast<int16_t>(40 + rng() % 80);
    b.width() = b.textStyle().lineWidths(0);
    ListPut(list, ListCount(list), buf, kBoxFixedSize, "A Person");
  }
  doc.boxes() = list;
  return h;
}

// Builds the chart once and times only the layout. The layout callbacks take no chart, so they
// work on the document that MakeChart leaves current.
template <class F>
void Run(benchmark::State& state, uint16_t kind, std::vector<Person> (*make)(int, bool), bool flag,
         F layout) {
  MemHandle h = MakeChart(kind, make(static_cast<int>(state.range(0)), flag));
  for (auto _ : state) benchmark::DoNotOptimize(layout());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Linux reports ru_maxrss in kilobytes. It is the peak of the whole process, so a benchmark
  // shows at least the peak of those that ran before it.
  state.counters["peakRSS_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
  SetCurrentDoc(0);
  DestroyChartDoc(h);
}

void DescendantWaterfall(benchmark::State& s) {
  Run(s, 1, Descendants, false, [] { return LayoutWaterfall(); });
}
void DescendantTopToBottom(benchmark::State& s) {
  Run(s, 1, Descendants, false, [] { return LayoutTopToBottom(); });
}
void DescendantLeftToRight(benchmark::State& s) {
  Run(s, 1, Descendants, false, [] { return LayoutLeftToRight(true); });
}
void PedigreeTopToBottom(benchmark::State& s) {
  Run(s, 3, Ancestors, false, [] { return LayoutTopToBottom(); });
}
void PedigreeLeftToRight(benchmark::State& s) {
  Run(s, 3, Ancestors, false, [] { return LayoutLeftToRight(true); });
}
void SinglePageCompact(benchmark::State& s) {
  Run(s, 4, Ancestors, false, [] { return LayoutLeftToRightCompact(true); });
}
void HourglassTopToBottom(benchmark::State& s) {
  Run(s, 6, Descendants, true, [] { return LayoutHourglassTopToBottom(false); });
}
void HourglassLeftToRight(benchmark::State& s) {
  Run(s, 6, Descendants, true, [] { return LayoutHourglassLeftToRight(false); });
}
void SiblingsTopToBottom(benchmark::State& s) {
  Run(s, 7, Ancestors, true, [] { return LayoutSiblingsTopToBottom(); });
}
void SiblingsLeftToRight(benchmark::State& s) {
  Run(s, 7, Ancestors, true, [] { return LayoutSiblingsLeftToRight(); });
}

// One child on its parent's own level: the layouts fall back to moving every
// later branch at once.
std::vector<Person> OddDescendants(int people, bool) {
  std::vector<Person> v = Descendants(people, false);
  // The person in the middle of the list, 500 of 1,000, moves to the level of the parent. The list
  // is long enough for that person to have one.
  v[v.size() / 2].gen = v[v[v.size() / 2].parent].gen;
  return v;
}
void OddDescendantTopToBottom(benchmark::State& s) {
  Run(s, 1, OddDescendants, false, [] { return LayoutTopToBottom(); });
}

// The same change on levels already turned round. The flag is fixed to true here, so the false
// that Run passes on has no effect.
std::vector<Person> OddHourglass(int people, bool) {
  std::vector<Person> v = Descendants(people, true);
  v[v.size() / 2].gen = v[v[v.size() / 2].parent].gen;
  return v;
}
void OddHourglassTopToBottom(benchmark::State& s) {
  Run(s, 6, OddHourglass, false, [] { return LayoutHourglassTopToBottom(false); });
}
}  // namespace

BENCHMARK(OddHourglassTopToBottom)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OddDescendantTopToBottom)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
// Three sizes, each ten times the last, show how the time of a layout grows with the chart.
#define LAYOUT_BENCH(name) \
  BENCHMARK(name)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
LAYOUT_BENCH(DescendantWaterfall);
LAYOUT_BENCH(DescendantTopToBottom);
LAYOUT_BENCH(DescendantLeftToRight);
LAYOUT_BENCH(PedigreeTopToBottom);
LAYOUT_BENCH(PedigreeLeftToRight);
LAYOUT_BENCH(SinglePageCompact);
LAYOUT_BENCH(HourglassTopToBottom);
LAYOUT_BENCH(HourglassLeftToRight);
LAYOUT_BENCH(SiblingsTopToBottom);
LAYOUT_BENCH(SiblingsLeftToRight);
