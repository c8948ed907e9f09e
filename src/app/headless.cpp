/*
 * Carries out one command-line request without opening a window and turns the outcome into an exit
 * status. Listing people and writing a hand-off file need only the family model, so both return
 * before Qt is started. The other requests install the ports, font table and preferences, get one
 * document, and then dump, export or save it. The ports point at local objects of RunHeadless, so
 * they are cleared before it returns. Status 2 means the command line could not be understood, 1
 * that the work itself failed.
 */
#include "app/headless.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/export_cli.h"
#include "app/json_dump.h"
#include "app/usage.h"
#include "document/build_doc.h"
#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/family_chart.h"
#include "document/preferences.h"
#include "family/chart_builder.h"
#include "family/family_model.h"
#include "family/person_filter.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "platform/image_loader.h"
#include "platform/printer_port.h"
#include "platform/qt_ports.h"
#include "platform/reference_context.h"
#include "print/printer_settings.h"
#include "render/font_table.h"

#if __has_include("document/handoff_import.cpp")
#include "document/handoff_import.h"
#define QUORREL_HAVE_HANDOFF_IMPORT 1
#endif

namespace q {
namespace {

// Messages go to stderr; questions take their default answer.
class HeadlessUi : public Ui {
 public:
  int showMessage(const MessageSpec& m) override {
    std::string text = m.text;
    // A bare carriage return would send a terminal back to the start of the same line, so the next
    // line of the message would overwrite the last.
    for (char& c : text)
      if (c == '\r') c = '\n';
    std::fprintf(stderr, "quorrel: %s\n", Cp1252ToUtf8(text).c_str());
    return 1;
  }
  int askMissingFont(std::string_view, const std::vector<std::string>&) override { return -1; }
};

// Qt's own diagnostics (missing runtime folder and the like) are not the
// program's messages; stderr carries only those.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Qt ends the program after a fatal message, so its text is still printed to leave a trace of
  // the reason.
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int usage(const std::string& mode) {
  std::fprintf(stderr, "quorrel: wrong number of arguments for %s\n", mode.c_str());
  std::fputs(UsageText(), stderr);
  return 2;
}

// Returns the status it is given, so a caller can print and return in one statement. Unlike
// showMessage it prints the text as it stands, without converting from Windows-1252.
int complain(const std::string& text, int status = 1) {
  std::fprintf(stderr, "quorrel: %s\n", text.c_str());
  return status;
}

// --chart KIND [--person ID] [--generations N] [--up N] [--down N]
// [--pictures] (--export OUT | --save OUT.cht | --handoff OUT.lo) FILE
struct ChartRequest {
  family::ChartOptions options;
  std::string person;  // empty: the default root
  std::string outputMode, output, input;
};

std::optional<int32_t> count(const char* text, int32_t least) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // The whole text must be a number: "12x" fails because *end is 'x', and an empty text fails on
  // its first character. The upper limit also catches values too large for a long, which strtol
  // returns as the largest long.
  if (!*text || *end || v < least || v > 100000) return std::nullopt;
  return static_cast<int32_t>(v);
}

// An error message for a request that cannot be read, else empty.
std::string parseChartRequest(int argc, char** argv, ChartRequest& r) {
  if (argc < 3) return "--chart needs a chart kind";
  auto kind = family::ChartKindFromName(argv[2]);
  if (!kind) {
    std::string names;
    for (int k = 0; k < family::kChartKindCount; ++k)
      names +=
          std::string(k ? ", " : "") + family::ChartKindName(static_cast<family::ChartKind>(k));
    return std::string("unknown chart kind \"") + argv[2] + "\" (one of " + names + ")";
  }
  r.options.kind = *kind;
  int i = 3;
  // The last argument is reserved for the family file, so the loop stops before it and no option
  // may take it as a value. In "--chart KIND --save f", i is 3 and argc - 1 is 4, so the answer is
  // "--save needs a value" and f is not used as the output.
  for (; i < argc - 1; ++i) {
    std::string a = argv[i];
    if (a == "--pictures") {
      r.options.pictures = true;
      continue;
    }
    if (i + 1 >= argc - 1) return a + " needs a value";
    const char* v = argv[++i];
    if (a == "--person") {
      r.person = v;
    } else if (a == "--generations" || a == "--up" || a == "--down") {
      auto n = count(v, a == "--generations" ? 1 : 0);
      if (!n) return a + " needs a number" + (a == "--generations" ? " from 1" : " from 0");
      (a == "--generations" ? r.options.generations
       : a == "--up"        ? r.options.up
                            : r.options.down) = *n;
    } else if (a == "--export" || a == "--save" || a == "--handoff") {
      // A second output option is refused even when it repeats the first one.
      if (!r.outputMode.empty()) return "only one of --export, --save and --handoff";
      r.outputMode = a;
      r.output = v;
    } else {
      return "unknown option " + a;
    }
  }
  // With only a kind given, i is still 3 while argc - 1 is 2, so a missing family file is caught
  // here too.
  if (i != argc - 1 || r.outputMode.empty())
    return "--chart needs --export, --save or --handoff and a family file";
  r.input = argv[argc - 1];
  return {};
}

bool readFamily(const std::string& path, family::FamilyModel& model) {
  family::ReadResult r = family::ReadFamilyFile(path, model);
  if (r.status == family::ReadStatus::Ok) return true;
  complain(family::DescribeReadError(path, r));
  return false;
}

void printWarnings(const std::string& path, const family::BuildReport& report) {
  for (const std::string& w : report.Warnings()) complain(path + ": " + w);
}

std::string yearText(std::optional<int> y) { return y ? std::to_string(*y) : std::string(); }

int runPeople(int argc, char** argv) {
  if (argc != 3 && argc != 4) return usage("--people");
  family::FamilyModel model;
  if (!readFamily(argv[2], model)) return 1;
  family::PersonFilter filter(model, false);
  std::string out;
  for (int32_t i : filter.Filter(argc == 4 ? argv[3] : "")) {
    const family::Person& p = model.people[static_cast<size_t>(i)];
    // An unknown year leaves its column empty, so a line keeps its three tabs.
    out += p.id + '\t' + family::DisplayName(p) + '\t' + yearText(family::BirthYear(p)) + '\t' +
           yearText(family::DeathYear(p)) + '\n';
  }
  // Output is buffered, so a full disk or closed pipe may show up only at the flush; checking
  // fwrite alone would miss it.
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}

// Writes `bytes` beside `path` and renames it over the target once complete.
bool writeWhole(const std::string& path, const std::string& bytes) {
  // The temporary file shares the target's folder because rename cannot move a file between file
  // systems.
  const std::string temp = path + ".part";
  {
    // The inner block closes the stream before the rename. The explicit flush brings out write
    // errors while the old target is still untouched.
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !f.flush()) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string ProgramDirectory() {
  // An empty variable counts as unset. With neither QUORREL_HOME nor HOME, the path is relative to
  // the current folder.
  if (const char* home = std::getenv("QUORREL_HOME"); home && *home) return home;
  const char* user = std::getenv("HOME");
  return std::string(user && *user ? user : ".") + "/.local/share/quorrel";
}

bool IsHeadlessCommand(int argc, char** argv) {
  if (argc < 2) return false;
  for (const char* mode : {"--export", "--save", "--dump", "--chart", "--people"})
    if (std::strcmp(argv[1], mode) == 0) return true;
  return false;
}

MemHandle BuildOrOpenChart(const std::string& path) {
  // The desktop program's sequence step for step, with the start command run
  // at once where the program would post it.
  ChartBuild build;
  if (!BuildOrOpenChartDocument(path, build)) return 0;
  // Only a chart built from a hand-off file runs a start command; an opened chart file is returned
  // without one.
  if (build.fromHandoff) {
    QtImageLoader loader;
    StartNewChart(build.doc, build.startCommand, &loader);
  }
  return build.doc;
}

int RunHeadless(int argc, char** argv) {
  std::string mode = argv[1];
  // Expects argv[1] to exist, which IsHeadlessCommand has checked. The --people and --chart modes
  // allow varying argument counts and check them in their own functions.
  if (((mode == "--save" || mode == "--export") && argc != 4) || (mode == "--dump" && argc != 3))
    return usage(mode);
  if (mode == "--people") return runPeople(argc, argv);
  ChartRequest request;
  family::FamilyModel model;
  if (mode == "--chart") {
    std::string problem = parseChartRequest(argc, argv, request);
    if (!problem.empty()) return complain(problem, 2);
    if (!readFamily(request.input, model)) return 1;
    request.options.root =
        request.person.empty() ? family::DefaultRoot(model) : model.FindPerson(request.person);
    // A negative root means that no person was found, either by default or under the given ID.
    if (request.options.root < 0)
      return complain(request.input + ": " +
                      (request.person.empty() ? std::string("the file holds no person")
                                              : "no person with the ID " + request.person));
    if (request.outputMode == "--handoff") {
      family::BuildReport report;
      std::string error;
      std::string bytes = family::BuildHandoffBytes(model, request.options, report, error);
      // Empty bytes are the sign of failure, with the reason in `error`. The target is not touched
      // in that case.
      if (bytes.empty()) return complain(request.input + ": " + error);
      if (!writeWhole(request.output, bytes))
        return complain(request.output + ": cannot be written");
      printWarnings(request.input, report);
      return 0;
    }
    // From here on a --chart request runs as a plain --export or --save; only a filled
    // request.input still tells them apart.
    mode = request.outputMode;
  }

  // No window is ever shown: without a display the offscreen platform serves.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Installed before the application object, so that messages from Qt's own start-up pass through
  // it as well.
  qInstallMessageHandler(quietQtMessages);
  // Qt sees only the program name and so cannot take the program's options for its own. It keeps
  // references to these variables, which must outlive `app`.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication app(qtArgc, qtArgv);

  HeadlessUi headlessUi;
  QtSettings qtSettings;
  QtPrinterPort printers;
  setUi(&headlessUi);
  setSettings(&qtSettings);
  setPrinterPort(&printers);
  InstallReferenceContextFactory();
  QtFontCatalog catalog;
  BuildFontTable(catalog);
  // Read only: the headless modes never change the user's preferences.
  LoadPreferences(prefs(), ProgramDirectory(), false);

  // Stays 1 when no document can be built or opened.
  int status = 1;
  std::string input = mode == "--dump" ? argv[2] : argv[3];
  // The plain modes name the target first: in "--save OUT.cht FILE", argv[2] is the output and
  // argv[3] the input.
  std::string output = request.output.empty() ? argv[2] : request.output;
  MemHandle doc = 0;
  if (request.input.empty()) {
    doc = BuildOrOpenChart(input);
  } else {
    ChartBuild build;
    family::BuildReport report;
    if (BuildFamilyChartDocument(model, request.options, build, report)) {
      QtImageLoader loader;
      StartNewChart(build.doc, build.startCommand, &loader);
      doc = build.doc;
      printWarnings(request.input, report);
    }
  }
  if (doc) {
    if (mode == "--dump") {
      // The dump reads the current document, and SaveChartFile below is given no document either;
      // only the export receives the handle.
      std::string json = DumpChartJson(CurrentDoc());
      status = std::fwrite(json.data(), 1, json.size(), stdout) == json.size() &&
                       std::fflush(stdout) == 0
                   ? 0
                   : 1;
    } else if (mode == "--export") {
      std::string error;
      status = ExportChartFile(output, doc, error);
      if (status != 0 && !error.empty()) std::fprintf(stderr, "quorrel: %s\n", error.c_str());
    } else {
      FileSpec out;
      SplitPath(output, out);
      status = SaveChartFile(out) ? 0 : 1;
    }
    // The document is destroyed while the application and the ports still exist.
    DestroyChartDoc(doc);
  }
  setPrinterPort(nullptr);
  setSettings(nullptr);
  setUi(nullptr);
  ClearFontTable();
  ClearFontSubstitutions();
  return status;
}

}  // namespace q
