// Painting a picture: a 24-megapixel photo (6000 x 4000, 24 bits) shown at
// 300 x 200 on a raster device. A picture block is converted once for the
// size it shows at and then only drawn; plain bytes are converted on every
// paint, which is what each paint cost before.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "foundation/bytes.h"
#include "foundation/memory.h"
#include "platform/qt_draw_context.h"

namespace {

q::MemHandle Photo() {
  static q::MemHandle h = [] {
    const int32_t w = 6000, h = 4000, stride = w * 3;
    q::MemHandle block = q::MemAlloc(static_cast<uint32_t>(40 + size_t{stride} * h));
    uint8_t* p = q::MemLock(block);
    q::wrU32(p, 0, 40);
    q::wrI32(p, 4, w);
    q::wrI32(p, 8, h);
    q::wrU16(p, 12, 1);
    q::wrU16(p, 14, 24);
    for (size_t i = 0; i < size_t{stride} * h; ++i) p[40 + i] = static_cast<uint8_t>(i * 7);
    q::MemUnlock(block);
    return block;
  }();
  return h;
}

void Paint(benchmark::State& state, bool block) {
  const q::MemHandle photo = Photo();
  QImage view(320, 220, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&view);
    q::QtDrawContext dc(&painter, view.logicalDpiX());
    if (block) {
      dc.drawDibBlock({10, 10, 310, 210}, photo, {0, 0, 6000, 4000});
    } else {
      const uint8_t* p = q::MemLock(photo);
      dc.drawDib({10, 10, 310, 210}, {p, q::MemSize(photo)}, {0, 0, 6000, 4000});
      q::MemUnlock(photo);
    }
  }
}

void BM_PaintPictureBlock(benchmark::State& state) { Paint(state, true); }
void BM_PaintPictureBytes(benchmark::State& state) { Paint(state, false); }
BENCHMARK(BM_PaintPictureBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPictureBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
