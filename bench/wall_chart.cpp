// Wall charts of 10,000, 100,000 and (with QUORREL_BENCH_MILLION=1) 1,000,000
// people, a descendant chart as a family program hands it over, through each
// way out of the program: `quorrel --save` and `--export` to PDF, SVG and PNG
// (import, layout and the file, as on the command line), and printing the
// laid-out chart to the PDF printer.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPrinter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/export_cli.h"
#include "app/headless.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "platform/export_devices.h"
#include "platform/printer_port.h"
#include "platform/qt_ports.h"
#include "platform/qt_printing.h"
#include "platform/reference_context.h"
#include "print/printer_settings.h"
#include "print/printing.h"

namespace {

namespace fs = std::filesystem;

fs::path Temp(const std::string& name) { return fs::temp_directory_path() / name; }

// Generation g holds 3^(g-1) people, each the child of person k / 3; every
// even person is married to the next.
std::string Handoff(int people) {
  const fs::path path = Temp("quorrel-bench-wall-" + std::to_string(people) + ".txt");
  if (fs::exists(path)) return path.string();
  std::ofstream out(path, std::ios::binary);
  out << "LOGO\tx\r\nRUFF\tBench\r\nTYPE\tDESC\r\nHOME\t1\r\nSTRT\tBench\r\n"
         "TITLE\tGEN\tID\tPARENT\tSPOUSE\tSEQU\tRLINK\tBOLD\r\n";
  for (int k = 1; k <= people; ++k) {
    int gen = 1;
    for (int v = k; v > 1; v /= 3) ++gen;
    out << "Person " << k << "\xc2"
        << "b. 12 Mar 1901, Ulm\xc2"
        << "d. 4 Jan 1980, Ulm\t" << gen << '\t' << k << '\t' << k / 3 << '\t'
        << (k % 2 == 0 ? std::to_string(k + 1) : "") << '\t' << k << '\t' << k << "\t1\r\n";
  }
  return path.string();
}

void CommandLine(benchmark::State& state, const char* mode, const char* extension) {
  const int people = static_cast<int>(state.range(0));
  const std::string in = Handoff(people);
  const std::string out = Temp("quorrel-bench-wall-out" + std::string(extension)).string();
  for (auto _ : state) {
    std::string m = mode, o = out, i = in, program = "quorrel";
    char* argv[] = {program.data(), m.data(), o.data(), i.data(), nullptr};
    if (q::RunHeadless(4, argv) != 0) {
      state.SkipWithError("the command failed");
      break;
    }
  }
  if (fs::exists(out)) state.counters["MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
  state.SetItemsProcessed(state.iterations() * people);
  fs::remove(out);
}

void BM_WallSave(benchmark::State& s) { CommandLine(s, "--save", ".cht"); }
void BM_WallPdf(benchmark::State& s) { CommandLine(s, "--export", ".pdf"); }
void BM_WallSvg(benchmark::State& s) { CommandLine(s, "--export", ".svg"); }
void BM_WallPng(benchmark::State& s) { CommandLine(s, "--export", ".png"); }

// Made on the first print benchmark and ended before main returns: a Qt
// application ended by the exit handlers finds Qt's own statics gone.
std::unique_ptr<QGuiApplication>& PrintApp() {
  static std::unique_ptr<QGuiApplication> app;
  return app;
}

// The print job alone, on a chart laid out once.
void BM_WallPrint(benchmark::State& state) {
  const int people = static_cast<int>(state.range(0));
  // The command line makes and ends an application of its own each time;
  // the print job runs after those, on one made here.
  std::unique_ptr<QGuiApplication>& app = PrintApp();
  if (!app) {
    static int argc = 1;
    static char name[] = "quorrel-bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
    q::QtFontCatalog catalog;
    q::BuildFontTable(catalog);
    q::ApplyPreferenceDefaults(q::prefs());
    q::InstallReferenceContextFactory();
    q::InstallQtExportDevices();
    static q::QtPrinterPort printers;
    q::setPrinterPort(&printers);
  }
  static std::map<int, q::MemHandle> charts;
  q::MemHandle& chart = charts[people];
  if (!chart) {
    chart = q::BuildOrOpenChart(Handoff(people));
    q::LayOutNewChart(chart);
  }
  q::CurrentDocScope current(chart);
  const std::string out = Temp("quorrel-bench-wall-print.pdf").string();
  int pages = 0;
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    q::ConfigurePrinter(printer, q::PrinterBlockOf(q::CurrentDoc()));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(out));
    q::QtPrintJob job(printer);
    pages = q::PrintChart(q::CurrentDoc(), job);
    if (pages < 1) {
      state.SkipWithError("the job failed");
      break;
    }
  }
  state.counters["pages"] = pages;
  state.SetItemsProcessed(state.iterations() * people);
  fs::remove(out);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000);
  if (!qEnvironmentVariableIsEmpty("QUORREL_BENCH_MILLION")) b->Arg(1000000);
  b->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK(BM_WallSave)->Apply(Sizes);
BENCHMARK(BM_WallPdf)->Apply(Sizes);
BENCHMARK(BM_WallSvg)->Apply(Sizes);
BENCHMARK(BM_WallPng)->Apply(Sizes);
BENCHMARK(BM_WallPrint)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintApp().reset();
  return 0;
}
