// The Caption dialog: text, box, shadow, pointer and type of one caption of
// the current document.
#pragma once
#include <cstdint>

class QWidget;

namespace q {

struct DialogSpec;

constexpr int kCaptionOk = 1;
constexpr int kCaptionCancel = 2;
constexpr int kCaptionDelete = 100;

// The text is kept to what its buffer holds, the closing zero included.
constexpr int kCaptionTextBuffer = 3000;

const DialogSpec& CaptionDialogSpec();

// Edits caption `captionIndex`: 1 OK (stored, the look kept as the caption
// defaults), 2 Cancel (nothing stored), 100 Delete Caption (stored; the
// caller deletes it). The caption list must not be bound by the caller.
int RunCaptionDialog(QWidget* owner, int32_t captionIndex);

}  // namespace q
