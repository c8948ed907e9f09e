// A press on a caption and the Add Caption command, on the current document
// and the active chart window.
#pragma once
#include <QPoint>
#include <Qt>
#include <cstdint>
#include <functional>

class QWidget;

namespace q {

// The drag trackers the caption handler uses. The move tracker returns the
// drop's offset in view pixels ((0, 0) for no move); the line tracker
// returns the new end of the line from `start` to `end` in chart units.
struct CaptionTrackers {
  std::function<QPoint(const uint8_t* record, int px, int py)> trackMove;
  std::function<QPoint(QPoint start, QPoint end)> trackLine;
};
// Replaces the view's trackers (tests script a drag); empty ones restore
// the view's own.
void SetCaptionTrackers(CaptionTrackers trackers);

// The handler for caption `index` under a press at view pixel (px, py):
// true when the press was on the caption or on the tip of its pointer. The
// caption list may be bound by the caller.
bool CaptionMouseDown(int32_t index, int px, int py, bool isDouble,
                      Qt::KeyboardModifiers modifiers);
bool CaptionMouseDown(int32_t index, int px, int py, bool isDouble);

// Add Caption: a new caption opened in the Caption dialog; kept and measured
// on OK, removed again otherwise. Returns the dialog's result.
int AddCaption(QWidget* owner);

}  // namespace q
