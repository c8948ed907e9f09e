// Saving and opening generated tree charts of 1,000 to 100,000 boxes.
#include "document/chart_file.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/record_list.h"
#include "render/font_table.h"

using namespace q;

namespace {

// A fixed pair of families keeps the font table independent of the fonts installed on the machine.
class Fonts : public FontCatalog {
 public:
  std::vector<std::string> families() override { return {"DejaVu Sans", "Liberation Sans"}; }
};

// The process id keeps two runs at the same time from writing to one file.
std::string benchPath() { return "/tmp/quorrel-bench-" + std::to_string(getpid()) + ".cht"; }

FileSpec specOf(const std::string& path) {
  FileSpec f;
  SplitPath(path, f);
  return f;
}

MemHandle newDoc() {
  MemHandle h = NewChartDoc();
  SetCurrentDoc(h);
  InitChartDoc(CurrentDoc(), prefs());
  return h;
}

// A chart of n boxes with two text lines each, linked as a binary tree, and
// a few captions.
MemHandle generatedChart(int32_t n) {
  // This runs once per process and has to come before newDoc, because InitChartDoc reads the
  // shared preferences.
  static bool ready = [] {
    Fonts fonts;
    BuildFontTable(fonts);
    ApplyPreferenceDefaults(prefs());
    return true;
  }();
  (void)ready;
  MemHandle h = newDoc();
  ChartDocRef doc = CurrentDoc();
  doc.chartKind() = kDescendant;
  doc.boxes() = ListCreate(n, static_cast<uint32_t>(n) * 340u, "BOXS");
  doc.captions() = ListCreate(10, 1000, "CAPS");
  doc.pictures() = ListCreate(10, 1000, "PICT");
  doc.events() = ListCreate(10, 1000, "EVEN");
  // One buffer serves all boxes. Fields that the loop doesn't set stay zero, and x and the links
  // are written anew for each box.
  uint8_t rec[BoxRecord::kSize] = {};
  BoxRecord box(rec);
  for (int32_t i = 0; i < n; ++i) {
    box.x() = i * 10;
    // Boxes 1 and 2 get parent 0, boxes 3 and 4 get parent 1, and the root has -1.
    box.parentLink() = i == 0 ? -1 : (i - 1) / 2;
    box.spouseLink() = box.spouseALink() = box.fatherLink() = box.motherLink() = -1;
    // The carriage return separates the two text lines of a box.
    std::string text = "Person " + std::to_string(i) + "\r1850-1920";
    ListPut(doc.boxes(), i, rec, BoxRecord::kSize, text.c_str());
  }
  uint8_t cap[CaptionRecord::kSize] = {};
  for (int i = 0; i < 5; ++i) ListPut(doc.captions(), i, cap, CaptionRecord::kSize, "Caption");
  return h;
}

void BM_SaveChart(benchmark::State& state) {
  MemHandle doc = generatedChart(static_cast<int32_t>(state.range(0)));
  std::string path = benchPath();
  // Each iteration saves the same chart over the same path, so one file is left to remove at the
  // end.
  for (auto _ : state) {
    if (WriteChartFile(specOf(path)) != 0) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ChartFileSize());
  SetCurrentDoc(0);
  DestroyChartDoc(doc);
  std::remove(path.c_str());
}

void BM_OpenChart(benchmark::State& state) {
  MemHandle source = generatedChart(static_cast<int32_t>(state.range(0)));
  std::string path = benchPath();
  WriteChartFile(specOf(path));
  // The size is taken while the source chart still exists, and is needed for the throughput after
  // that chart is gone.
  uint32_t bytes = ChartFileSize();
  SetCurrentDoc(0);
  DestroyChartDoc(source);
  for (auto _ : state) {
    // Each read fills a new, empty document. Creating and destroying it is part of the measured
    // time.
    MemHandle doc = newDoc();
    if (ReadChartFile(specOf(path)) != 0) state.SkipWithError("read failed");
    SetCurrentDoc(0);
    DestroyChartDoc(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_SaveChart)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenChart)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
