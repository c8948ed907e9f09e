// What a mouse action does to a picture: moving, resizing and deleting it,
// the limits of a resize, and the Picture dialog's stored values. The view's
// picture handler runs the trackers and calls these.
#pragma once
#include <cstdint>
#include <string>

#include "render/hit_test.h"

namespace q {

constexpr int16_t kUndoMovePicture = 8;
constexpr int16_t kUndoSizePicture = 15;

// Which layer a picture belongs to: 1 upper (in front of the chart), 0 lower.
int PictureLayer(int32_t index);

// The resize tracker's input for picture `index`: its pixel rectangle, half an
// inch to ten inches, and the image's own proportions (none when the image
// cannot be read).
struct PictureResizeSetup {
  PixelRect rect;
  ResizeLimits limits;
  int aspectW = 0, aspectH = 0;
};
PictureResizeSetup PictureResizeFor(int32_t index);

// The tracker's result in pixels; false when the size stayed the same.
bool SetPictureSize(int32_t index, int wPixels, int hPixels);
// The undo record "Move Picture", then the move (view pixels); false for a
// zero offset.
bool MovePicture(int32_t index, int dxPixels, int dyPixels);
// Removes the picture and its image at once; nothing can be undone after it.
void DeletePicture(int32_t index);

// The image size as the Picture dialog shows it: "512 B", "90 KB", "3 MB".
std::string PictureSizeText(int64_t bytes);

// The five picture defaults (border colour, border width, shadow colour,
// shadow depth, corner style) into the document and the preferences.
void StorePictureDefaults(const uint8_t* pictureFixedPart);

}  // namespace q
