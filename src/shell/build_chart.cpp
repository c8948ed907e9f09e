#include "shell/build_chart.h"

#include <cstring>
#include <string>

#include "document/chart_file.h"
#include "document/handoff_import.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "foundation/messages.h"
#include "print/printer_settings.h"

namespace q {

int16_t ShellChartFileType(const FileSpec& file) { return ChartFileType(file); }

bool ShellInitPrinterSettings(ChartDocRef doc) {
  return InitPrinterSettings(PrinterBlockOf(doc)) != 0;
}

void ShellCreateReferenceDC(ChartDocRef doc) { CompleteChartPrinter(doc); }

int16_t ShellImportHandoff(const FileSpec& file) { return ImportHandoffFile(file); }
int16_t ShellReadChartFile(const FileSpec& file) { return ReadChartFile(file); }
bool ShellSaveChartFile(const FileSpec& file) { return SaveChartFile(file); }
bool ShellCanWriteChartFiles() { return true; }

void ShellCopyColorGroups(ChartDocRef doc) {
  bool timeline = IsTimelineKind(doc.chartKind());
  const uint8_t* pr = prefs().bytes;
  uint32_t countOff = timeline ? kPrefTimelineGroupCount : kPrefTreeGroupCount;
  uint32_t groupsOff = timeline ? kPrefTimelineGroups : kPrefTreeGroups;
  doc.colorGroupCount() = rdU16(pr, countOff);
  std::memcpy(doc.headerBytes() + kHdrColorGroups, pr + groupsOff, 6 * ColorGroupRef::kSize);
}

void ShellApplyColorGroups(uint16_t) {}
bool ShellRunStartCommand(int) { return false; }
bool ShellHasStartCommand(int) { return false; }

int ShellShowMessage(int n, const char* arg) { return arg ? ShowMessage(n, arg) : ShowMessage(n); }

}  // namespace q
