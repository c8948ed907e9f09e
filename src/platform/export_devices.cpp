/*
 * Gives the exports their drawing surfaces, each built by a factory that returns null when the
 * surface cannot be had. The caller draws through context() and then closes the surface, with
 * pixels() for a bitmap or finish() for a metafile.
 */
#include "platform/export_devices.h"

#include <QImage>
#include <QPainter>
#include <optional>

#include "platform/emf_context.h"
#include "platform/qt_draw_context.h"

namespace q {
namespace {

class ImageSurface : public BitmapSurface {
 public:
  explicit ImageSurface(QImage image) : image_(std::move(image)) {
    // Dots per metre for 72 dpi: 72 / 0.0254 is about 2834.6, which rounds to 2835.
    const int dpm = static_cast<int>(72 / 0.0254 + 0.5);
    image_.setDotsPerMeterX(dpm);
    image_.setDotsPerMeterY(dpm);
    image_.fill(Qt::white);
    painter_.begin(&image_);
    context_.emplace(&painter_, 72);
  }
  ~ImageSurface() override { finish(); }
  DrawContext& context() override { return *context_; }
  // Painting ends here, so context() must not be called afterwards. The view points into image_
  // and is good only while this surface lives.
  BitmapView pixels() override {
    finish();
    return {image_.width(), image_.height(), image_.constBits(), image_.bytesPerLine()};
  }

 private:
  void finish() {
    // The context draws through painter_, so it goes first. A second call, from the destructor
    // after pixels(), finds nothing left to do.
    context_.reset();
    if (painter_.isActive()) painter_.end();
  }
  QImage image_;
  QPainter painter_;
  std::optional<QtDrawContext> context_;
};

class EmfSurface : public MetafileSurface {
 public:
  EmfSurface(std::FILE* file, Size frame, DrawContext& measure)
      : context_(file, frame, measure, u"Quorrel 5.2") {}
  bool ok() const { return context_.ok(); }
  DrawContext& context() override { return context_; }
  bool finish() override { return context_.finish(); }

 private:
  EmfContext context_;
};

}  // namespace

std::unique_ptr<BitmapSurface> QtExportDevices::createBitmap(Size size) {
  if (ExportImageTooLarge(size)) return nullptr;
  QImage image(size.cx, size.cy, QImage::Format_RGB32);
  if (image.isNull()) return nullptr;
  return std::make_unique<ImageSurface>(std::move(image));
}

std::unique_ptr<MetafileSurface> QtExportDevices::createMetafile(std::FILE* file, Size frame,
                                                                 DrawContext& measure) {
  auto surface = std::make_unique<EmfSurface>(file, frame, measure);
  if (!surface->ok()) return nullptr;
  return surface;
}

void InstallQtExportDevices() {
  static QtExportDevices devices;
  setExportDevices(&devices);
}

}  // namespace q
