// Adding, moving, re-pointing and deleting captions on the current
// document. The view's mouse handler and the Add Caption command call these;
// repainting and the chart extent are left to them.
#pragma once
#include <cstdint>
#include <string>

#include "document/chart_doc.h"
#include "document/records.h"

namespace q {

struct Preferences;

// The text a new caption starts with.
std::string NewCaptionText();
// A new caption's fixed part (kCaptionFixedSize bytes): 100 units right of
// and below the view's top-left corner, 10 by 10, in the document's caption
// defaults, without a pointer.
void FillNewCaption(ChartDocRef doc, uint8_t* fixed);
// Stores a new caption at the caption list's next free index; -1 when it
// could not be stored.
int32_t StoreNewCaption();
// Takes the record out of the list (no undo); false when there was none.
bool RemoveCaption(int32_t index);

// The Caption dialog's OK keeps the edited look for the next caption, in
// this chart and (through the preferences) in new ones.
void StoreCaptionDefaults(ChartDocRef doc, CaptionRecord c, Preferences& prefs);

// Moves caption `index` by (dx, dy) chart units with the undo step "Move
// Caption". The pointer's start moves along, its tip stays; the caption is
// kept right of and below coordinate 0. False for no move.
bool MoveCaptionBy(int32_t index, int32_t dx, int32_t dy);
// Whether the chart point lies on the tip of the caption's pointer.
bool OnPointerTip(CaptionRecord c, int32_t cx, int32_t cy);
// A tip dropped inside the caption removes the pointer; elsewhere it stays
// where it was dropped.
void DropPointerTip(CaptionRecord c, int32_t tx, int32_t ty);
// Deletes caption `index` with the undo step "Delete Caption".
bool DeleteCaptionWithUndo(int32_t index);

}  // namespace q
