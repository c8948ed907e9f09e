// Charts from a generated GEDCOM file of 100,000 people: the whole way to a
// saved descendant chart, and finding people in the list as the user types.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/new_chart_dialog.h"
#include "document/build_doc.h"
#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/family_chart.h"
#include "document/preferences.h"
#include "family/chart_builder.h"
#include "family/person_filter.h"
#include "platform/printer_port.h"
#include "platform/qt_ports.h"
#include "platform/reference_context.h"
#include "render/font_table.h"

namespace {

constexpr int kPeople = 100000;

// One couple's descendants, three children to a couple and a partner from
// outside for every child, with dates, until there are enough people.
std::string GeneratedFile() {
  auto path = std::filesystem::temp_directory_path() / "quorrel-bench-family-chart-100000.ged";
  // An existing file is used as it is. After a change to the generator, delete the file or the old
  // data will be measured.
  if (std::filesystem::exists(path)) return path.string();
  static const char* const given[] = {"Johann", "Anna",  "Jürgen", "Маria", "Émile",
                                      "Greta",  "Peter", "Ilse",   "Nils",  "Zoë"};
  static const char* const surnames[] = {"Weiß",  "Brandt", "Lefèvre", "Jönsson",
                                         "Smith", "Иванов", "Núñez",   "Baker"};
  std::string indi, fam;
  int people = 0, families = 0;
  // Adds one person and returns the id, counted from 1. A famc of 0 means no parents are recorded.
  // Birth years move 25 years per generation and death follows 60 years after birth, so generation
  // 2 has 1750 and 1810.
  auto person = [&](int gen, int famc) {
    int id = ++people;
    // The last digit of the id picks the given name and the remaining digits the surname, so a
    // pair comes back after 80 people. Id 23 takes given[3] and surnames[2].
    indi += "0 @I" + std::to_string(id) + "@ INDI\n1 NAME " + given[id % 10] + " /" +
            surnames[(id / 10) % 8] + "/\n1 SEX " + (id % 2 ? "M" : "F") + "\n1 BIRT\n2 DATE " +
            std::to_string(1 + id % 28) + " MAR " + std::to_string(1700 + gen * 25) +
            "\n1 DEAT\n2 DATE ABT " + std::to_string(1760 + gen * 25) + "\n";
    if (famc) indi += "1 FAMC @F" + std::to_string(famc) + "@\n";
    return id;
  };
  std::vector<std::pair<int, int>> frontier{{person(0, 0), 0}};  // (person, generation)
  while (people < kPeople && !frontier.empty()) {
    std::vector<std::pair<int, int>> next;
    for (auto [p, gen] : frontier) {
      // Checked before the partner is added, so the total can't pass kPeople. If the partner takes
      // the last place, the family is written without children.
      if (people >= kPeople) break;
      int partner = person(gen, 0);
      int f = ++families;
      fam += "0 @F" + std::to_string(f) + "@ FAM\n1 HUSB @I" + std::to_string(p) + "@\n1 WIFE @I" +
             std::to_string(partner) + "@\n";
      for (int c = 0; c < 3 && people < kPeople; ++c) {
        int child = person(gen + 1, f);
        fam += "1 CHIL @I" + std::to_string(child) + "@\n";
        // Only children go into the next generation. Partners get no parents and no family other
        // than this one.
        next.emplace_back(child, gen + 1);
      }
    }
    frontier = std::move(next);
  }
  // People are written before families, so each FAMC line points forward to a record that the
  // reader hasn't met yet.
  std::ofstream(path, std::ios::binary) << "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
                                        << indi << fam << "0 TRLR\n";
  return path.string();
}

void SetUpProgram() {
  static bool ready = [] {
    // The platform has to be chosen before QApplication is constructed. A value already in the
    // environment wins.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to argc and argv for as long as it lives, so they must not be
    // locals of this lambda.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // The application is not deleted: later benchmarks in the process use it too, and SetUpProgram
    // creates it only once.
    new QApplication(argc, argv);
    static q::QtPrinterPort printers;
    q::setPrinterPort(&printers);
    q::InstallReferenceContextFactory();
    q::QtFontCatalog catalog;
    q::BuildFontTable(catalog);
    q::ApplyPreferenceDefaults(q::prefs());
    return true;
  }();
  (void)ready;
}

// Read, rows, import, measure, lay out, save: what `quorrel --chart
// descendant --save` does.
void BM_FamilyFileToSavedDescendantChart(benchmark::State& state) {
  SetUpProgram();
  const std::string path = GeneratedFile();
  const auto out = std::filesystem::temp_directory_path() / "quorrel-bench-family.cht";
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  double read = 0, rows = 0, build = 0, layout = 0, save = 0;
  for (auto _ : state) {
    // Each stage is the difference between two neighbouring time stamps. Destroying the document
    // comes after t5, so it counts in the benchmark's total but in none of the five stages.
    auto t0 = Clock::now();
    q::family::FamilyModel model;
    if (q::family::ReadFamilyFile(path, model).status != q::family::ReadStatus::Ok) {
      state.SkipWithError("read failed");
      break;
    }
    auto t1 = Clock::now();
    q::family::BuildReport report;
    std::string error;
    q::family::ChartOptions options{.kind = q::family::ChartKind::Descendant, .root = 0};
    const std::string bytes = q::family::BuildHandoffBytes(model, options, report, error);
    auto t2 = Clock::now();
    q::ChartBuild built;
    // The hand-off bytes go straight from memory into the import, so no intermediate file is
    // written or timed.
    if (!q::BuildChartFromHandoffBytes(bytes, model.fileName, {}, built)) {
      state.SkipWithError("build failed");
      break;
    }
    auto t3 = Clock::now();
    // SaveChartFile below receives only a path and no document, so the new chart has to be started
    // first.
    q::StartNewChart(built.doc, built.startCommand, nullptr);
    auto t4 = Clock::now();
    q::FileSpec file;
    q::SplitPath(out.string(), file);
    if (!q::SaveChartFile(file)) state.SkipWithError("save failed");
    auto t5 = Clock::now();
    q::DestroyChartDoc(built.doc);
    read += ms(t1 - t0);
    rows += ms(t2 - t1);
    build += ms(t3 - t2);
    layout += ms(t4 - t3);
    save += ms(t5 - t4);
    state.counters["people"] = report.rows;
  }
  // Where the time goes, per run.
  const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["read_ms"] = read / n;
  state.counters["rows_ms"] = rows / n;
  state.counters["import_ms"] = build / n;
  state.counters["layout_ms"] = layout / n;
  state.counters["save_ms"] = save / n;
}
BENCHMARK(BM_FamilyFileToSavedDescendantChart)->Unit(benchmark::kMillisecond)->Iterations(3);

// Folding every name once, when the dialog shows the file.
void BM_PersonListKeys(benchmark::State& state) {
  q::family::FamilyModel model;
  // The file is read outside the loop, so only constructing the filter is timed.
  q::family::ReadFamilyFile(GeneratedFile(), model);
  for (auto _ : state) {
    q::family::PersonFilter filter(model);
    benchmark::DoNotOptimize(filter.Shown().data());
  }
}
BENCHMARK(BM_PersonListKeys)->Unit(benchmark::kMillisecond);

// One keystroke: the first letter scans everyone, each further letter only
// the previous matches; a changed letter scans everyone again.
void BM_PersonListKeystroke(benchmark::State& state) {
  q::family::FamilyModel model;
  q::family::ReadFamilyFile(GeneratedFile(), model);
  q::family::PersonFilter filter(model);
  const bool narrowing = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Puts the filter back to its starting point off the clock. Without this, from the second
    // iteration on the timed call would repeat the text already in force. With argument 1 the list
    // goes from "jö" to "jön", with 0 from everyone to "weiss".
    filter.Filter(narrowing ? "jö" : "");
    state.ResumeTiming();
    benchmark::DoNotOptimize(filter.Filter(narrowing ? "jön" : "weiss").size());
  }
  state.SetLabel(narrowing ? "a letter more" : "a new text over everyone");
}
BENCHMARK(BM_PersonListKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The keystroke as the dialog takes it: the list model reset with the new
// matches and the visible rows painted.
void BM_PersonListKeystrokeInView(benchmark::State& state) {
  // A widget can't be constructed without a QApplication, so this comes before the view.
  SetUpProgram();
  q::family::FamilyModel model;
  q::family::ReadFamilyFile(GeneratedFile(), model);
  q::PersonListModel people;
  people.setModel(&model);
  QTableView view;
  view.setModel(&people);
  view.resize(500, 300);
  view.show();
  // Handles the events from showing the window now, so the first timed keystroke doesn't pay for
  // them.
  QApplication::processEvents();
  for (auto _ : state) {
    state.PauseTiming();
    // Back to the full list, with the resulting events handled, before the timer runs again.
    people.filter("");
    QApplication::processEvents();
    state.ResumeTiming();
    people.filter("weiss");
    // repaint paints at once, where update would only queue a request, so the painting falls
    // inside the timed part.
    view.viewport()->repaint();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_PersonListKeystrokeInView)->Unit(benchmark::kMillisecond);

}  // namespace

// The standard main creates no QApplication, so a benchmark that needs Qt has to call SetUpProgram
// itself.
BENCHMARK_MAIN();
