/*
 * Supplies a 72-dpi drawing context for measuring, whose image and painter are set up by the
 * ReferenceDevice base before QtDrawContext takes the painter's address.
 */
#include "platform/reference_context.h"

#include "render/surface.h"

namespace q {

ReferenceDevice::ReferenceDevice() : image(64, 64, QImage::Format_RGB32) {
  // 72 dots per inch: one unit is one point.
  const int dpm = static_cast<int>(72 / 0.0254 + 0.5);
  // 72 / 0.0254 is 2834.65, rounded to 2835 dots per metre.
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  image.fill(Qt::white);
  devicePainter.begin(&image);
}

ReferenceDevice::~ReferenceDevice() { devicePainter.end(); }

ReferenceContext::ReferenceContext() : QtDrawContext(&devicePainter, 72) {}

void InstallReferenceContextFactory() {
  SetReferenceContextFactory([](ChartDocRef) -> std::unique_ptr<DrawContext> {
    return std::make_unique<ReferenceContext>();
  });
}

}  // namespace q
