// Exporting a chart of 10,000 people to PNG and to an enhanced metafile:
// the render pass, the encoding and the write through a temporary file.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <filesystem>
#include <string>

#include "app/export_cli.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "platform/export_devices.h"
#include "platform/qt_ports.h"
#include "platform/reference_context.h"
#include "render/render_pass.h"
#include "render/surface.h"

namespace {

constexpr int kPeople = 10000;
constexpr int kColumns = 100;

// 100 columns of 100 boxes, each box the child of the one above it, with
// three lines of text, a border, a shadow and a fill.
q::MemHandle BuildChart() {
  using namespace q;
  MemHandle h = NewChartDoc();
  SetCurrentDoc(h);
  ChartDocRef doc = CurrentDoc();
  InitChartDoc(doc, prefs());
  doc.chartKind() = kDescendant;
  doc.boxes() = ListCreate(kPeople, kPeople * 360, "BOXS");
  doc.captions() = ListCreate(10, 1000, "CAPS");
  doc.pictures() = ListCreate(10, 1000, "PICT");
  doc.events() = ListCreate(10, 1000, "EVEN");
  doc.pageWidth() = 540;
  doc.pageHeight() = 720;
  // The context has to exist before MeasureChart below, and Chart has installed the factory for it
  // by then.
  CreateReferenceContext(doc);
  for (int k = 0; k < kPeople; ++k) {
    uint8_t buf[BoxRecord::kSize] = {};
    BoxRecord b(buf);
    const int column = k % kColumns, row = k / kColumns;
    // A column is 130 wide for a box of 110 and a row is 60 high for a box of 38, so boxes with
    // their shadows of depth 2 stay apart. The last box ends at x 12,992 and y 5,990.
    b.x() = 12 + column * 130;
    b.y() = 12 + row * 60;
    b.width() = 110;
    b.height() = 38;
    // The box above is one full row earlier in the list: box 205, in row 2, has parent 105. Row 0
    // has no parent.
    b.parentLink() = row > 0 ? k - kColumns : -1;
    b.fatherLink() = b.parentLink();
    b.spouseLink() = b.spouseALink() = b.motherLink() = -1;
    b.generation() = static_cast<int16_t>(row + 1);
    b.borderColor() = 117;
    b.borderWidth() = 1;
    b.shadowColor() = 101;
    b.shadowDepth() = 2;
    b.lineStyle().color() = 117;
    TextStyleRef t = b.textStyle();
    // The fill runs through the values 11 to 98 and then starts again, so neighbouring boxes
    // differ.
    t.fillColor() = static_cast<uint16_t>(11 + k % 88);
    t.firstTextColor() = t.otherTextColor() = 117;
    t.firstPointSize() = 9;
    t.otherPointSize() = 8;
    t.firstLineBold() = 1;
    const std::string text =
        "Person " + std::to_string(k + 1) + "\rb. 12 Mar 1901, Ulm\rd. 4 Jan 1980, Ulm";
    ListPut(doc.boxes(), k, buf, BoxRecord::kSize, text.c_str());
  }
  MeasureChart();
  return h;
}

q::MemHandle Chart() {
  // Both benchmarks share this chart, which is built on the first call and kept until the process
  // ends. Fonts, preferences and the context factory have to be ready before BuildChart uses them.
  static q::MemHandle chart = [] {
    q::QtFontCatalog catalog;
    q::BuildFontTable(catalog);
    q::ApplyPreferenceDefaults(q::prefs());
    q::InstallReferenceContextFactory();
    q::InstallQtExportDevices();
    return BuildChart();
  }();
  return chart;
}

void Export(benchmark::State& state, const char* extension) {
  q::MemHandle chart = Chart();
  const std::string out =
      (std::filesystem::temp_directory_path() / ("quorrel-bench-export" + std::string(extension)))
          .string();
  // Each iteration writes to the same path, so the byte count below is the size of the last
  // export.
  for (auto _ : state) {
    std::string error;
    if (q::ExportChartFile(out, chart, error) != 0) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
  state.SetItemsProcessed(state.iterations() * kPeople);
  std::filesystem::remove(out);
}

void BM_ExportPng(benchmark::State& state) { Export(state, ".png"); }
void BM_ExportEmf(benchmark::State& state) { Export(state, ".emf"); }
// The count is fixed at two, so the library doesn't choose the number of iterations itself.
BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportEmf)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this variable when the application object is constructed, so it has to be set first.
  // A value set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application has to exist before Chart asks Qt for fonts and has to outlive the benchmarks,
  // which is why this program has its own main.
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
