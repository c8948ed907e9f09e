// The Print dialog: the platform's dialog on a printer set up from the
// chart's settings, with the program's "Print Colors" and "Tile Left To
// Right" on a page of their own.
#pragma once
#include <functional>

#include "document/chart_doc.h"

class QPrinter;
class QPrintDialog;
class QWidget;

namespace q {

// `doc` is the current document. On OK: the chosen printer becomes the chart's (device mode, names
// and metrics), its measuring context is made anew, and the page range, copies, collation and the
// two flags are stored; true. Cancel changes nothing. `printer` is left set up for the job.
bool RunPrintDialog(ChartDocRef doc, QPrinter& printer, QWidget* owner);

// Runs the platform dialog and returns its result; tests answer it without
// showing it. An empty runner shows the dialog.
using PrintDialogRunner = std::function<int(QPrintDialog& dialog)>;
void SetPrintDialogRunner(PrintDialogRunner runner);

}  // namespace q
