#include "platform/image_loader.h"

#include <QBuffer>
#include <QFile>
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
  if (!image.hasAlphaChannel()) {
    // Opaque images (photos) need no second full-size copy to lay them on
    // white; an RGB32 image converts to itself.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) return 0;
    return BitmapToDib({w, h, rgb.constBits(), rgb.bytesPerLine()});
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

uint32_t BigEndian32(const QByteArray& b, qsizetype at) {
  return uint32_t{static_cast<uint8_t>(b[at])} << 24 |
         uint32_t{static_cast<uint8_t>(b[at + 1])} << 16 |
         uint32_t{static_cast<uint8_t>(b[at + 2])} << 8 | static_cast<uint8_t>(b[at + 3]);
}

// Decoders fill what a file cut short leaves out with grey and report
// success, so the two formats that allow it are walked to their end first.
// Returns the reason a PNG or JPEG file is incomplete, empty when it is whole
// (or of another format).
QString Incomplete(const QByteArray& f) {
  static const char kPng[] = "\x89PNG\r\n\x1a\n";
  const QString cut = QStringLiteral("The file ends before the image is complete.");
  if (f.startsWith(QByteArray(kPng, 8))) {
    for (qsizetype at = 8;;) {
      if (at + 12 > f.size()) return cut;
      const uint64_t length = BigEndian32(f, at);
      if (static_cast<uint64_t>(at) + 12 + length > static_cast<uint64_t>(f.size())) return cut;
      if (f.mid(at + 4, 4) == "IEND") return {};
      at += static_cast<qsizetype>(12 + length);
    }
  }
  if (f.size() < 2 || static_cast<uint8_t>(f[0]) != 0xFF || static_cast<uint8_t>(f[1]) != 0xD8)
    return {};
  // JPEG: marker segments, each scan's coded data up to the next marker,
  // until the end-of-image marker.
  qsizetype at = 2;
  bool inScan = false;
  while (at + 1 < f.size()) {
    if (inScan) {
      const qsizetype ff = f.indexOf('\xFF', at);
      if (ff < 0 || ff + 1 >= f.size()) return cut;
      const uint8_t m = static_cast<uint8_t>(f[ff + 1]);
      at = ff + 2;
      if (m == 0x00 || (m >= 0xD0 && m <= 0xD7) || m == 0xFF) {
        if (m == 0xFF) at = ff + 1;
        continue;
      }
      if (m == 0xD9) return {};
      inScan = false;
      at = ff;
      continue;
    }
    if (static_cast<uint8_t>(f[at]) != 0xFF) return {};  // not ours to judge
    const uint8_t m = static_cast<uint8_t>(f[at + 1]);
    if (m == 0xFF) {
      ++at;
      continue;
    }
    if (m == 0xD9) return {};
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      at += 2;
      continue;
    }
    if (at + 4 > f.size()) return cut;
    const qsizetype length =
        (static_cast<uint8_t>(f[at + 2]) << 8) | static_cast<uint8_t>(f[at + 3]);
    if (at + 2 + length > f.size()) return cut;
    at += 2 + length;
    inScan = m == 0xDA;
  }
  return cut;
}

}  // namespace

LoadedImage QtImageLoader::load(const std::string& path) {
  if (path.empty()) return Failure(kImageInvalidName, "The file has no name.");
  const QString name = QString::fromStdString(path);
  QFileInfo info(name);
  if (!info.exists()) return Failure(kImageNotFound, "The file does not exist.");
  if (!info.isFile() || !info.isReadable())
    return Failure(kImageCantRead, "The file cannot be read.");

  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return Failure(kImageCantRead, file.errorString());
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return Failure(kImageCantRead, file.errorString());
  file.close();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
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
  if (const QString reason = Incomplete(bytes); !reason.isEmpty())
    return Failure(kImageCantRead, reason);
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
