/*
 * Measures and draws the text of records whose head holds x, y, width and height at bytes 4, 8, 12
 * and 16. Measuring stores each line's width in the style and the size in the record; drawing uses
 * those widths to centre lines, so a changed text or font has to be measured again first. Both
 * stop at the first empty line or at kMaxTextLines. Both choose only size and weight per line, so
 * the face must be selected beforehand.
 */
#include "render/text_block.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/chart_doc.h"
#include "foundation/bytes.h"
#include "foundation/text.h"
#include "render/font_state.h"
#include "render/surface.h"

namespace q {
namespace {

int32_t HeadX(const uint8_t* r) { return rdI32(r, 4); }
int32_t HeadY(const uint8_t* r) { return rdI32(r, 8); }
int32_t HeadW(const uint8_t* r) { return rdI32(r, 12); }
int32_t HeadH(const uint8_t* r) { return rdI32(r, 16); }
LeField<int32_t> HeadWidth(uint8_t* r) { return LeField<int32_t>(r + 12); }
LeField<int32_t> HeadHeight(uint8_t* r) { return LeField<int32_t>(r + 16); }

int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The font of line i: line 0 may be bold and has its own size; later lines
// are never bold.
void SelectLineFont(TextStyleRef style, int i) {
  if (i == 0) {
    FontStateSetSize(style.firstPointSize());
    FontStateSetBold(style.firstLineBold() != 0 ? 1 : 0);
  } else {
    FontStateSetSize(style.otherPointSize());
    FontStateSetBold(0);
  }
  FontStateApply();
}

int LineSize(TextStyleRef style, int i) {
  return i == 0 ? style.firstPointSize() : style.otherPointSize();
}

}  // namespace

int16_t TextWidth(DrawContext* dc, std::string_view text) {
  return dc ? static_cast<int16_t>(dc->textExtent(text).cx) : 0;
}

std::string TextLine(std::string_view text, int i) { return GetField(text, i); }

std::string_view RecordText(const uint8_t* record, int16_t fixedSize) {
  if (!record) return {};
  int16_t length = static_cast<int16_t>(record[0] | (record[1] << 8));
  if (length <= fixedSize) return {};
  const char* t = reinterpret_cast<const char*>(record + fixedSize);
  // The search is bounded by the record: with length 30 and fixedSize 24 it reads at most 6 bytes,
  // even if no zero byte follows.
  return std::string_view(t, strnlen(t, static_cast<size_t>(length - fixedSize)));
}

void DrawTextBlock(ChartDocRef doc, DrawContext& dc, const uint8_t* record, TextStyleRef style,
                   std::string_view text) {
  if (!record) return;
  const ViewMapping& view = dc.view();
  dc.useChartPalette();

  const int64_t x = HeadX(record), y = HeadY(record);
  const int64_t width = HeadW(record), height = HeadH(record);
  // A fillColor of 102 leaves what is already on the target in place.
  if (style.fillColor() != 102)
    dc.fillRect(ToTargetRect(view, x, y, width, height), Brush::Solid(style.fillColor()));
  // Other zooms get the fill alone; DrawEvent adds its own scaled text at zoom 2.
  if (ViewZoom(view) != 1) return;

  DrawContext* ref = ReferenceDC(doc);
  const int64_t originX = view.originX;
  const int64_t originY = view.originY;

  dc.setTextColor(style.firstTextColor());
  const uint32_t oldAlign = dc.setTextAlign(kTaBaseline | kTaLeft);
  int64_t offsetY = 1;
  int64_t previousDescent = 0;
  for (int i = 0; i < kMaxTextLines; ++i) {
    std::string_view line = GetFieldView(text, i);
    if (line.empty()) break;
    // One change is enough, because all lines from 1 on share a colour.
    if (i == 1 && style.firstTextColor() != style.otherTextColor())
      dc.setTextColor(style.otherTextColor());
    SelectLineFont(style, i);
    dc.setBkMode(BkMode::Transparent);

    int64_t offsetX = 4;
    // The stored width includes 8 units of margin, and the 4 takes half of that back: a text 40
    // wide is stored as 48, so in a width of 100 it starts at 50 + 4 - 24 = 30 and leaves 30 on
    // both sides.
    if (style.centered() != 0) offsetX = width / 2 + 4 - style.lineWidths(i) / 2;
    // A baseline lies its own point size plus the previous line's descent below the last one:
    // sizes 12 and 10 with a descent of 3 give offsets 13 and 26.
    offsetY += previousDescent + MulDiv(LineSize(style, i), SCREEN_DPI, 72);
    // Baselines keep 32 bits: charts taller than 32767 points still place
    // their text.
    Point at{Wrap32(x - originX + offsetX), Wrap32(y + offsetY - originY)};
    if (&dc == ref || !ref) {
      dc.textOut(at, line);
    } else {
      std::vector<int32_t> advances = ref->charAdvances(line);
      dc.extTextOut(at, line, advances);
    }
    // Read while this line's font is still selected; the next pass changes it.
    previousDescent = dc.textMetrics().descent;
  }
  dc.setTextAlign(oldAlign);
}

int32_t MeasureTextBlockOn(ChartDocRef doc, DrawContext& ref, uint8_t* record, TextStyleRef style,
                           std::string_view text) {
  if (!record) return 0;
  int32_t widest = 0;
  int64_t offsetY = 1;
  int64_t previousDescent = 0;
  int count = 0;
  for (; count < kMaxTextLines; ++count) {
    std::string_view line = GetFieldView(text, count);
    if (line.empty()) break;
    SelectLineFont(style, count);
    const Size extent = ref.textExtent(line);
    // 4 units of margin on either side, matching the left offset used in drawing.
    int16_t w = static_cast<int16_t>(static_cast<int16_t>(extent.cx) + 8);
    style.lineWidths(count) = w;
    widest = std::max<int32_t>(widest, w);
    // The height adds up text extents, not point sizes as in drawing: extents 15 and 12 with a
    // descent of 3 give 16, then 31, and a record height of 35.
    offsetY += previousDescent + static_cast<int16_t>(extent.cy);
    previousDescent = ref.textMetrics().descent;
  }
  // When every slot is in use there is no room for the closing 0.
  if (count < kMaxTextLines) style.lineWidths(count) = 0;
  // A null document counts as mode 0. In modes above 1 the record keeps its width, while the line
  // widths and the height still change.
  const uint16_t trim = doc ? doc.trimMode() : 0;
  if (trim == 0 || trim == 1) HeadWidth(record) = widest;
  // A text without lines still gets a height of 5.
  HeadHeight(record) = Wrap32(offsetY + 4);
  return widest;
}

int32_t MeasureTextBlock(uint8_t* record, TextStyleRef style, std::string_view text) {
  ChartDocRef doc = CurrentDoc();
  DrawContext* ref = ReferenceDC(doc);
  if (!ref || !record) return 0;
  return MeasureTextBlockOn(doc, *ref, record, style, text);
}

namespace {
void selectBoxFace(ChartDocRef doc, BoxRecord box) {
  const uint16_t face = doc.boxFontNumber();
  FontStateSetFace(face);
  FontStateApply();
  LeField<uint16_t>(box.p + 20) = face;
}
}  // namespace

void MeasureBoxOn(ChartDocRef doc, DrawContext& ref, BoxRecord box) {
  if (!box || box.recordLength() < 3 || !doc) return;
  // Has to come before measuring, which would otherwise use whatever face was selected last.
  selectBoxFace(doc, box);
  MeasureTextBlockOn(doc, ref, box.p, box.textStyle(), RecordText(box.p, kBoxFixedSize));
}

void MeasureBox(BoxRecord box) {
  if (!box || box.recordLength() < 3) return;
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  // Without a reference context nothing can be measured; the face is still
  // recorded.
  if (DrawContext* ref = ReferenceDC(doc))
    MeasureBoxOn(doc, *ref, box);
  else
    selectBoxFace(doc, box);
}

}  // namespace q
