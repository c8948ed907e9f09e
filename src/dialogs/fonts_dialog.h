// Fonts (tree charts): the box font, the sizes of first and other text
// lines, bold first lines and centred text, for every box of the chart.
#pragma once

class QWidget;

namespace q {

constexpr int kFontsDialog = 142;

// Runs the Fonts dialog on the current document ("Redraw" stores the
// choices and re-measures the boxes). Returns 1 when the font or a size
// changed: the caller lays the chart out again (or, with Control held, only
// routes its lines) and drops the pending undo step. Returns 2 for Cancel,
// for nothing changed and for a change of centring alone. The caller
// repaints in every case.
int RunFontsDialog(QWidget* owner = nullptr);

}  // namespace q
