// The one pending undo step of a chart. A record keeps either one position
// or size of the object concerned, or a copy of a whole record list, by the
// kind of operation; applying it puts that back and can take the opposite
// step at the same moment, so Undo and Redo alternate. The timeline steps
// that rearrange the area (Clean Up, Open Set, Size Legend, Delete
// Perspective) also keep the timeline header and the bars whole, so that
// their position, bar height and label column come back too.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "document/chart_doc.h"
#include "document/layout.h"
#include "foundation/memory.h"

namespace q {

enum UndoKind : int16_t {
  kUndoNone = 0,
  kUndoMoveChart = 4,
  kUndoMoveBox = 5,
  kUndoMoveLegend = 6,
  kUndoMoveCaption = 7,
  kUndoMovePicture = 8,
  kUndoMovePerspective = 9,
  kUndoMoveLine = 10,
  kUndoRedrawChart = 11,
  kUndoCleanUp = 12,
  kUndoOpenSet = 13,
  kUndoTrimBoxes = 14,
  kUndoSizePicture = 15,
  kUndoSizeLegend = 16,
  kUndoDeleteBox = 17,
  kUndoDeleteCaption = 18,
  kUndoDeletePerspective = 19,
  kUndoColorGroup = 20,
};

#define Q_UNDO_FIELDS(S, B, C, T, A, P, R) \
  S(kind, int16_t, 0)                      \
  S(redo, uint16_t, 2)                     \
  S(trimMode, uint16_t, 4)                 \
  S(orientation, uint16_t, 6)              \
  S(modified, uint16_t, 8)                 \
  S(object, int32_t, 12)                   \
  S(valueA, int32_t, 16)                   \
  S(valueB, int32_t, 20)                   \
  A(pageBlock, uint32_t, 24, 14)           \
  S(listCopy, uint32_t, 80)                \
  S(othersDx, int32_t, 84)                 \
  S(othersDy, int32_t, 88)                 \
  S(sourceBox, uint32_t, 92)               \
  S(maxGeneration, uint16_t, 96)           \
  S(timelineCopy, uint32_t, 100)           \
  S(barsCopy, uint32_t, 104)
// Beyond the list copy: the move that applying the record gives every
// caption and picture (when the operation moved the whole chart along with
// the objects of its list), the source person and top level that go with a
// copied box list, and a timeline's header and bars where the operation
// changes them together.
QL_DECLARE(UndoRecordRef, 108, Q_UNDO_FIELDS)

// A record of the current document's present state; 0 when none can be made
// (no orientation yet, an unknown kind, or no memory for the copy).
MemHandle TakeUndo(int32_t object, int16_t kind, bool redo);
// Puts the current document back; frees the record. Returns the opposite
// step when makeRedo is set, else 0.
MemHandle ApplyUndo(MemHandle record, bool makeRedo);
void FreeUndo(MemHandle record);
// Replaces the document's pending step (kind 0: nothing can be undone).
void RecordUndo(int32_t object, int16_t kind);
// The Undo command: applies the pending step and keeps its opposite as the
// new one. False when there is nothing to undo.
bool UndoLastStep();

// "Undo Move Box", "Redo Trim Boxes" ..., or "Can't Undo" when the document
// has no record. Returns 1 when there is something to undo, else 0.
int UndoMenuText(ChartDocRef doc, std::string& text);

// The operation behind `record` also moved every caption and picture by
// (dx, dy), to keep the chart clear of its top and left edges; applying the
// record moves them back. Kinds that restore by moving the whole chart
// need no note and take none.
void NoteUndoChartShift(MemHandle record, int32_t dx, int32_t dy);
// The current chart was saved: its pending step, undone or redone, leaves
// it different from the file.
void PendingUndoOutlivesSave();

// Points one event's pointer line at its year again (after it moved).
void RecomputePerspectivePointer(int32_t event);

}  // namespace q
