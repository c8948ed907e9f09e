// Record list throughput: appending, replacing texts and walking the binding.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/record_list.h"

using namespace q;

// Both append benchmarks create, fill and destroy a list inside the timed loop, so setup and
// release count in the result. They differ only in the ListReserve call, so comparing them at the
// same n shows what reserving first changes. The walk fills its list once outside the loop and
// times only the binding and its reads. Item rates are per record: iterations times n.
static void BM_ListAppend(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<uint8_t> rec(308, 0);
  for (auto _ : state) {
    ListHandle h = ListCreate(500, 150000, "BOXS");
    for (int i = 0; i < n; ++i) ListPut(h, i, rec.data(), 308, "Firstname Lastname\r1850-1920");
    benchmark::DoNotOptimize(ListBytesUsed(h));
    ListDestroy(h);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListAppend)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_ListWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<uint8_t> rec(308, 0);
  ListHandle h = ListCreate(n + 10, static_cast<uint32_t>(n) * 340u, "BOXS");
  for (int i = 0; i < n; ++i) ListPut(h, i, rec.data(), 308, "text");
  for (auto _ : state) {
    int64_t sum = 0;
    ListBinding b(h);
    for (int i = 0; i < b.count(); ++i) sum += b[i][4];
    benchmark::DoNotOptimize(sum);
  }
  ListDestroy(h);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListWalk)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Bulk loading as the importers do it: reserve first, then append.
static void BM_ListAppendReserved(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<uint8_t> rec(308, 0);
  for (auto _ : state) {
    ListHandle h = ListCreate(500, 150000, "BOXS");
    // 340 a record covers the 308 record bytes and the 28 characters of text, 336 together. The
    // largest run asks for 34,000,000, well within 32 bits.
    ListReserve(h, n, static_cast<uint32_t>(n) * 340u);
    for (int i = 0; i < n; ++i) ListPut(h, i, rec.data(), 308, "Firstname Lastname\r1850-1920");
    benchmark::DoNotOptimize(ListBytesUsed(h));
    ListDestroy(h);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListAppendReserved)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
