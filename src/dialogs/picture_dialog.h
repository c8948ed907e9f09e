// The Picture dialog: frame, shadow, corner ornament and layer of one
// picture, and copying its image to the clipboard.
#pragma once
#include <cstdint>
#include <functional>

class QWidget;

namespace q {

class DialogHost;

// Result codes: 1 OK (stored), 2 Cancel, 114 Delete Picture.
constexpr int kPictureDelete = 114;

// The dialog's logic on a working copy of picture `index` (also the way the
// tests drive it).
int PictureDialogLogic(DialogHost& dialog, int command);
int RunPictureDialog(int32_t index, QWidget* owner = nullptr);

// Pickers that stand in for the control kit's (the colour grid and the
// border width, shadow depth and corner lists) in scripted use, given the
// present value; a result below the picker's floor (0 for colours and
// corners, -1 for widths and depths) changes nothing. Empty ones leave the
// kit's pickers.
struct PicturePickers {
  std::function<int(int current)> color, borderWidth, shadowDepth, corner;
};
void SetPicturePickers(const PicturePickers& pickers);

}  // namespace q
