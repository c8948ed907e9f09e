#include "tree/undo.h"

#include "document/chart_doc.h"
#include "tree/layout_hooks.h"

namespace q {
namespace {

constexpr uint32_t kPageBlockOffset = 1300;  // printScale .. end of viewRect
constexpr int kPageBlockWords = 14;

bool copiesBoxList(int16_t kind) {
  return kind == kUndoMoveBox || kind == kUndoRedrawChart || kind == kUndoTrimBoxes ||
         kind == kUndoDeleteBox || kind == kUndoColorGroup;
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
