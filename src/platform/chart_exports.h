// The current chart written as a graphic file of any kind the program
// makes, chosen by the file name's extension: the bitmap and metafile
// exports, and PNG, SVG and PDF drawn through Qt.
#pragma once
#include <string>

#include "document/chart_doc.h"

namespace q {

enum class GraphicKind { Bitmap, Png, Emf, Svg, Pdf, Unknown };

// By the extension, in any letter case: "bmp" and "dib" are bitmaps.
GraphicKind GraphicKindOf(const std::string& path);

// Writes the chart as `kind` (Unknown writes nothing) through a temporary
// file beside `path`; kExportDone, or kExportFailed after the program's
// message. PNG is the bitmap export's picture, SVG the metafile export's,
// PDF the printed pages in printing order on the page setup's paper.
int ExportGraphic(ChartDocRef doc, GraphicKind kind, const std::string& path);

}  // namespace q
