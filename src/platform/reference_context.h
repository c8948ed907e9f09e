// The reference context on which all chart text is measured: fonts at their
// point size on a 72-dpi device with unhinted metrics, so that a line
// measured here has the same width on screen at 1:1, in print and in every
// export.
#pragma once
#include <QImage>
#include <memory>

#include "platform/qt_draw_context.h"

namespace q {

// The reference context's own small 72-dpi image and its painter. A base of
// ReferenceContext listed first, so that it is made before the drawing
// context and ended after it.
struct ReferenceDevice {
  ReferenceDevice();
  ~ReferenceDevice();
  QImage image;
  QPainter devicePainter;
};

class ReferenceContext : private ReferenceDevice, public QtDrawContext {
 public:
  ReferenceContext();
};

// Makes every new document's reference context a ReferenceContext.
void InstallReferenceContextFactory();

}  // namespace q
