// Image files read with Qt's image readers (BMP, PNG, JPEG, GIF, TIFF, WebP
// and whatever else the installed plugins read) into packed DIBs.
#pragma once
#include "pictures/image_loader.h"

namespace q {

class QtImageLoader : public ImageLoader {
 public:
  LoadedImage load(const std::string& path) override;
};

}  // namespace q
