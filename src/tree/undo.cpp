#include "tree/undo.h"

#include <string>

#include "document/chart_doc.h"
#include "document/records.h"
#include "tree/layout_hooks.h"

namespace q {
namespace {

constexpr uint32_t kPageBlockOffset = 1300;  // printScale .. end of viewRect
constexpr int kPageBlockWords = 14;

bool copiesBoxList(int16_t kind) {
  return kind == kUndoMoveBox || kind == kUndoRedrawChart || kind == kUndoTrimBoxes ||
         kind == kUndoDeleteBox || kind == kUndoColorGroup;
}

// Caption steps keep one caption's position or pointer tip, or the whole
// caption list for a deletion.
bool copiesCaptionList(int16_t kind) { return kind == kUndoDeleteCaption; }
bool savesCaptionPoint(int16_t kind) { return kind == kUndoMoveCaption || kind == kUndoMoveLine; }

// The caption's fixed part, read without binding the list (the caller may
// hold another list bound).
bool readCaption(ListHandle list, int32_t index, uint8_t* fixed) {
  return index >= 0 && index < ListCount(list) &&
         ListCopyOut(list, index, fixed, kCaptionFixedSize) >= kCaptionFixedSize;
}

void restoreCaptionPoint(ListHandle list, const UndoRecordRef& u) {
  uint8_t fixed[kCaptionFixedSize];
  if (!readCaption(list, u.object(), fixed)) return;
  CaptionRecord c(fixed);
  if (u.kind() == kUndoMoveCaption) {
    if (c.pointerMode() == 2) {
      c.pointerStart(0) = c.pointerStart(0) + (u.valueA() - c.x());
      c.pointerStart(1) = c.pointerStart(1) + (u.valueB() - c.y());
    }
    c.x() = u.valueA();
    c.y() = u.valueB();
  } else {
    c.pointerTip(0) = u.valueA();
    c.pointerTip(1) = u.valueB();
  }
  const std::string text = ListRecordText(list, u.object(), kCaptionFixedSize);
  ListPut(list, u.object(), fixed, kCaptionFixedSize, text.c_str());
}

void ensureReleaser() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetUndoReleaser([](MemHandle h) { FreeUndo(h); });
}

}  // namespace

MemHandle TakeUndo(int32_t object, int16_t kind, bool redo) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || doc.orientation() == 0) return 0;
  ensureReleaser();
  MemHandle h = MemAlloc(UndoRecordRef::kSize);
  if (!h) return 0;
  UndoRecordRef u(MemLock(h));
  u.kind() = kind;
  u.redo() = redo ? 1 : 0;
  u.trimMode() = doc.trimMode();
  u.orientation() = doc.orientation();
  u.modified() = doc.modified();
  u.object() = object;
  for (int k = 0; k < kPageBlockWords; ++k) u.pageBlock(k) = rdU32(doc.p, kPageBlockOffset + 4 * k);
  if (copiesBoxList(kind)) {
    MemHandle copy = MemDuplicate(doc.boxes());
    if (!copy) {
      MemUnlock(h);
      MemFree(h);
      return 0;
    }
    u.listCopy() = copy;
  }
  if (copiesCaptionList(kind)) {
    MemHandle copy = MemDuplicate(doc.captions());
    if (!copy) {
      MemUnlock(h);
      MemFree(h);
      return 0;
    }
    u.listCopy() = copy;
  }
  uint8_t fixed[kCaptionFixedSize];
  if (savesCaptionPoint(kind) && readCaption(doc.captions(), object, fixed)) {
    CaptionRecord c(fixed);
    u.valueA() = kind == kUndoMoveCaption ? c.x() : c.pointerTip(0);
    u.valueB() = kind == kUndoMoveCaption ? c.y() : c.pointerTip(1);
  }
  MemUnlock(h);
  return h;
}

void FreeUndo(MemHandle record) {
  if (!record) return;
  if (uint8_t* p = MemLock(record)) {
    MemFree(UndoRecordRef(p).listCopy());
    MemUnlock(record);
  }
  MemFree(record);
}

MemHandle ApplyUndo(MemHandle record, bool makeRedo) {
  ChartDocRef doc = CurrentDoc();
  uint8_t* p = record ? MemLock(record) : nullptr;
  if (!doc || !p) {
    if (p) MemUnlock(record);
    FreeUndo(record);
    return 0;
  }
  UndoRecordRef u(p);
  MemHandle redo = makeRedo ? TakeUndo(u.object(), u.kind(), u.redo() == 0) : 0;
  doc.trimMode() = u.trimMode();
  doc.orientation() = u.orientation();
  doc.modified() = u.modified();
  chartView().refreshMenus();
  if (copiesBoxList(u.kind()) && u.listCopy()) {
    ListDestroy(doc.boxes());
    doc.boxes() = u.listCopy();
    u.listCopy() = 0;  // handed over
  }
  if (copiesCaptionList(u.kind()) && u.listCopy()) {
    ListDestroy(doc.captions());
    doc.captions() = u.listCopy();
    u.listCopy() = 0;
  }
  if (savesCaptionPoint(u.kind())) restoreCaptionPoint(doc.captions(), u);
  bool extentChanged =
      doc.extentX() != rdU32(p, 24 + 4 * 5) || doc.extentY() != rdU32(p, 24 + 4 * 6);
  if (extentChanged) {
    for (int k = 0; k < kPageBlockWords; ++k)
      wrU32(doc.p, kPageBlockOffset + 4 * k, u.pageBlock(k));
    chartView().resetChartView(true);
  }
  chartView().refreshMenus();
  MemUnlock(record);
  FreeUndo(record);
  return redo;
}

void RecordUndo(int32_t object, int16_t kind) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  FreeUndo(doc.undo());
  doc.undo() = 0;
  if (kind != 0) doc.undo() = TakeUndo(object, kind, false);
}

}  // namespace q
