// Pictures named by a hand-off file, waiting to be loaded. The import queues
// them per document (the box each belongs to and the image path as written in
// the file); after the start command has laid the chart out, the queue is
// consumed once: each image is loaded and hung directly below its box.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "pictures/image_loader.h"

namespace q {

struct PendingImage {
  int32_t boxIndex = -1;
  std::string path;  // relative paths are relative to the queue's folder
};

struct PendingImageQueue {
  std::string folder;  // the hand-off file's folder
  std::vector<PendingImage> images;
  bool empty() const { return images.empty(); }
};

void SetPendingImages(MemHandle doc, PendingImageQueue queue);
bool HasPendingImages(MemHandle doc);
// Removes the document's queue and returns it (empty when there is none).
PendingImageQueue TakePendingImages(MemHandle doc);

// The image's path as the loader should see it.
std::string ResolveImagePath(const std::string& folder, const std::string& path);

// Loads every queued image of the document and hangs it below its box; the
// queue is gone afterwards. A file that cannot be loaded costs only its
// picture: the load error is shown and the next image is tried. Returns the
// number of pictures made.
int PlacePendingImages(MemHandle doc, ImageLoader& loader);

// One image for one box of the current document; true when a picture was
// made.
bool PlacePendingImage(int32_t boxIndex, const std::string& path, ImageLoader& loader);

}  // namespace q
