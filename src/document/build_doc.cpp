#include "document/build_doc.h"

#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/handoff_import.h"
#include "document/preferences.h"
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
  if (IsTimelineKind(kind)) return 606;
  return StartCommandForKind(kind);
}

bool BuildOrOpenChartDocument(const std::string& path, ChartBuild& out) {
  out = ChartBuild{};
  MemHandle previous = CurrentDocHandle();
  MemHandle handle = NewChartDoc();
  if (!handle) {
    ShowMessage(3);
    return false;
  }
  auto fail = [&](int message) {
    if (message == kMsgFileNotFound || message == kMsgCannotOpen)
      ShowMessage(message, path);
    else if (message)
      ShowMessage(message);
    DestroyChartDoc(handle);
    SetCurrentDoc(previous);
    return false;
  };
  FileSpec file;
  SplitPath(path, file);
  int16_t type = ChartFileType(file);
  if (type == kFileNotFound) return fail(17);
  if (type < 0) return fail(18);
  SetCurrentDoc(handle);
  ChartDocRef doc = CurrentDoc();
  if (!InitPrinterSettings(PrinterBlockOf(doc))) return fail(13);
  InitChartDoc(doc, prefs());

  if (type == kFileIsHandoff) {
    if (!createEmptyLists(doc)) return fail(3);
    ChartFileOf(handle) = file;
    FileSpecToBytes(file, doc.p);  // the stored layout, where the path fits it
    // The new chart is set up afresh for the printer; the first set-up's
    // blocks are freed rather than dropped.
    MemFree(doc.devMode());
    MemFree(doc.devNames());
    doc.devMode() = 0;
    doc.devNames() = 0;
    if (!InitPrinterSettings(PrinterBlockOf(doc))) return fail(13);
    CompleteChartPrinter(doc);
    doc.pagesAcross() = 1;
    doc.pagesDown() = 1;
    int16_t result = ImportHandoffFile(file);
    if (result != kImportOk) return fail(result == kImportNoMemory ? 3 : 5);
    MeasureChart();
    doc.hasFile() = 0;
    uint16_t kind = doc.chartKind();
    SetDefaultColorGroups(IsTimelineKind(kind));
    out.startCommand = StartCommandOfKind(kind);
    if (out.startCommand) doc.dragMode() = kind == kTimelineDescendants ? 5 : 1;
    ApplyColorGroups(kind);
    out.fromHandoff = true;
  } else {
    int16_t result = ReadChartFile(file);
    if (result == kReadNewerVersion || result == kReadDamaged) return fail(result);
    if (result == kReadPictureMemory) ShowMessage(2);
    // The stored printer is kept when it is installed, replaced otherwise.
    if (!InitPrinterSettings(PrinterBlockOf(doc))) return fail(13);
    CompleteChartPrinter(doc);
    ChartFileOf(handle) = file;
    // `modified` stays as the reader left it: set for a chart converted from
    // an older file, so that closing it offers to save it in today's format.
    doc.hasFile() = 1;
  }
  out.doc = handle;
  return true;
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
