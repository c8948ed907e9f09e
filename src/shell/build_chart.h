// The calls the shell makes into the document, printing and rendering code,
// gathered in one place so that each has one obvious home.
#pragma once
#include <cstdint>

#include "document/chart_doc.h"
#include "foundation/files.h"

namespace q {

// Saves the current document as `file` (which becomes its file); false
// after the failure has been reported.
bool ShellSaveChartFile(const FileSpec& file);
bool ShellCanWriteChartFiles();
// Sizes every record from its text on the reference context.
void ShellMeasureChart();
// Runs start command 601..606 on the current document; false when the
// layout for it is not available.
bool ShellRunStartCommand(int command);
bool ShellHasStartCommand(int command);
// Message n of the string table; returns the button (1, 2, 6, 7).
int ShellShowMessage(int n, const char* arg = nullptr);

}  // namespace q
