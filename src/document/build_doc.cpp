#include "document/build_doc.h"

#include "document/chart_doc.h"
#include "document/handoff_import.h"
#include "document/preferences.h"
#include "foundation/record_list.h"

namespace q {

int16_t BuildDocumentFromHandoff(const std::string& path, MemHandle& docOut) {
  docOut = 0;
  FileSpec spec;
  if (!SplitPath(path, spec)) return kImportBadFile;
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
  doc.boxes() = ListCreate(500, 150000, "BOXS");
  doc.captions() = ListCreate(10, 1000, "CAPS");
  doc.pictures() = ListCreate(10, 1000, "PICT");
  doc.events() = ListCreate(10, 1000, "EVEN");
  if (!doc.boxes() || !doc.captions() || !doc.pictures() || !doc.events())
    return fail(kImportNoMemory);
  ChartFileOf(handle) = spec;
  // The stored layout of the location, where it fits; the whole path stays
  // beside the block.
  FileSpecToBytes(spec, doc.p);
  doc.devMode() = 0;
  doc.devNames() = 0;
  doc.pagesAcross() = 1;
  doc.pagesDown() = 1;
  int16_t result = ImportHandoffFile(spec);
  if (result != kImportOk) return fail(result);
  doc.hasFile() = 0;
  docOut = handle;
  return kImportOk;
}

}  // namespace q
