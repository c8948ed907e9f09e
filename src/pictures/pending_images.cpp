#include "pictures/pending_images.h"

#include <map>
#include <utility>

#include "document/chart_doc.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "foundation/record_list.h"
#include "pictures/dib.h"
#include "pictures/picture.h"

namespace q {
namespace {

std::map<MemHandle, PendingImageQueue>& Queues() {
  static std::map<MemHandle, PendingImageQueue> queues;
  return queues;
}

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

void SetPendingImages(MemHandle doc, PendingImageQueue queue) {
  if (queue.empty())
    Queues().erase(doc);
  else
    Queues()[doc] = std::move(queue);
}

bool HasPendingImages(MemHandle doc) { return Queues().count(doc) != 0; }

PendingImageQueue TakePendingImages(MemHandle doc) {
  auto it = Queues().find(doc);
  if (it == Queues().end()) return {};
  PendingImageQueue q = std::move(it->second);
  Queues().erase(it);
  return q;
}

std::string ResolveImagePath(const std::string& folder, const std::string& path) {
  if (path.empty()) return path;
  std::string p = path;
  // A path written on Windows may separate its folders with backslashes.
  if (p.find('/') == std::string::npos && p.find('\\') != std::string::npos &&
      !(p.size() > 1 && p[1] == ':'))
    for (char& c : p)
      if (c == '\\') c = '/';
  if (p[0] == '/' || folder.empty()) return p;
  return JoinDirName(folder, p);
}

bool PlacePendingImage(int32_t boxIndex, const std::string& path, ImageLoader& loader) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || path.empty()) return false;
  ListHandle boxes = doc.boxes();
  if (boxIndex < 0 || boxIndex >= ListCount(boxes)) return false;
  uint8_t head[kBoxFixedSize] = {};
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
  if (!doc.pictures()) doc.pictures() = ListCreate(kListGrowSlots, 0, "PICT");
  uint8_t bytes[kPictureFixedSize] = {};
  PictureRecord pic(bytes);
  NewPictureRecord(pic, static_cast<int32_t>(doc.originX()), static_cast<int32_t>(doc.originY()));
  pic.x() = box.x();
  pic.y() = box.y() + box.height();
  pic.width() = info.width;
  pic.height() = info.rows();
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
  PendingImageQueue queue = TakePendingImages(docHandle);
  if (queue.empty()) return 0;
  CurrentDocScope scope(docHandle);
  int made = 0;
  for (const PendingImage& image : queue.images)
    if (PlacePendingImage(image.boxIndex, ResolveImagePath(queue.folder, image.path), loader))
      ++made;
  return made;
}

}  // namespace q
