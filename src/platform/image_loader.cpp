#include "platform/image_loader.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <vector>

#include "pictures/dib.h"

namespace q {
namespace {

LoadedImage Failure(int code, const QString& reason) { return {0, code, reason.toStdString()}; }

// An indexed image stays indexed; everything else becomes 24-bit, with any
// transparency laid over white as it shows on the chart.
MemHandle ToDib(const QImage& image) {
  const int w = image.width(), h = image.height();
  if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB ||
      image.format() == QImage::Format_Indexed8) {
    const QList<QRgb> table = image.colorTable();
    if (!table.isEmpty() && table.size() <= 256) {
      const bool mono = image.format() != QImage::Format_Indexed8;
      QImage indexed = mono ? image.convertToFormat(QImage::Format_Indexed8, table) : image;
      std::vector<uint32_t> palette(table.begin(), table.end());
      for (uint32_t& c : palette) c &= 0xFFFFFF;
      std::vector<uint8_t> indexes(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y) {
        const uchar* row = indexed.constScanLine(y);
        std::copy(row, row + w, indexes.begin() + static_cast<ptrdiff_t>(y) * w);
      }
      const uint16_t bits = mono ? 1 : palette.size() <= 16 ? 4 : 8;
      return IndexedToDib(w, h, bits, palette, indexes);
    }
  }
  QImage rgb(w, h, QImage::Format_RGB32);
  if (rgb.isNull()) return 0;
  rgb.fill(Qt::white);
  {
    QPainter p(&rgb);
    p.drawImage(0, 0, image);
  }
  return BitmapToDib({w, h, rgb.constBits(), rgb.bytesPerLine()});
}

}  // namespace

LoadedImage QtImageLoader::load(const std::string& path) {
  if (path.empty()) return Failure(kImageInvalidName, "The file has no name.");
  const QString name = QString::fromStdString(path);
  QFileInfo info(name);
  if (!info.exists()) return Failure(kImageNotFound, "The file does not exist.");
  if (!info.isFile() || !info.isReadable())
    return Failure(kImageCantRead, "The file cannot be read.");

  QImageReader reader(name);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  if (!reader.canRead()) return Failure(kImageInvalidFormat, reader.errorString());
  // Refused before any pixel memory is taken: the header's size decides.
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kMaxImageSide || size.height() > kMaxImageSide ||
                         uint64_t(size.width()) * uint64_t(size.height()) > kMaxImagePixels))
    return Failure(kImageNoMemory, QString("The image is %1 x %2 pixels, too large for a chart.")
                                       .arg(size.width())
                                       .arg(size.height()));
  // Readers that cannot tell the size beforehand are held to the same bound.
  const int previousLimit = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(static_cast<int>(kMaxImagePixels * 4 >> 20));
  QImage image;
  const bool read = reader.read(&image);
  QImageReader::setAllocationLimit(previousLimit);
  if (!read || image.isNull()) return Failure(kImageCantRead, reader.errorString());
  if (uint64_t(image.width()) * uint64_t(image.height()) > kMaxImagePixels)
    return Failure(kImageNoMemory, "The image is too large for a chart.");
  MemHandle dib = ToDib(image);
  if (!dib) return Failure(kImageNoMemory, "There is not enough memory for the picture.");
  return {dib, kImageLoaded, {}};
}

}  // namespace q
