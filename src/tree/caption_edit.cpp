/*
 * Creates, moves, re-points and removes captions as records in the current document's caption
 * list, and carries a caption's look to and from a block of default words. A new caption is built
 * in a local buffer by FillNewCaption from the header's defaults and then put in the list;
 * StoreCaptionDefaults goes the other way and writes an edited look into both the document and the
 * preferences. The move and the delete record their undo step before touching the caption, because
 * the step has to hold the state from before the change.
 */
#include "tree/caption_edit.h"

#include <cstring>

#include "document/preferences.h"
#include "foundation/bytes.h"
#include "foundation/string_table.h"
#include "render/caption_painter.h"
#include "tree/undo.h"

namespace q {
namespace {

constexpr uint32_t kDefaults = 388;  // captionDefaults in the document header
// Word order of the caption defaults (document and preferences alike).
enum : int {
  // The enumerators double as indexes of 16-bit words: entry i lies at byte 2 * i, so
  // kDefFirstBold is word 10 at byte 20. Reordering them would make stored charts and preferences
  // read wrongly.
  kDefFill,
  kDefBorderColor,
  kDefBorderWidth,
  kDefShadowColor,
  kDefShadowDepth,
  kDefPointerColor,
  kDefPointerWidth,
  kDefReserved,
  kDefFirstColor,
  kDefFirstSize,
  kDefFirstBold,
  kDefOtherColor,
  kDefOtherSize,
  kDefCentered,
  kDefCount
};

// Writes the look of `c` into 14 default words at `p`.
void writeDefaults(uint8_t* p, CaptionRecord c) {
  TextStyleRef t = c.textStyle();
  // The values stand in the order of the enum, since the loop below stores w[i] as word i. The
  // reserved word is read from the destination itself and so goes back unchanged.
  const uint16_t w[kDefCount] = {
      t.fillColor(),
      c.borderColor(),
      static_cast<uint16_t>(c.borderWidth()),
      c.shadowColor(),
      static_cast<uint16_t>(c.shadowDepth()),
      c.pointerColor(),
      c.pointerWidth(),
      rdU16(p, 2 * kDefReserved),
      t.firstTextColor(),
      t.firstPointSize(),
      static_cast<uint16_t>(t.firstLineBold() != 0),
      t.otherTextColor(),
      t.otherPointSize(),
      static_cast<uint16_t>(t.centered() != 0),
  };
  for (int i = 0; i < kDefCount; ++i) wrU16(p, 2 * i, w[i]);
}

}  // namespace

std::string NewCaptionText() { return StringField(1003, 0, 1).value_or("Caption"); }

void FillNewCaption(ChartDocRef doc, uint8_t* fixed) {
  std::memset(fixed, 0, kCaptionFixedSize);
  CaptionRecord c(fixed);
  c.x() = static_cast<int32_t>(doc.originX()) + kNewElementInset;
  c.y() = static_cast<int32_t>(doc.originY()) + kNewElementInset;
  c.width() = 10;
  c.height() = 10;
  const uint8_t* d = doc.headerBytes() + kDefaults;
  auto def = [d](int i) { return rdU16(d, 2 * i); };
  c.fontNumber() = doc.captionFontNumber();
  c.borderColor() = def(kDefBorderColor);
  c.borderWidth() = static_cast<int16_t>(def(kDefBorderWidth));
  c.shadowColor() = def(kDefShadowColor);
  c.shadowDepth() = static_cast<int16_t>(def(kDefShadowDepth));
  c.pointerColor() = def(kDefPointerColor);
  c.pointerWidth() = def(kDefPointerWidth);
  TextStyleRef t = c.textStyle();
  t.fillColor() = def(kDefFill);
  t.firstTextColor() = def(kDefFirstColor);
  t.firstPointSize() = def(kDefFirstSize);
  t.firstLineBold() = def(kDefFirstBold);
  t.otherTextColor() = def(kDefOtherColor);
  t.otherPointSize() = def(kDefOtherSize);
  t.centered() = def(kDefCentered);
  // pointerSide, pointerEnd, pointerMode and the pattern word stay 0.
}

int32_t StoreNewCaption() {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.captions()) return -1;
  uint8_t fixed[kCaptionFixedSize];
  FillNewCaption(doc, fixed);
  const int32_t index = ListNextIndex(doc.captions());
  if (!ListPut(doc.captions(), index, fixed, kCaptionFixedSize, NewCaptionText().c_str()))
    return -1;
  return index;
}

bool RemoveCaption(int32_t index) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || index < 0 || index >= ListCount(doc.captions())) return false;
  return ListPut(doc.captions(), index, nullptr, 0, nullptr);
}

void StoreCaptionDefaults(ChartDocRef doc, CaptionRecord c, Preferences& prefs) {
  writeDefaults(doc.headerBytes() + kDefaults, c);
  doc.captionFontNumber() = c.fontNumber();
  PreferencesRef pr = prefs.fields();
  writeDefaults(pr.captionDefaults(0).data(), c);
  pr.captionFontNumber() = c.fontNumber();
}

bool MoveCaptionBy(int32_t index, int32_t dx, int32_t dy) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || (dx == 0 && dy == 0)) return false;
  RecordUndo(index, kUndoMoveCaption);
  ListBinding list(doc.captions());
  CaptionRecord c(index < list.count() ? list[index] : nullptr);
  if (!c) return false;
  // The pointer's start follows the distance really moved, after the clamp. With x 5 and dx -20, x
  // becomes -15 and then 1, so the start shifts by -4 and not by -20.
  const int32_t oldX = c.x(), oldY = c.y();
  c.x() += dx;
  c.y() += dy;
  // Objects never go left of or above the chart's first unit.
  if (c.x() < 0) c.x() = 1;
  if (c.y() < 0) c.y() = 1;
  if (c.pointerMode() == 2) {
    c.pointerStart(0) += c.x() - oldX;
    c.pointerStart(1) += c.y() - oldY;
  }
  doc.modified() = 1;
  return true;
}

bool OnPointerTip(CaptionRecord c, int32_t cx, int32_t cy) {
  if (!c || c.pointerMode() != 2) return false;
  // The 64-bit differences cannot overflow for points far apart. The tip is hit within 3 units
  // each way on both axes: an offset of 3 hits, 4 misses.
  const int64_t ax = static_cast<int64_t>(cx) - c.pointerTip(0);
  const int64_t ay = static_cast<int64_t>(cy) - c.pointerTip(1);
  return ax > -4 && ax < 4 && ay > -4 && ay < 4;
}

void DropPointerTip(CaptionRecord c, int32_t tx, int32_t ty) {
  if (!c) return;
  // The comparisons are strict, so an edge counts as outside: for a caption at x 100 with width
  // 10, tx 101 to 109 can be inside, while 100 and 110 keep the pointer.
  const bool inside = tx > c.x() && tx < c.x() + c.width() && ty > c.y() && ty < c.y() + c.height();
  if (inside) {
    c.pointerSide() = 0;
    c.pointerMode() = 0;
  } else {
    c.pointerTip(0) = tx;
    c.pointerTip(1) = ty;
  }
}

bool DeleteCaptionWithUndo(int32_t index) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return false;
  RecordUndo(index, kUndoDeleteCaption);
  if (!RemoveCaption(index)) return false;
  doc.modified() = 1;
  return true;
}

}  // namespace q
