#include "app/headless.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/json_dump.h"
#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/preferences.h"
#include "foundation/files.h"
#include "foundation/ports.h"
#include "platform/printer_port.h"
#include "platform/qt_ports.h"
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

void showText(int number, const char* text) {
  MessageSpec m;
  m.number = number;
  m.icon = 'S';
  m.text = text;
  ui().showMessage(m);
}

// Fills a new document from a hand-off file: its four empty lists, then the
// import. Returns false (after reporting) when the chart cannot be built.
bool BuildFromHandoffFile(MemHandle handle, const FileSpec& file) {
  ChartDocRef doc = CurrentDoc();
  doc.boxes() = ListCreate(500, 150000, "BOXS");
  doc.captions() = ListCreate(10, 1000, "CAPS");
  doc.pictures() = ListCreate(10, 1000, "PICT");
  doc.events() = ListCreate(10, 1000, "EVEN");
  if (!doc.boxes() || !doc.captions() || !doc.pictures() || !doc.events()) {
    showText(3,
             "The system memory is running low.  To free up system memory, quit any programs "
             "that you are not using.");
    return false;
  }
  ChartFileOf(handle) = file;
  CompleteChartPrinter(doc);
  doc.pagesAcross() = 1;
  doc.pagesDown() = 1;
#ifdef QUORREL_HAVE_HANDOFF_IMPORT
  int16_t result = ImportHandoffFile(file);
#else
  int16_t result = 5;  // the import is not part of this build
#endif
  if (result == 3) {
    showText(3,
             "The system memory is running low.  To free up system memory, quit any programs "
             "that you are not using.");
    return false;
  }
  if (result != 0) {
    showText(5, "Quorrel is unable to open this file.");
    return false;
  }
  doc.hasFile() = 0;
  return true;
}

bool OpenChart(MemHandle handle, const FileSpec& file) {
  int16_t result = ReadChartFile(file);
  if (result == kReadNewerVersion || result == kReadDamaged) {
    ShowChartFileMessage(result, false);
    return false;
  }
  if (result == kReadPictureMemory) ShowChartFileMessage(result, false);
  ChartDocRef doc = CurrentDoc();
  // The stored printer is kept when installed, replaced otherwise.
  if (!InitPrinterSettings(PrinterBlockOf(doc))) {
    showText(13, "No printer is selected.");
    return false;
  }
  CompleteChartPrinter(doc);
  ChartFileOf(handle) = file;
  doc.modified() = 0;
  doc.hasFile() = 1;
  return true;
}

// Qt's own diagnostics (missing runtime folder and the like) are not the
// program's messages; stderr carries only those.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int usage() {
  std::fprintf(stderr,
               "usage: quorrel --save OUT.cht FILE\n"
               "       quorrel --dump FILE\n");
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
  MemHandle handle = NewChartDoc();
  if (!handle) {
    showText(3,
             "The system memory is running low.  To free up system memory, quit any programs "
             "that you are not using.");
    return 0;
  }
  FileSpec file;
  SplitPath(path, file);
  int16_t type = ChartFileType(file);
  if (type < 0) {
    ShowChartFileMessage(type, true);
    DestroyChartDoc(handle);
    return 0;
  }
  SetCurrentDoc(handle);
  ChartDocRef doc = CurrentDoc();
  if (!InitPrinterSettings(PrinterBlockOf(doc))) {
    showText(13, "No printer is selected.");
    DestroyChartDoc(handle);
    return 0;
  }
  InitChartDoc(doc, prefs());
  bool ok = type == kFileIsHandoff ? BuildFromHandoffFile(handle, file) : OpenChart(handle, file);
  if (!ok) {
    DestroyChartDoc(handle);
    return 0;
  }
  return handle;
}

int RunHeadless(int argc, char** argv) {
  std::string mode = argv[1];
  if (mode == "--export") {
    std::fprintf(stderr, "quorrel: --export is not available yet\n");
    return 2;
  }
  if ((mode == "--save" && argc != 4) || (mode == "--dump" && argc != 3)) return usage();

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
  QtFontCatalog catalog;
  BuildFontTable(catalog);
  // Read only: the headless modes never change the user's preferences.
  LoadPreferences(prefs(), ProgramDirectory(), false);

  int status = 1;
  std::string input = mode == "--save" ? argv[3] : argv[2];
  if (MemHandle doc = BuildOrOpenChart(input)) {
    if (mode == "--dump") {
      std::string json = DumpChartJson(CurrentDoc());
      status = std::fwrite(json.data(), 1, json.size(), stdout) == json.size() &&
                       std::fflush(stdout) == 0
                   ? 0
                   : 1;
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
