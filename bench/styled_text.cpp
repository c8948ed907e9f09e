// Line breaking, caret lookups and clean-up of styled texts of 1,000 to
// 100,000 characters, as the editor does them on every change.
#include "foundation/styled_text.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace q;

namespace {

// Words with a bold word and a raised number now and then, lines ended by
// carriage returns.
std::string MakeText(int chars) {
  std::string t;
  int word = 0;
  while (static_cast<int>(t.size()) < chars) {
    if (word % 7 == 3)
      t += "\xAB"
           "b\xBB"
           "bold\xAB"
           "b0\xBB";
    else if (word % 11 == 5)
      t += "x\xAB"
           "s2\xBB";
    else
      t += "word";
    t += (word % 40 == 39) ? '\r' : ' ';
    ++word;
  }
  return t;
}

int Measure(std::string_view run, const RunStyle& s) {
  return static_cast<int>(run.size()) * ((s.bits & kStyleBold) ? 8 : 7);
}

void BM_BreakLines(benchmark::State& state) {
  std::string text = MakeText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(BreakStyledLines(text, 300, RunStyle{}, Measure));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BreakLines)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PositionAndStyle(benchmark::State& state) {
  std::string text = MakeText(static_cast<int>(state.range(0)));
  int len = StyledLength(text);
  for (auto _ : state) {
    size_t b = ByteOfPosition(text, len / 2);
    benchmark::DoNotOptimize(StyleAtByte(text, b, RunStyle{}));
  }
}
BENCHMARK(BM_PositionAndStyle)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_RemoveRedundantCodes(benchmark::State& state) {
  std::string text = MakeText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(RemoveRedundantCodes(text, RunStyle{}));
}
BENCHMARK(BM_RemoveRedundantCodes)->Arg(1000)->Arg(100000);

}  // namespace
