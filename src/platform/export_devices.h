// The surfaces the exports draw on: a white 72-dpi image (one pixel per
// point) and the metafile writer.
#pragma once
#include "print/export.h"

namespace q {

class QtExportDevices : public ExportDevices {
 public:
  std::unique_ptr<BitmapSurface> createBitmap(Size size) override;
  std::unique_ptr<MetafileSurface> createMetafile(std::FILE* file, Size frame,
                                                  DrawContext& measure) override;
};

// Installs one QtExportDevices as the program's export devices.
void InstallQtExportDevices();

}  // namespace q
