// The calls the shell makes into the document, printing and rendering code,
// gathered in one place so that each has one obvious home.
#pragma once
#include <cstdint>

#include "document/chart_doc.h"
#include "foundation/files.h"

namespace q {

// 1 chart file, 2 hand-off file, -1 not a chart file, -2 not found.
int16_t ShellChartFileType(const FileSpec& file);
// Page setup of a new chart for the current printer; false when there is none.
bool ShellInitPrinterSettings(ChartDocRef doc);
// The reference context and the page size (pageWidth, pageHeight).
void ShellCreateReferenceDC(ChartDocRef doc);
// Hand-off import into the current document: 0, 3 (memory) or 5 (unreadable).
int16_t ShellImportHandoff(const FileSpec& file);
// Chart file reading into the current document (0, 1, 2 or 5).
int16_t ShellReadChartFile(const FileSpec& file);
// Saves the current document as `file` (which becomes its file); false
// after the failure has been reported.
bool ShellSaveChartFile(const FileSpec& file);
bool ShellCanWriteChartFiles();
// Sizes every record from its text on the reference context.
void ShellMeasureChart();
// The colour groups of the chart's family from the preferences.
void ShellCopyColorGroups(ChartDocRef doc);
void ShellApplyColorGroups(uint16_t kind);
// Runs start command 601..606 on the current document; false when the
// layout for it is not available.
bool ShellRunStartCommand(int command);
bool ShellHasStartCommand(int command);
// Message n of the string table; returns the button (1, 2, 6, 7).
int ShellShowMessage(int n, const char* arg = nullptr);

}  // namespace q
