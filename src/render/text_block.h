// The text block of box, caption and event records: the fill of the
// record's rectangle and its lines of text, drawn and measured.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/chart_doc.h"
#include "document/records.h"
#include "render/draw_context.h"

namespace q {

// cx of the text's extent on the context, as a 16-bit value.
int16_t TextWidth(DrawContext* dc, std::string_view text);

// Line i of a record text (lines end at a carriage return or a tab; at most
// 1024 characters of a line are used).
std::string TextLine(std::string_view text, int i);
// The text behind a record's fixed part, up to its zero byte or its length.
std::string_view RecordText(const uint8_t* record, int16_t fixedSize);

// Draws the fill and, at zoom 1, the lines of a record (its head gives x, y,
// width and height) on `dc` through its view mapping. On any context but the
// document's reference context each line is laid out with the reference
// context's character advances, so that the screen shows the printout's line
// breaks and widths.
void DrawTextBlock(ChartDocRef doc, DrawContext& dc, const uint8_t* record, TextStyleRef style,
                   std::string_view text);
// Measures the lines on the reference context: fills lineWidths (a 0 after
// the last line when there are fewer than 50), sets the record's height and,
// when the chart's trimMode is 0 or 1, its width. Returns the widest line.
int32_t MeasureTextBlock(uint8_t* record, TextStyleRef style, std::string_view text);
// The same on a given context for a given chart, touching no program-wide
// state but the calling thread's font selector.
int32_t MeasureTextBlockOn(ChartDocRef doc, DrawContext& ref, uint8_t* record, TextStyleRef style,
                           std::string_view text);
// Measures a box in the chart's box font; records shorter than 3 bytes are
// skipped.
void MeasureBox(BoxRecord box);
// The same on a given context for a given chart.
void MeasureBoxOn(ChartDocRef doc, DrawContext& ref, BoxRecord box);

}  // namespace q
