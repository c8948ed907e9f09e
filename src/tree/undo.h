// The one pending undo step of a chart. This covers the kinds that keep a
// copy of the whole box list ("Move Box", "Redraw Chart", "Trim Boxes",
// "Delete Box", "Color Group"), the caption steps ("Move Caption", "Move
// Line", "Delete Caption"); the other kinds are taken as records without
// saved data.
#pragma once
#include <cstdint>

#include "document/layout.h"
#include "foundation/memory.h"

namespace q {

enum UndoKind : int16_t {
  kUndoMoveChart = 4,
  kUndoMoveBox = 5,
  kUndoMoveCaption = 7,
  kUndoMoveLine = 10,
  kUndoRedrawChart = 11,
  kUndoTrimBoxes = 14,
  kUndoDeleteBox = 17,
  kUndoDeleteCaption = 18,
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
  S(listCopy, uint32_t, 80)
QL_DECLARE(UndoRecordRef, 84, Q_UNDO_FIELDS)

// A record of the current document's present state; 0 when none can be made
// (no orientation yet, or no memory for the copy).
MemHandle TakeUndo(int32_t object, int16_t kind, bool redo);
// Puts the current document back; frees the record. Returns the opposite
// step when makeRedo is set, else 0.
MemHandle ApplyUndo(MemHandle record, bool makeRedo);
void FreeUndo(MemHandle record);
// Replaces the document's pending step (kind 0: nothing can be undone).
void RecordUndo(int32_t object, int16_t kind);

}  // namespace q
