// Packed device-independent bitmaps: an info header (40 bytes or a later,
// longer version) or a 12-byte core header, the colour table, then the
// pixel rows, all in one block. Pictures keep their image this way, the
// clipboard and the bitmap files carry it, and every reader below checks each
// size and offset against the block before it touches the bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/memory.h"

namespace q {

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;

// The largest image the program decodes or builds: 1 GiB of 32-bit pixels.
constexpr uint64_t kMaxDibImageBytes = uint64_t{1} << 30;

struct DibInfo {
  bool valid = false;
  bool core = false;  // 12-byte header, 3-byte colour entries
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // as stored: negative for rows stored top-down
  uint16_t bitCount = 0;
  uint32_t compression = kBiRgb;
  uint32_t colors = 0;            // entries of the colour table
  uint32_t colorTableSize = 0;    // bytes after the header: entries, plus the
                                  // three masks of a 40-byte bit-field header
  uint32_t stride = 0;            // bytes per uncompressed row
  uint32_t imageSize = 0;         // as stored, or computed when stored as 0
  uint32_t bitsOffset = 0;        // from the block start
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue for bit fields

  int32_t rows() const { return height < 0 ? -height : height; }
  bool topDown() const { return height < 0; }
  bool compressed() const { return compression == kBiRle8 || compression == kBiRle4; }
};

// Reads and checks the header; `valid` is false for anything damaged, cut
// short or of a kind the program cannot draw.
DibInfo ReadDibInfo(std::span<const uint8_t> dib);
DibInfo DibInfoOf(MemHandle dib);

// Decoded pixels, top row first, 0xRRGGBB per pixel.
struct DibPixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> rgb;
};
bool DecodeDib(std::span<const uint8_t> dib, DibPixels& out);

// A DIB read a row at a time, so that drawing a large picture needs no
// decoded copy of the whole image: uncompressed rows come straight from the
// block (which must outlive the reader); run-length images are expanded once.
class DibRows {
 public:
  explicit DibRows(std::span<const uint8_t> dib);
  // False for a damaged DIB, or when memory for the expansion ran short.
  bool ok() const { return ok_; }
  const DibInfo& info() const { return info_; }
  // Row y (0 = top) as 0xRRGGBB values, info().width of them.
  void read(int32_t y, uint32_t* out) const;

 private:
  std::span<const uint8_t> dib_;
  DibInfo info_;
  std::vector<uint32_t> palette_;
  DibPixels expanded_;  // run-length images only
  bool ok_ = false;
};

// The `source` part of the DIB (DIB pixels, top row 0) stretched to an image
// of outWidth x outHeight by whole rows and columns, as a stretch that drops
// or repeats pixels does. Only the output pixels in [x0, x1) x [y0, y1) are
// written, as 32-bit 0xFFRRGGBB, rows `stride` bytes apart starting at `out`
// (the pixel x0, y0). False when the reader or the sizes are unusable.
struct DibWindow {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
bool SampleDib(const DibRows& dib, int32_t srcLeft, int32_t srcTop, int32_t srcWidth,
               int32_t srcHeight, int32_t outWidth, int32_t outHeight, const DibWindow& window,
               uint8_t* out, ptrdiff_t stride);

// A view of 32-bit pixels (0x??RRGGBB in native order), rows `stride` bytes
// apart, top row first.
struct BitmapView {
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* bits = nullptr;
  ptrdiff_t stride = 0;
};

// Bytes a 24-bit DIB of that size takes, or 0 when it would pass the limit.
uint64_t Dib24Bytes(int32_t width, int32_t height);
// The bitmap as a 24-bit bottom-up uncompressed DIB in a new block; 0 when
// the view is empty or memory is short.
MemHandle BitmapToDib(const BitmapView& bitmap);
// An indexed image (1, 4 or 8 bits, index per pixel, top row first) as a
// bottom-up DIB of that bit count with its colour table.
MemHandle IndexedToDib(int32_t width, int32_t height, uint16_t bitCount,
                       std::span<const uint32_t> palette, std::span<const uint8_t> indexes);

// The image scaled down (area average, aspect kept) so that its longer side
// has at most `maxSide` pixels, as a new 24-bit DIB; 0 when the block cannot
// be decoded or memory is short. An image already small enough is copied.
MemHandle ShrinkDib(MemHandle dib, int32_t maxSide);

struct FileFailure;

// Results of WriteDibFile.
constexpr int kDibWritten = 0;
constexpr int kDibUnreadable = 3;  // the block is damaged or cannot be locked
constexpr int kDibWriteFailed = 4;
constexpr int kDibMissing = 20;
// Writes a bitmap file (14-byte file header, then the DIB) through a
// temporary file beside `path`. A DIB with the 12-byte core header writes
// nothing and returns kDibWritten.
int WriteDibFile(MemHandle dib, const std::string& path, FileFailure* why = nullptr);

}  // namespace q
