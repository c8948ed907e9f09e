// PNG export of the chart, drawn in horizontal strips and written row by row,
// so that a wall chart of any height needs memory for one strip only.
#pragma once
#include <cstdint>
#include <string>

#include "document/chart_doc.h"

namespace q {

// Writes the document's bitmap pass to `path` as a PNG file (through a
// temporary file beside it). Shows the message and returns kExportFailed
// when it cannot; kExportDone otherwise. `stripRows` bounds the rows drawn at
// a time (0: as many as fit the strip budget).
int ExportChartPng(ChartDocRef doc, const std::string& path, int32_t stripRows = 0);

}  // namespace q
