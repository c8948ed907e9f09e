// Building a chart document from a file: a new chart from a hand-off file or
// a chart file opened again. One sequence shared by the desktop program, the
// headless command line and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/handoff_import.h"
#include "foundation/memory.h"

namespace q {

class ImageLoader;

// Allocates a document, makes it current, gives it its starting values from
// the preferences, creates its four empty lists (boxes 500 slots and 150000
// bytes, the others 10 slots and 1000 bytes), sets its chart file to `path`
// and imports the file; no printer is set up. On success returns 0 with the
// new document in `docOut`, still current. On failure returns 3 (memory) or
// 5 (unreadable or not a hand-off file), frees everything it made and makes
// the previous document current again; `docOut` is 0.
int16_t BuildDocumentFromHandoff(const std::string& path, MemHandle& docOut);

struct ChartBuild {
  MemHandle doc = 0;
  bool fromHandoff = false;
  int startCommand = 0;  // the layout a new chart starts with, 0 for none
};

// The build-or-open sequence up to the chart's window: the document, its
// printer and measuring context, then the hand-off import (records measured,
// default colour groups copied and applied, drag mode and start command
// chosen) or the chart file. Messages go through the Ui port. On success the
// document is current; on failure nothing it made is left and the previous
// document is current again.
bool BuildOrOpenChartDocument(const std::string& path, ChartBuild& out);

// The same build for a hand-off file's bytes in memory (a chart made from a
// family file): `location` names the file the chart comes from, `fit` how
// its pictures are sized.
bool BuildChartFromHandoffBytes(std::string_view bytes, const std::string& location,
                                const PictureFit& fit, ChartBuild& out);

// What a new chart goes through once it is shown: its start command, then
// the pictures its hand-off file names (through `loader`, when given) and
// sizing everything again. Leaves the document current.
void StartNewChart(MemHandle doc, int startCommand, ImageLoader* loader);

// The start command of a new chart of the kind (601..606), 0 for none.
int StartCommandOfKind(uint16_t chartKind);

}  // namespace q
