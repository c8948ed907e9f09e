// Captions: free text boxes with an optional pointer line ending in an
// arrowhead.
#pragma once
#include "document/chart_doc.h"
#include "document/records.h"
#include "render/draw_context.h"

namespace q {

// Measures the caption's text on the reference context in its own font,
// then anchors its pointer.
void MeasureCaption(CaptionRecord caption);
// Places the pointer's start in the middle of the chosen side (1 left, 2
// right, 3 top, 4 bottom); a new pointer's tip goes 25 units straight out.
// Any other side hides the pointer and keeps its points.
void AnchorPointer(CaptionRecord caption);
// Frame, fill and text when visible; the pointer and, at zoom 1, its head;
// on `dc` through its view mapping.
int DrawCaption(ChartDocRef doc, DrawContext& dc, CaptionRecord caption);

// The caption's pointer geometry and style, which live inside the record.
LineGeometryRef CaptionPointer(CaptionRecord caption);
LineStyleRef CaptionPointerStyle(CaptionRecord caption);

}  // namespace q
