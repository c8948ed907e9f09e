// Fonts (tree charts): the box font, the sizes of first and other text
// lines, bold first lines and centred text, for every box of the chart.
#pragma once

class QWidget;

namespace q {

constexpr int kFontsDialog = 142;

// Runs the Fonts dialog on the current document ("Redraw" stores the
// choices and re-measures the boxes). Returns 1 when the font or a size
// changed: the pending undo step is dropped and the caller lays the chart
// out again in its orientation; with `keepBoxesInPlace` (Control held) the
// lines are routed again instead, the boxes and the undo step stay. Returns
// 2 for Cancel, for nothing changed and for a change of centring alone. The
// caller repaints in every case.
int RunFontsDialog(QWidget* owner = nullptr, bool keepBoxesInPlace = false);

}  // namespace q
