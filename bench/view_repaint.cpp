// Opening a large hand-off chart and repainting the view: the build
// sequence with its start command, then one full repaint of a 1200 x 900
// view through the screen pass at 1:1 and at 10:1, and the measuring pass.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <string>

#include "document/build_doc.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "platform/image_loader.h"
#include "platform/printer_port.h"
#include "platform/qt_draw_context.h"
#include "platform/qt_ports.h"
#include "platform/reference_context.h"
#include "print/printer_settings.h"
#include "render/font_table.h"
#include "render/render_pass.h"

namespace {

// A descendant chart: every person has three children until `people` are
// placed, the first child of each family married; three lines of text each.
std::string WriteDescendants(int people) {
  std::string s = "LOGO\tx\r\nRUFF\tBench\r\nTYPE\tDESC\r\nHOME\t1\r\nSTRT\tBench\r\n";
  s += "ID\tGEN\tPARENT\tSPOUSE\tTITLE\r\n";
  // Indexed by person number, so slot 0 is unused and the size is people + 1.
  std::vector<int> gen(static_cast<size_t>(people) + 1, 1);
  int id = 1;
  // The literal is split after \xC2 because the b that follows is a hex digit and would be taken
  // into the escape.
  s += "1\t1\t0\t0\tFirst Ancestor\xC2"
       "b. 1700\xC2"
       "Somewhere\r\n";
  // Parents are taken in number order, so person p gets children 3p - 1, 3p and 3p + 1, and
  // gen[parent] is set before it is read. Person 2 is in generation 2, born 1760, with children 5,
  // 6 and 7. The inner test on id can cut the last family short.
  for (int parent = 1; id < people; ++parent) {
    for (int c = 0; c < 3 && id < people; ++c) {
      ++id;
      gen[id] = gen[parent] + 1;
      s += std::to_string(id) + "\t" + std::to_string(gen[id]) + "\t" + std::to_string(parent) +
           "\t0\tPerson " + std::to_string(id) +
           "\xC2"
           "b. " +
           std::to_string(1700 + gen[id] * 30) +
           "\xC2"
           "Some Town\r\n";
    }
  }
  // The name depends only on the count, so a second call with the same count overwrites the same
  // file.
  auto path =
      std::filesystem::temp_directory_path() / ("quorrel-bench-" + std::to_string(people) + ".txt");
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(s.data(), 1, s.size(), f);
  std::fclose(f);
  return path.string();
}

struct Program {
  // The platform must be chosen before the application is constructed. argc and argv are static
  // because QGuiApplication keeps referring to them after the constructor returns.
  Program() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QGuiApplication(argc, argv);
    q::setPrinterPort(&printers);
    q::InstallReferenceContextFactory();
    q::BuildFontTable(catalog);
    q::ApplyPreferenceDefaults(q::prefs());
  }
  QGuiApplication* app;
  q::QtPrinterPort printers;
  q::QtFontCatalog catalog;
};

Program& program() {
  static Program p;
  return p;
}

// Returns 0 if the document could not be built; otherwise the caller owns the handle and ends it
// with DestroyChartDoc.
q::MemHandle Open(const std::string& path) {
  q::ChartBuild build;
  if (!q::BuildOrOpenChartDocument(path, build)) return 0;
  q::QtImageLoader loader;
  q::StartNewChart(build.doc, build.startCommand, &loader);
  return build.doc;
}

void BM_OpenHandoffChart(benchmark::State& state) {
  program();
  std::string path = WriteDescendants(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    q::MemHandle doc = Open(path);
    if (!doc) state.SkipWithError("the chart was not built");
    q::DestroyChartDoc(doc);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenHandoffChart)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RepaintView(benchmark::State& state) {
  program();
  // Static, so the 100,000 people are written and opened once and shared by both zoom levels and
  // by repeated calls of this function.
  static std::string path = WriteDescendants(100000);
  static q::MemHandle doc = Open(path);
  q::SetCurrentDoc(doc);
  q::ChartDocRef d = q::CurrentDoc();
  d.zoom() = static_cast<uint16_t>(state.range(0));
  d.originX() = 0;
  d.originY() = 0;
  QImage image(1200, 900, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    // Made anew for each repaint: the context goes first, then the painter, so no painter is
    // active on the image when it is filled again.
    QPainter painter(&image);
    q::QtDrawContext dc(&painter, image.logicalDpiX());
    q::DrawChart(q::CurrentDoc(), dc, q::Rect{0, 0, 1200, 900});
  }
}
BENCHMARK(BM_RepaintView)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The measuring a view runs before it repaints a changed chart.
void BM_MeasureChart(benchmark::State& state) {
  program();
  std::string path = WriteDescendants(static_cast<int>(state.range(0)));
  q::MemHandle doc = Open(path);
  q::SetCurrentDoc(doc);
  for (auto _ : state) q::MeasureChart();
  q::SetCurrentDoc(0);
  q::DestroyChartDoc(doc);
  std::filesystem::remove(path);
}
BENCHMARK(BM_MeasureChart)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// The stock main knows nothing of Qt, which is why each benchmark calls program() before anything
// else.
BENCHMARK_MAIN();
