/*
 * Copies pictures and text between the program and Qt's system clipboard. Each call fetches the
 * clipboard anew through System(), so nothing is held between calls and open() has no matching
 * close. Pictures pass through a QImage in both directions, decoded from a DIB on the way out and
 * rebuilt as one on the way in.
 */
#include "platform/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>

#include "pictures/dib.h"
#include "platform/qt_draw_context.h"

namespace q {
namespace {

// Null unless a QGuiApplication is running; callers then report failure or return no bytes.
QClipboard* System() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                      : nullptr;
}

}  // namespace

bool QtClipboard::open() { return System() != nullptr; }

bool QtClipboard::empty() {
  QClipboard* c = System();
  if (!c) return false;
  c->clear();
  return true;
}

bool QtClipboard::setData(uint32_t format, std::vector<uint8_t> bytes) {
  QClipboard* c = System();
  if (!c) return false;
  if (format == kClipboardDib) {
    DibPixels px;
    if (!DecodeDib(bytes, px)) return false;
    QImage image(px.width, px.height, QImage::Format_RGB32);
    if (image.isNull()) return false;
    for (int y = 0; y < px.height; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      // Format_RGB32 expects the top byte to be 0xFF, so it is set here.
      for (int x = 0; x < px.width; ++x)
        row[x] = 0xFF000000u | px.rgb[static_cast<size_t>(y) * px.width + x];
    }
    c->setImage(image);
    return true;
  }
  // Text up to its zero byte; line breaks become the platform's own.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Without a zero byte find gives npos, and substr keeps the whole text.
  text = text.substr(0, text.find('\0'));
  QString s = StringFromAnsi(text);
  s.replace("\r\n", "\n");
  // Must follow the pair replacement: done first, "\r\n" would end up as two line breaks.
  s.replace('\r', '\n');
  c->setText(s);
  return true;
}

std::vector<uint8_t> QtClipboard::data(uint32_t format) {
  QClipboard* c = System();
  if (!c || format != kClipboardDib) return {};
  const QMimeData* mime = c->mimeData();
  if (!mime || !mime->hasImage()) return {};
  QImage image = c->image().convertToFormat(QImage::Format_RGB32);
  if (image.isNull() || ExportImageTooLarge({image.width(), image.height()})) return {};
  MemHandle dib =
      BitmapToDib({image.width(), image.height(), image.constBits(), image.bytesPerLine()});
  std::vector<uint8_t> bytes;
  // If the lock fails, the result stays empty and the block is still freed below.
  if (const uint8_t* p = MemLock(dib)) {
    bytes.assign(p, p + MemSize(dib));
    MemUnlock(dib);
  }
  MemFree(dib);
  return bytes;
}

void InstallQtClipboard() {
  static QtClipboard clipboard;
  setClipboard(&clipboard);
}

}  // namespace q
