/*
 * Works through the images waiting for a document and adds each one as a picture whose y is its
 * box's y plus height. PlacePendingImages makes the document current, takes the entries in turn
 * and resolves their paths; PlacePendingImage loads the file, sizes it, shrinks it if asked and
 * adds the record. A failed load shows a message and the run goes on with the next entry.
 */
#include "pictures/pending_images.h"

#include <algorithm>

#include "document/chart_doc.h"
#include "document/handoff_import.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "foundation/record_list.h"
#include "pictures/dib.h"
#include "pictures/picture.h"

namespace q {
namespace {

// Boxes the layout has not placed keep this position.
constexpr int32_t kUnplaced = 1000;

void ShowLoadError(const std::string& path, const LoadedImage& r) {
  MessageSpec m;
  m.icon = 'I';
  m.title = ImageErrorText(r.code);
  m.text = "Error loading " + path;
  if (!r.reason.empty() && r.reason != m.title) m.text += "\r" + r.reason;
  ui().showMessage(m);
}

}  // namespace

const char* ImageErrorText(int code) {
  switch (code) {
    case -10: return "File Not Found";
    case -6: return "File Not Present";
    case -17: return "VGA Card Only Supports 256 Colors";
    case -1: return "No Memory";
    case -2: return "No Bitmap";
    case -3: return "Memory Too Low";
    case -8: return "Invalid File Name";
    case -7: return "Can't Read File";
    case -5: return "Can't Write To File";
    case -9: return "Invalid File Format";
    case -12: return "Image Sub-Type Not Supported";
    case -15: return "Unknown Compression Format";
    case -18: return "Printer Error";
    default: return "Error";
  }
}

// Holds the loaded block until ListPut succeeds: each failure before that frees it. The box is
// checked first, so no file is read for an unusable one.
bool PlacePendingImage(int32_t boxIndex, const std::string& path, ImageLoader& loader,
                       const PictureFit& fit) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || path.empty()) return false;
  ListHandle boxes = doc.boxes();
  if (boxIndex < 0 || boxIndex >= ListCount(boxes)) return false;
  uint8_t head[kBoxFixedSize] = {};
  // head starts zeroed, so bytes the copy does not fill read as 0.
  if (ListCopyOut(boxes, boxIndex, head, kBoxFixedSize) < 20) return false;
  BoxRecord box(head);
  if (box.x() == kUnplaced && box.y() == kUnplaced) return false;

  LoadedImage r = loader.load(path);
  if (r.code != kImageLoaded || !r.dib) {
    MemFree(r.dib);
    ShowLoadError(path, r);
    return false;
  }
  DibInfo info = DibInfoOf(r.dib);
  if (!info.valid) {
    MemFree(r.dib);
    ShowLoadError(path, {0, kImageInvalidFormat, {}});
    return false;
  }
  int32_t width = info.width, height = info.rows();
  if (fit.longerSidePoints > 0) {
    // Integer scaling with rounding: 4000 x 3000 fitted to 288 gives 288 x 216. A very thin side
    // is kept at 1.
    const int32_t longer = std::max(width, height);
    width = std::max(1, (width * fit.longerSidePoints + longer / 2) / longer);
    height = std::max(1, (height * fit.longerSidePoints + longer / 2) / longer);
  }
  // The picture's width and height were fixed above from the full image, so shrinking changes only
  // the stored pixels.
  if (fit.maxPixels > 0 && std::max(info.width, info.rows()) > fit.maxPixels) {
    MemHandle small = ShrinkDib(r.dib, fit.maxPixels);
    MemFree(r.dib);
    if (!small) {
      ShowLoadError(path, {0, kImageNoMemory, {}});
      return false;
    }
    r.dib = small;
  }
  if (!doc.pictures()) doc.pictures() = ListCreate(kListGrowSlots, 0, "PICT");
  uint8_t bytes[kPictureFixedSize] = {};
  PictureRecord pic(bytes);
  NewPictureRecord(pic, static_cast<int32_t>(doc.originX()), static_cast<int32_t>(doc.originY()));
  pic.x() = box.x();
  pic.y() = box.y() + box.height();
  pic.width() = width;
  pic.height() = height;
  pic.pictureData() = r.dib;
  if (!doc.pictures() ||
      !ListPut(doc.pictures(), ListNextIndex(doc.pictures()), bytes, kPictureFixedSize, nullptr)) {
    MemFree(r.dib);
    ShowMessage(kMsgCopyMemory);
    return false;
  }
  doc.modified() = 1;
  return true;
}

int PlacePendingImages(MemHandle docHandle, ImageLoader& loader) {
  // PlacePendingImage works on CurrentDoc(), so the document has to be current for the whole loop.
  CurrentDocScope scope(docHandle);
  int made = 0;
  int32_t boxIndex = -1;
  std::string path;
  while (PeekPendingImage(docHandle, boxIndex, path)) {
    const ImageList* list = PendingImages(docHandle);
    std::string resolved = ResolveImagePath(list ? list->folder : std::string(), path);
    const PictureFit fit = list ? list->fit : PictureFit{};
    // folder and fit were copied before this pop, and list is not used after it. Popping ahead of
    // the placing means that an image that fails does not come up again.
    PopPendingImage(docHandle);
    if (PlacePendingImage(boxIndex, resolved, loader, fit)) ++made;
  }
  ClearPendingImages(docHandle);
  return made;
}

}  // namespace q
