// Hanging the pictures named by a hand-off file below their boxes. The
// import keeps the queue per document (document/handoff_import.h); after the
// start command has laid the chart out, PlacePendingImages consumes it once.
// Nothing is loaded while a chart is painted.
#pragma once
#include <cstdint>
#include <string>

#include "document/handoff_import.h"
#include "foundation/memory.h"
#include "pictures/image_loader.h"

namespace q {

// Loads every queued image of the document and hangs each directly below its
// box, one point per pixel unless the queue says how to fit them; the queue
// is gone afterwards. A file that cannot
// be loaded costs only its picture: the load error is shown and the next
// image is tried. Returns the number of pictures made.
int PlacePendingImages(MemHandle doc, ImageLoader& loader);

// One image (path as the loader should see it) for one box of the current
// document; true when a picture was made.
bool PlacePendingImage(int32_t boxIndex, const std::string& path, ImageLoader& loader,
                       const PictureFit& fit = {});

}  // namespace q
