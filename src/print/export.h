// The chart leaving the program as a picture: an enhanced metafile, a bitmap
// file, or a bitmap on the clipboard; and the small clipboard operations the
// text controls share.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/chart_doc.h"
#include "foundation/memory.h"
#include "pictures/dib.h"
#include "render/draw_context.h"

namespace q {

// --- clipboard port -------------------------------------------------------

constexpr uint32_t kClipboardText = 1;
constexpr uint32_t kClipboardDib = 8;
constexpr uint32_t kClipboardOemText = 7;

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual bool open() { return true; }
  virtual void close() {}
  virtual bool empty() { return true; }
  // Puts one format's bytes on the clipboard (text with its zero byte, a DIB
  // as a packed DIB). False when the clipboard would not take them.
  virtual bool setData(uint32_t format, std::vector<uint8_t> bytes) {
    (void)format;
    (void)bytes;
    return false;
  }
  // One format's bytes on the clipboard (a DIB as a packed DIB); empty when
  // the clipboard does not offer it.
  virtual std::vector<uint8_t> data(uint32_t format) {
    (void)format;
    return {};
  }
};

Clipboard& clipboard();
void setClipboard(Clipboard* c);  // null restores the quiet default

bool OpenClipboard();
void CloseClipboard();
bool EmptyClipboard();
// The bytes SetClipboardText puts on the clipboard: OEM text gets a line
// feed after every bare carriage return; every format ends in a zero byte.
std::vector<uint8_t> ClipboardTextBytes(uint32_t format, std::string_view text);
// Nothing for empty text. True when the clipboard took the text.
bool SetClipboardText(uint32_t format, std::string_view text);

// --- the surfaces exports draw on (implemented by the platform) -----------

// A white image of one pixel per point.
class BitmapSurface {
 public:
  virtual ~BitmapSurface() = default;
  virtual DrawContext& context() = 0;
  // The pixels once drawing is done (ends the drawing).
  virtual BitmapView pixels() = 0;
};

class MetafileSurface {
 public:
  virtual ~MetafileSurface() = default;
  virtual DrawContext& context() = 0;
  // Completes the metafile; false when it could not be written.
  virtual bool finish() = 0;
};

class ExportDevices {
 public:
  virtual ~ExportDevices() = default;
  // Null when the image cannot be made (memory).
  virtual std::unique_ptr<BitmapSurface> createBitmap(Size size) {
    (void)size;
    return nullptr;
  }
  // A metafile written to `file` (seekable, left open), `frame` points large,
  // with text measured on `measure`. Null when it cannot be started.
  virtual std::unique_ptr<MetafileSurface> createMetafile(std::FILE* file, Size frame,
                                                          DrawContext& measure) {
    (void)file;
    (void)frame;
    (void)measure;
    return nullptr;
  }
};

ExportDevices& exportDevices();
void setExportDevices(ExportDevices* d);

// --- exports of a document -------------------------------------------------

// Bitmaps whose 32-bit image would pass this are refused before anything is
// allocated.
constexpr uint64_t kMaxExportImageBytes = uint64_t{1} << 30;
bool ExportImageTooLarge(Size size);

// Whether a file name asks for a metafile: extension "emf" in any case.
bool IsMetafileName(std::string_view path);

constexpr int kExportDone = 0;
constexpr int kExportFailed = 1;

// The chart as a metafile at `path`: one unit per point, from the chart's
// origin to its extent plus 5, without frame or page grid. Written beside
// the target and renamed over it when complete; on failure the old file
// stays and "Error creating metafile" is shown.
int ExportMetafile(ChartDocRef doc, const std::string& path);
// The chart's whole page area as a bitmap file, one pixel per point, through
// a temporary file. Message 19 when it is too large or cannot be made.
int ExportBitmap(ChartDocRef doc, const std::string& path);
// By the file name: metafile for "emf", bitmap for any other.
int ExportGraphicFile(ChartDocRef doc, const std::string& path);

// The bitmap pass into a new image and its 24-bit DIB; 0 when the image is
// too large or memory is short (no message).
MemHandle RenderChartDib(ChartDocRef doc);
// The chart as a DIB on the clipboard; message 9 when that fails.
int CopyChartToClipboard(ChartDocRef doc);

}  // namespace q
