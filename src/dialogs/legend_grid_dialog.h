// The "Legend/Grid" dialog of timeline charts and its menu command.
#pragma once

class QWidget;

namespace q {

// Edits a copy of the current document's timeline header; OK (1) stores it,
// Cancel (2) leaves it. OK clears the undo record, or, when the new span
// leaves perspectives out, makes their removal the step to undo.
int LegendGridDialog(QWidget* owner = nullptr);
// Command 301: the dialog; on OK the bars, the perspectives and the span
// follow. Returns whether the chart changed.
bool RunLegendGridCommand(QWidget* owner);

}  // namespace q
