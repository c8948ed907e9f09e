// Import of generated descendant hand-off files of 1,000 to 100,000 people:
// read, records, pictures for every tenth person and link resolution.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/build_doc.h"
#include "document/chart_doc.h"
#include "document/preferences.h"

namespace {

std::string GeneratedFile(int people) {
  auto path = std::filesystem::temp_directory_path() /
              ("quorrel-bench-import-" + std::to_string(people) + ".txt");
  // A file from an earlier run is reused, so delete it after changing the rows below.
  if (std::filesystem::exists(path)) return path.string();
  std::string s = "LOGO\tx\r\nRUFF\tBench\r\nTYPE\tDESC\r\nHOME\t1\r\nSTRT\tBench\r\n";
  s += "TITLE\tGEN\tID\tPARENT\tSPOUSE\tSEQU\tRLINK\tBOLD\tIMAGE\r\n";
  for (int k = 1; k <= people; ++k) {
    // Counts how often k can be divided by 3, which keeps GEN in step with the PARENT column of k
    // / 3. Person 10 goes 10, 3, 1 and is in generation 3, and parent 3 is in generation 2.
    int gen = 1;
    for (int v = k; v > 1; v /= 3) ++gen;
    // The \xC2 bytes stand in literals of their own because b and d are hex digits: written
    // together, they would be read as part of the escape.
    s += "Person " + std::to_string(k) +
         "\xC2"
         "b. 12 Mar 1901, Ulm\xC2"
         "d. 4 Jan 1980, Ulm\t";
    s += std::to_string(gen) + "\t" + std::to_string(k) + "\t" + std::to_string(k / 3) + "\t";
    // Even numbers name the next person as spouse, and odd ones leave the field empty but keep its
    // tab.
    s += (k % 2 == 0 ? std::to_string(k + 1) : std::string()) + "\t" + std::to_string(k) + "\t";
    s += std::to_string(k) + "\t1\t" + (k % 10 == 0 ? "images/p.png" : "") + "\r\n";
  }
  std::ofstream(path, std::ios::binary) << s;
  return path.string();
}

void BM_ImportHandoff(benchmark::State& state) {
  static bool ready = [] {
    q::ApplyPreferenceDefaults(q::prefs());
    return true;
  }();
  (void)ready;
  std::string path = GeneratedFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    q::MemHandle doc = 0;
    if (q::BuildDocumentFromHandoff(path, doc) != 0) {
      state.SkipWithError("import failed");
      break;
    }
    // Each import makes a new document, which is released here so that they don't pile up over the
    // iterations.
    q::DestroyChartDoc(doc);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportHandoff)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
