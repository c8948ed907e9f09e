#include "document/build_doc.h"

#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/handoff_import.h"
#include "document/preferences.h"
#include "foundation/commands.h"
#include "foundation/messages.h"
#include "foundation/record_list.h"
#include "pictures/pending_images.h"
#include "print/printer_settings.h"
#include "render/render_pass.h"
#include "timeline/timeline_layout.h"
#include "tree/chart_commands.h"
#include "tree/color_groups.h"
#include "tree/start_commands.h"

namespace q {
namespace {

bool createEmptyLists(ChartDocRef doc) {
  doc.boxes() = ListCreate(500, 150000, "BOXS");
  doc.captions() = ListCreate(10, 1000, "CAPS");
  doc.pictures() = ListCreate(10, 1000, "PICT");
  doc.events() = ListCreate(10, 1000, "EVEN");
  return doc.boxes() && doc.captions() && doc.pictures() && doc.events();
}

}  // namespace

int StartCommandOfKind(uint16_t kind) {
  if (IsTimelineKind(kind)) return Id(CommandId::StartTimeline);
  return StartCommandForKind(kind);
}

namespace {

// A new chart from hand-off rows: the document's printer set up afresh, the
// import, then measuring, colour groups and the start command of its kind.
// 0 on success, else the message to show.
template <class Import>
int buildFromHandoff(MemHandle handle, const FileSpec& file, Import import, ChartBuild& out) {
  ChartDocRef doc = CurrentDoc();
  if (!createEmptyLists(doc)) return 3;
  ChartFileOf(handle) = file;
  FileSpecToBytes(file, doc.p);  // the stored layout, where the path fits it
  // The new chart is set up afresh for the printer; the first set-up's
  // blocks are freed rather than dropped.
  MemFree(doc.devMode());
  MemFree(doc.devNames());
  doc.devMode() = 0;
  doc.devNames() = 0;
  if (!InitPrinterSettings(PrinterBlockOf(doc))) return 13;
  CompleteChartPrinter(doc);
  doc.pagesAcross() = 1;
  doc.pagesDown() = 1;
  int16_t result = import();
  if (result != kImportOk) return result == kImportNoMemory ? 3 : 5;
  MeasureChart();
  doc.hasFile() = 0;
  uint16_t kind = doc.chartKind();
  SetDefaultColorGroups(IsTimelineKind(kind));
  out.startCommand = StartCommandOfKind(kind);
  if (out.startCommand) doc.dragMode() = kind == kTimelineDescendants ? 5 : 1;
  ApplyColorGroups(kind);
  out.fromHandoff = true;
  return 0;
}

// Runs `fill` on a new document; `fill` returns 0 or the message of its
// failure, which is shown (-1: shown already), and then nothing it made is
// left behind.
template <class Fill>
bool buildNewDocument(ChartBuild& out, const std::string& path, Fill fill) {
  out = ChartBuild{};
  MemHandle previous = CurrentDocHandle();
  MemHandle handle = NewChartDoc();
  if (!handle) {
    ShowMessage(kMsgLowMemory);
    return false;
  }
  if (int message = fill(handle)) {
    // "File not found." and "unable to open" name the file on a line of their own.
    if (message == kMsgFileNotFound || message == kMsgCannotOpen)
      ShowMessage(message, path);
    else if (message > 0)
      ShowMessage(message);
    DestroyChartDoc(handle);
    SetCurrentDoc(previous);
    return false;
  }
  out.doc = handle;
  return true;
}

}  // namespace

bool BuildOrOpenChartDocument(const std::string& path, ChartBuild& out) {
  return buildNewDocument(out, path, [&](MemHandle handle) -> int {
    FileSpec file;
    SplitPath(path, file);
    FileFailure why;
    int16_t type = ChartFileType(file, &why);
    if (type == kFileNotFound) return kMsgFileNotFound;
    if (type == kFileRefused) {
      ShowMessage(kMsgOpenRefused, FileFailureText(why));
      return -1;
    }
    if (type < 0) return 18;
    SetCurrentDoc(handle);
    ChartDocRef doc = CurrentDoc();
    if (!InitPrinterSettings(PrinterBlockOf(doc))) return 13;
    InitChartDoc(doc, prefs());
    if (type == kFileIsHandoff)
      return buildFromHandoff(
          handle, file, [&] { return ImportHandoffFile(file); }, out);
    int16_t result = ReadChartFile(file);
    if (result == kReadNewerVersion || result == kReadDamaged) return result;
    if (result == kReadPictureMemory) ShowMessage(kMsgPictureMemory);
    // The stored printer is kept when it is installed, replaced otherwise.
    if (!InitPrinterSettings(PrinterBlockOf(doc))) return 13;
    CompleteChartPrinter(doc);
    ChartFileOf(handle) = file;
    // `modified` stays as the reader left it: set for a chart converted from
    // an older file, so that closing it offers to save it in today's format.
    doc.hasFile() = 1;
    return 0;
  });
}

bool BuildChartFromHandoffBytes(std::string_view bytes, const std::string& location,
                                const PictureFit& fit, ChartBuild& out) {
  return buildNewDocument(out, location, [&](MemHandle handle) -> int {
    FileSpec file;
    SplitPath(location, file);
    SetCurrentDoc(handle);
    ChartDocRef doc = CurrentDoc();
    if (!InitPrinterSettings(PrinterBlockOf(doc))) return 13;
    InitChartDoc(doc, prefs());
    return buildFromHandoff(
        handle, file, [&] { return ImportHandoffBytes(bytes, file, fit); }, out);
  });
}

void StartNewChart(MemHandle handle, int startCommand, ImageLoader* loader) {
  if (!handle) return;
  SetCurrentDoc(handle);
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  // The style reset of a new single-page pedigree sizes its boxes again.
  SetBoxMeasurer(MeasureBoxOnReference);
  if (startCommand) ChartCommand(startCommand);
  // Pictures hang below their boxes, so they wait for the layout.
  if (loader) PlacePendingImages(handle, *loader);
  MeasureChart();
}

int16_t BuildDocumentFromHandoff(const std::string& path, MemHandle& docOut) {
  docOut = 0;
  FileSpec location;
  if (!SplitPath(path, location)) return kImportBadFile;
  MemHandle previous = CurrentDocHandle();
  MemHandle handle = NewChartDoc();
  if (!handle) return kImportNoMemory;
  SetCurrentDoc(handle);
  ChartDocRef doc = CurrentDoc();
  auto fail = [&](int16_t result) {
    DestroyChartDoc(handle);
    SetCurrentDoc(previous);
    return result;
  };
  if (!doc) return fail(kImportNoMemory);
  InitChartDoc(doc, prefs());
  if (!createEmptyLists(doc)) return fail(kImportNoMemory);
  ChartFileOf(handle) = location;
  // The stored layout of the location, where it fits; the whole path stays
  // beside the block.
  FileSpecToBytes(location, doc.p);
  doc.devMode() = 0;
  doc.devNames() = 0;
  doc.pagesAcross() = 1;
  doc.pagesDown() = 1;
  int16_t result = ImportHandoffFile(location);
  if (result != kImportOk) return fail(result);
  doc.hasFile() = 0;
  docOut = handle;
  return kImportOk;
}

}  // namespace q
