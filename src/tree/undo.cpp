#include "tree/undo.h"

#include <cstring>

#include "document/records.h"
#include "foundation/bytes.h"
#include "foundation/record_list.h"
#include "foundation/string_table.h"
#include "timeline/perspectives.h"
#include "timeline/timeline_layout.h"
#include "tree/adjust.h"
#include "tree/layout_hooks.h"
#include "tree/line_routing.h"

namespace q {
namespace {

constexpr uint32_t kPageBlockOffset = 1300;  // printScale .. end of viewRect
constexpr int kPageBlockWords = 14;
constexpr int kExtentXWord = 5;  // extentX, extentY within the page block
constexpr int kExtentYWord = 6;

enum class Saved { Nothing, Boxes, Captions, Pictures, Events };

// The list whose whole copy a kind keeps.
Saved copiedList(int16_t kind) {
  switch (kind) {
    case kUndoMoveBox:
    case kUndoRedrawChart:
    case kUndoTrimBoxes:
    case kUndoDeleteBox:
    case kUndoColorGroup: return Saved::Boxes;
    case kUndoDeleteCaption: return Saved::Captions;
    case kUndoMoveLegend:
    case kUndoCleanUp:
    case kUndoOpenSet:
    case kUndoSizeLegend:
    case kUndoDeletePerspective: return Saved::Events;
    default: return Saved::Nothing;
  }
}

// Whether a failed list copy makes the record useless. The legend kinds keep
// their position or size even without the event list.
bool needsCopy(int16_t kind) { return kind != kUndoMoveLegend && kind != kUndoSizeLegend; }

// Kinds whose undo puts the timeline area and the bars back as they were:
// what they run may move, resize or relay the whole area.
bool keepsTimeline(ChartDocRef doc, int16_t kind) {
  if (!IsTimelineKind(doc.chartKind()) || !doc.timeline()) return false;
  return kind == kUndoCleanUp || kind == kUndoOpenSet || kind == kUndoSizeLegend ||
         kind == kUndoDeletePerspective;
}

// Puts the kept header back into the live block, so that the header keeps
// its handle (and anyone holding it keeps a valid one); the copy is freed.
void restoreHeader(ChartDocRef doc, LeField<uint32_t> kept) {
  if (!kept) return;
  const MemHandle live = doc.timeline();
  const uint32_t size = MemSize(kept);
  if (live && MemSize(live) == size) {
    std::memcpy(MemLock(live), MemLock(kept), size);
    MemUnlock(kept);
    MemUnlock(live);
    MemFree(kept);
  } else {
    MemFree(live);
    doc.timeline() = kept.get();
  }
  kept = 0;
}

LeField<uint32_t> listField(ChartDocRef doc, Saved which) {
  switch (which) {
    case Saved::Captions: return doc.captions();
    case Saved::Pictures: return doc.pictures();
    case Saved::Events: return doc.events();
    default: return doc.boxes();
  }
}

// Runs f on record `index` of `list` when it exists; false otherwise.
template <class F>
bool withRecord(ListHandle list, int32_t index, F f) {
  if (!list || index < 0) return false;
  ListBinding b(list);
  if (index >= b.count()) return false;
  uint8_t* p = b[index];
  if (!p) return false;
  f(p);
  return true;
}

template <class F>
bool withHeader(ChartDocRef doc, F f) {
  if (!doc.timeline()) return false;
  if (MemSize(doc.timeline()) < TimelineHeader::kSize) return false;
  uint8_t* p = MemLock(doc.timeline());
  if (!p) return false;
  f(TimelineHeader(p));
  MemUnlock(doc.timeline());
  return true;
}

// The position or size a kind keeps, read from the present chart.
void saveValues(ChartDocRef doc, UndoRecordRef u) {
  LeField<int32_t> a = u.valueA();
  LeField<int32_t> b = u.valueB();
  const int32_t object = u.object();
  switch (u.kind()) {
    case kUndoMoveChart:
      withRecord(doc.boxes(), 0, [&](uint8_t* p) {
        a = BoxRecord(p).x();
        b = BoxRecord(p).y();
      });
      break;
    case kUndoMoveLegend:
      withHeader(doc, [&](TimelineHeader t) {
        a = t.x();
        b = t.y();
      });
      break;
    case kUndoSizeLegend:
      withHeader(doc, [&](TimelineHeader t) {
        a = t.width();
        b = t.height();
      });
      break;
    case kUndoMoveCaption:
      withRecord(doc.captions(), object, [&](uint8_t* p) {
        a = CaptionRecord(p).x();
        b = CaptionRecord(p).y();
      });
      break;
    case kUndoMoveLine:
      withRecord(doc.captions(), object, [&](uint8_t* p) {
        a = CaptionRecord(p).pointerTip(0);
        b = CaptionRecord(p).pointerTip(1);
      });
      break;
    case kUndoMovePicture:
      withRecord(doc.pictures(), object, [&](uint8_t* p) {
        a = PictureRecord(p).x();
        b = PictureRecord(p).y();
      });
      break;
    case kUndoSizePicture:
      withRecord(doc.pictures(), object, [&](uint8_t* p) {
        a = PictureRecord(p).width();
        b = PictureRecord(p).height();
      });
      break;
    case kUndoMovePerspective:
      withRecord(doc.events(), object, [&](uint8_t* p) {
        a = EventRecord(p).x();
        b = EventRecord(p).y();
      });
      break;
    default: break;
  }
}

void relayoutTimeline() {
  LayoutTimeline(0);
  RepositionPerspectives();
}

// Puts back what the record keeps (step 3 of applying it).
void restore(ChartDocRef doc, UndoRecordRef u) {
  const int32_t a = u.valueA(), b = u.valueB(), object = u.object();
  Saved which = copiedList(u.kind());
  if (which != Saved::Nothing && u.listCopy()) {
    LeField<uint32_t> live = listField(doc, which);
    ListDestroy(live);
    live = u.listCopy();
    u.listCopy() = 0;  // handed over
    if (which == Saved::Boxes) {
      // Deleting renumbers the boxes; the source person must be found again.
      doc.sourceBox() = u.sourceBox();
      doc.maxGeneration() = u.maxGeneration();
    }
  }
  // Header and bars come back whole (what follows for Size Legend then
  // lays out the same places again).
  restoreHeader(doc, u.timelineCopy());
  if (u.barsCopy()) {
    ListDestroy(doc.boxes());
    doc.boxes() = u.barsCopy();
    u.barsCopy() = 0;
  }
  if (which != Saved::Nothing && (u.othersDx() != 0 || u.othersDy() != 0))
    MoveCaptionsAndPictures(u.othersDx(), u.othersDy());
  switch (u.kind()) {
    case kUndoMoveChart: {
      int32_t dx = 0, dy = 0;
      bool found = withRecord(doc.boxes(), 0, [&](uint8_t* p) {
        dx = a - BoxRecord(p).x();
        dy = b - BoxRecord(p).y();
      });
      if (!found) break;
      if (IsTimelineKind(doc.chartKind())) {
        // The timeline area and the bars' names must come along, or the
        // bars would leave their scale behind.
        const uint16_t modified = doc.modified();
        MoveChartBy(dx, dy);
        doc.modified() = modified;
      } else {
        MoveAllObjects(dx, dy);
        RouteAllLines();
      }
      break;
    }
    case kUndoMoveLegend:
      withHeader(doc, [&](TimelineHeader t) {
        t.x() = a;
        t.y() = b;
      });
      relayoutTimeline();
      break;
    case kUndoSizeLegend:
      withHeader(doc, [&](TimelineHeader t) {
        t.width() = a;
        t.height() = b;
      });
      relayoutTimeline();
      break;
    case kUndoMoveCaption:
      withRecord(doc.captions(), object, [&](uint8_t* p) {
        CaptionRecord c(p);
        if (c.pointerMode() == 2) {
          c.pointerStart(0) += a - c.x();
          c.pointerStart(1) += b - c.y();
        }
        c.x() = a;
        c.y() = b;
      });
      break;
    case kUndoMoveLine:
      withRecord(doc.captions(), object, [&](uint8_t* p) {
        CaptionRecord(p).pointerTip(0) = a;
        CaptionRecord(p).pointerTip(1) = b;
      });
      break;
    case kUndoMovePicture:
      withRecord(doc.pictures(), object, [&](uint8_t* p) {
        PictureRecord(p).x() = a;
        PictureRecord(p).y() = b;
      });
      break;
    case kUndoSizePicture:
      withRecord(doc.pictures(), object, [&](uint8_t* p) {
        PictureRecord(p).width() = a;
        PictureRecord(p).height() = b;
      });
      break;
    case kUndoMovePerspective:
      if (withRecord(doc.events(), object, [&](uint8_t* p) {
            EventRecord(p).x() = a;
            EventRecord(p).y() = b;
          }))
        RecomputePerspectivePointer(object);
      break;
    default: break;
  }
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
  if (kind < kUndoMoveChart || kind > kUndoColorGroup) return 0;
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
  saveValues(doc, u);
  u.sourceBox() = doc.sourceBox();
  u.maxGeneration() = doc.maxGeneration();
  Saved which = copiedList(kind);
  if (which != Saved::Nothing) {
    MemHandle copy = MemDuplicate(listField(doc, which));
    if (!copy && needsCopy(kind)) {
      MemUnlock(h);
      MemFree(h);
      return 0;
    }
    u.listCopy() = copy;
  }
  if (keepsTimeline(doc, kind)) {
    // Without memory for them the step still restores what its kind names.
    u.timelineCopy() = MemDuplicate(doc.timeline());
    u.barsCopy() = u.timelineCopy() ? MemDuplicate(doc.boxes()) : 0;
    if (!u.barsCopy()) {
      MemFree(u.timelineCopy());
      u.timelineCopy() = 0;
    }
  }
  MemUnlock(h);
  return h;
}

void FreeUndo(MemHandle record) {
  if (!record) return;
  if (uint8_t* p = MemLock(record)) {
    MemFree(UndoRecordRef(p).listCopy());
    MemFree(UndoRecordRef(p).timelineCopy());
    MemFree(UndoRecordRef(p).barsCopy());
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
  // Redoing moves the captions and pictures forth again.
  NoteUndoChartShift(redo, u.othersDx(), u.othersDy());
  doc.trimMode() = u.trimMode();
  doc.orientation() = u.orientation();
  doc.modified() = u.modified();
  chartView().refreshMenus();
  restore(doc, u);
  bool extentChanged =
      doc.extentX() != u.pageBlock(kExtentXWord) || doc.extentY() != u.pageBlock(kExtentYWord);
  if (extentChanged) {
    // The view stays where it is scrolled to; only the page figures return.
    const uint32_t originX = doc.originX(), originY = doc.originY();
    for (int k = 0; k < kPageBlockWords; ++k)
      wrU32(doc.p, kPageBlockOffset + 4 * k, u.pageBlock(k));
    doc.originX() = originX;
    doc.originY() = originY;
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
  if (kind != kUndoNone) doc.undo() = TakeUndo(object, kind, false);
}

bool UndoLastStep() {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.undo()) return false;
  // The record leaves the document first, so nothing reads it while it is
  // being applied and freed.
  MemHandle record = doc.undo();
  doc.undo() = 0;
  doc.undo() = ApplyUndo(record, true);
  chartView().refreshMenus();
  chartView().repaint();
  return true;
}

int UndoMenuText(ChartDocRef doc, std::string& text) {
  uint8_t* p = doc && doc.undo() ? MemLock(doc.undo()) : nullptr;
  if (!p) {
    text = StringEntry(1301);
    return 0;
  }
  UndoRecordRef u(p);
  text = StringEntry(u.redo() ? 1303 : 1302) + " " + StringEntry(1300 + u.kind());
  MemUnlock(doc.undo());
  return 1;
}

void NoteUndoChartShift(MemHandle record, int32_t dx, int32_t dy) {
  uint8_t* p = record ? MemLock(record) : nullptr;
  if (!p) return;
  UndoRecordRef u(p);
  if (copiedList(u.kind()) != Saved::Nothing) {
    u.othersDx() =
        static_cast<int32_t>(static_cast<uint32_t>(u.othersDx()) - static_cast<uint32_t>(dx));
    u.othersDy() =
        static_cast<int32_t>(static_cast<uint32_t>(u.othersDy()) - static_cast<uint32_t>(dy));
  }
  MemUnlock(record);
}

void PendingUndoOutlivesSave() {
  ChartDocRef doc = CurrentDoc();
  uint8_t* p = doc && doc.undo() ? MemLock(doc.undo()) : nullptr;
  if (!p) return;
  UndoRecordRef(p).modified() = 1;
  MemUnlock(doc.undo());
}

void RecomputePerspectivePointer(int32_t event) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.events()) return;
  ListBinding events(doc.events());
  uint8_t* r = event >= 0 && event < events.count() ? events[event] : nullptr;
  if (!r || rdI16(r, 0) < EventRecord::kSize) return;
  EventRecord e(r);
  YearPoint anchor = YearAnchor(e);
  PointerFor(e, anchor.x, anchor.y);
}

}  // namespace q
