// The Page Setup dialog: the chart's printer, paper and orientation, the
// "Center Chart" and "Fractional Widths" options and the printing
// suggestions for the chart's size.
#pragma once
#include "document/chart_doc.h"
#include "print/printing.h"

class QWidget;

namespace q {

// Control identifiers of the dialog.
enum : int {
  kPageCenterChart = 100,
  kPageFractionalWidths = 101,
  kPageSuggestOrientation = 102,
  kPageSuggestWidth = 103,
  kPageSuggestHeight = 104,
  kPagePortrait = 1056,
  kPageLandscape = 1057,
  kPagePaper = 1137,
  kPagePrinter = 1139,
};

// Runs the dialog on the document's printer settings. 1 (OK): the device
// mode and names, the metrics and the reference context are the new
// printer's, "Fractional Widths" is stored, the overlap is 0, and
// `centerChart` holds the choice; 2 (Cancel): nothing changed.
int RunPageSetupDialog(ChartDocRef doc, const PrintSuggestions& suggestions, bool& centerChart,
                       QWidget* owner);

}  // namespace q
