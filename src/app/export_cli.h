// The export driver of the command line: a built and laid-out chart written
// to a file chosen by its extension.
#pragma once
#include <string>

#include "foundation/memory.h"

namespace q {

// Writes the chart `doc` to `out`: ".bmp" and ".dib" as a bitmap file and
// ".png" as a PNG image (the bitmap export: the whole page area, one pixel
// per point, with the chart frame); ".emf" as an enhanced metafile and
// ".svg" as an SVG drawing (the metafile export: extent plus 5 points, no
// frame); ".pdf" as the printed pages in printing order. Extensions are
// matched in any letter case. Every file is written beside its target and
// renamed over it when complete. Returns 0 on success; otherwise 1 with the
// program's message in `error` and the target left as it was.
int ExportChartFile(const std::string& out, MemHandle doc, std::string& error);

// What the program does with a chart just built from a hand-off file before
// it is shown: gives it its reference context, sizes every record from its
// text, runs the start command of its kind (layout, lines, placement) and
// hangs the hand-off file's pictures below their boxes. Leaves it current.
void LayOutNewChart(MemHandle doc);

}  // namespace q
