#include "app/headless.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/export_cli.h"
#include "app/json_dump.h"
#include "app/usage.h"
#include "document/build_doc.h"
#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/preferences.h"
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
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int usage(const std::string& mode) {
  std::fprintf(stderr, "quorrel: wrong number of arguments for %s\n", mode.c_str());
  std::fputs(UsageText(), stderr);
  return 2;
}

}  // namespace

std::string ProgramDirectory() {
  if (const char* home = std::getenv("QUORREL_HOME"); home && *home) return home;
  const char* user = std::getenv("HOME");
  return std::string(user && *user ? user : ".") + "/.local/share/quorrel";
}

bool IsHeadlessCommand(int argc, char** argv) {
  if (argc < 2) return false;
  return std::strcmp(argv[1], "--export") == 0 || std::strcmp(argv[1], "--save") == 0 ||
         std::strcmp(argv[1], "--dump") == 0;
}

MemHandle BuildOrOpenChart(const std::string& path) {
  // The desktop program's sequence step for step, with the start command run
  // at once where the program would post it.
  ChartBuild build;
  if (!BuildOrOpenChartDocument(path, build)) return 0;
  if (build.fromHandoff) {
    QtImageLoader loader;
    StartNewChart(build.doc, build.startCommand, &loader);
  }
  return build.doc;
}

int RunHeadless(int argc, char** argv) {
  std::string mode = argv[1];
  if (((mode == "--save" || mode == "--export") && argc != 4) || (mode == "--dump" && argc != 3))
    return usage(mode);

  // No window is ever shown: without a display the offscreen platform serves.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(quietQtMessages);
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

  int status = 1;
  std::string input = mode == "--dump" ? argv[2] : argv[3];
  if (MemHandle doc = BuildOrOpenChart(input)) {
    if (mode == "--dump") {
      std::string json = DumpChartJson(CurrentDoc());
      status = std::fwrite(json.data(), 1, json.size(), stdout) == json.size() &&
                       std::fflush(stdout) == 0
                   ? 0
                   : 1;
    } else if (mode == "--export") {
      std::string error;
      status = ExportChartFile(argv[2], doc, error);
      if (status != 0 && !error.empty()) std::fprintf(stderr, "quorrel: %s\n", error.c_str());
    } else {
      FileSpec out;
      SplitPath(argv[2], out);
      status = SaveChartFile(out) ? 0 : 1;
    }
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
