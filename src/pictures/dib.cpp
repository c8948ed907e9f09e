/*
 * Reads, decodes, samples, shrinks, builds and writes packed bitmaps. ReadDibInfo is the gate: it
 * checks the header, tables and sizes against the block and sets valid last, and the other readers
 * use its offsets without checking them again. PaletteOf and RowFormat then turn stored rows into
 * 0xRRGGBB, either for a whole image in DecodeDib or a row at a time through DibRows, which
 * SampleDib draws from. BitmapToDib and IndexedToDib go the other way and return a new block that
 * the caller owns. ShrinkDib decodes, averages and passes its result to BitmapToDib.
 */
#include "pictures/dib.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/bytes.h"
#include "foundation/files.h"
#include "pictures/image_loader.h"

namespace q {
namespace {

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, 16 bytes. The 64-bit width keeps the product from overflowing.
uint64_t StrideOf(int64_t width, int bitCount) {
  return static_cast<uint64_t>((width * bitCount + 31) / 32) * 4;
}

// Pixels a run-length image may have beyond 255 for each byte of its data,
// so that small images with skipped parts still decode.
constexpr uint64_t kRunLengthSlack = 65536;

// Position and width of a colour mask, to scale its value to 8 bits.
struct MaskShift {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

// Counts the zero bits below the mask and then the lowest run of ones: 0x07E0 gives shift 5 and
// bits 6. A zero mask has to return first, since the loop that looks for a set bit would never
// end.
MaskShift MaskShiftOf(uint32_t mask) {
  MaskShift m{mask, 0, 0};
  if (!mask) return m;
  while (!(mask & 1)) {
    mask >>= 1;
    ++m.shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++m.bits;
  }
  return m;
}

uint32_t Channel(uint32_t value, const MaskShift& m) {
  if (!m.bits) return 0;
  // Only the lowest run of a mask's bits is the channel: a mask with gaps
  // would otherwise give values past full scale.
  uint32_t run = m.bits >= 32 ? 0xFFFFFFFFu : (1u << m.bits) - 1;
  uint32_t v = ((value & m.mask) >> m.shift) & run;
  // Wider channels keep their top 8 bits. Narrower ones are scaled with rounding below: for 5
  // bits, 31 becomes 255 and 16 becomes (4080 + 15) / 31 = 132.
  if (m.bits >= 8) return v >> (m.bits - 8);
  // Spread the few bits over 0..255 so that full scale stays full scale.
  uint32_t maxV = (1u << m.bits) - 1;
  return (v * 255 + maxV / 2) / maxV;
}

// The colour table as 0xRRGGBB values (checked against the block by
// ReadDibInfo).
std::vector<uint32_t> PaletteOf(const DibInfo& d, const uint8_t* p) {
  std::vector<uint32_t> palette(d.colors, 0);
  const uint32_t entry = d.core ? 3 : 4;
  // With a 40-byte header the three bit-field masks, 12 bytes, stand between the header and the
  // colour table; longer headers hold the masks inside themselves.
  const uint32_t tableStart =
      d.headerSize + (d.compression == kBiBitfields && d.headerSize == kInfoHeaderSize ? 12 : 0);
  for (uint32_t i = 0; i < d.colors; ++i) {
    const uint8_t* e = p + tableStart + i * entry;
    palette[i] = (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
  }
  return palette;
}

// One uncompressed row of any bit count to 0xRRGGBB values.
class RowFormat {
 public:
  // Keeps references to both arguments, so they must outlive the object. The masks are measured
  // once here rather than for every pixel.
  RowFormat(const DibInfo& d, const std::vector<uint32_t>& palette)
      : d_(d),
        palette_(palette),
        ms_{MaskShiftOf(d.masks[0]), MaskShiftOf(d.masks[1]), MaskShiftOf(d.masks[2])} {}

  void decode(const uint8_t* src, uint32_t* dst) const {
    const int32_t w = d_.width;
    for (int32_t x = 0; x < w; ++x) {
      switch (d_.bitCount) {
        // The leftmost pixel sits in the highest bits: x = 10 reads byte 1, shifted right by 5.
        // For 4 bits an even x takes the high half of the byte.
        case 1: dst[x] = colorOf((src[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: dst[x] = colorOf((x & 1) ? src[x >> 1] & 15 : src[x >> 1] >> 4); break;
        case 8: dst[x] = colorOf(src[x]); break;
        case 24:
          dst[x] = (uint32_t{src[3 * x + 2]} << 16) | (uint32_t{src[3 * x + 1]} << 8) | src[3 * x];
          break;
        case 16:
        case 32: {
          uint32_t v = d_.bitCount == 16 ? rdU16(src, 2 * x) : rdU32(src, 4 * x);
          dst[x] = (Channel(v, ms_[0]) << 16) | (Channel(v, ms_[1]) << 8) | Channel(v, ms_[2]);
          break;
        }
      }
    }
  }

 private:
  // Pixel data may hold indexes past the end of a short colour table; they give black instead of a
  // read outside the vector.
  uint32_t colorOf(uint32_t index) const { return index < palette_.size() ? palette_[index] : 0; }
  const DibInfo& d_;
  const std::vector<uint32_t>& palette_;
  MaskShift ms_[3];
};

}  // namespace

// Every early return leaves valid false, though fields read up to then stay filled in, so callers
// must test valid before using anything else. The block's length is checked before each group of
// reads.
DibInfo ReadDibInfo(std::span<const uint8_t> dib) {
  DibInfo d;
  const uint8_t* p = dib.data();
  const uint64_t size = dib.size();
  if (!p || size < 4) return d;
  d.headerSize = rdU32(p, 0);
  if (d.headerSize == kCoreHeaderSize) {
    if (size < kCoreHeaderSize) return d;
    d.core = true;
    d.width = rdU16(p, 4);
    d.height = rdU16(p, 6);
    if (rdU16(p, 8) != 1) return d;
    d.bitCount = rdU16(p, 10);
    if (d.bitCount != 1 && d.bitCount != 4 && d.bitCount != 8 && d.bitCount != 24) return d;
  } else if (d.headerSize >= kInfoHeaderSize && d.headerSize <= 4096) {
    if (size < d.headerSize) return d;
    d.width = rdI32(p, 4);
    d.height = rdI32(p, 8);
    if (rdU16(p, 12) != 1) return d;
    d.bitCount = rdU16(p, 14);
    d.compression = rdU32(p, 16);
    d.imageSize = rdU32(p, 20);
    d.colors = rdU32(p, 32);
    switch (d.bitCount) {
      case 1:
      case 4:
      case 8:
      case 16:
      case 24:
      case 32: break;
      default: return d;
    }
    if (d.compression == kBiRle8 && d.bitCount != 8) return d;
    if (d.compression == kBiRle4 && d.bitCount != 4) return d;
    if (d.compression == kBiBitfields && d.bitCount != 16 && d.bitCount != 32) return d;
    if (d.compression > kBiBitfields) return d;
    // Run-length rows are always stored bottom-up.
    if (d.compressed() && d.height < 0) return d;
  } else {
    return d;
  }
  // rows() negates a negative height, which would overflow for INT32_MIN.
  if (d.width <= 0 || d.height == 0 || d.height == INT32_MIN) return d;

  // A stored count of 0 means the full table for the bit count: 2, 16 or 256 entries, and none
  // above 8 bits.
  if (d.colors == 0) {
    d.colors = d.bitCount == 1 ? 2 : d.bitCount == 4 ? 16 : d.bitCount == 8 ? 256 : 0;
  }
  if (d.colors > 65536) return d;
  uint64_t table = static_cast<uint64_t>(d.colors) * (d.core ? 3 : 4);
  if (d.compression == kBiBitfields) {
    if (d.headerSize == kInfoHeaderSize) {
      if (size < kInfoHeaderSize + 12) return d;
      for (int i = 0; i < 3; ++i) d.masks[i] = rdU32(p, kInfoHeaderSize + 4 * i);
      table += 12;
    } else if (d.headerSize >= 52) {
      for (int i = 0; i < 3; ++i) d.masks[i] = rdU32(p, 40 + 4 * i);
    } else {
      return d;
    }
  } else if (d.bitCount == 16) {
    d.masks[0] = 0x7C00;
    d.masks[1] = 0x03E0;
    d.masks[2] = 0x001F;
  } else if (d.bitCount == 32) {
    d.masks[0] = 0xFF0000;
    d.masks[1] = 0x00FF00;
    d.masks[2] = 0x0000FF;
  }

  uint64_t stride = StrideOf(d.width, d.bitCount);
  uint64_t computed = stride * static_cast<uint64_t>(d.rows());
  // Besides bounding the work, this limit keeps computed within 32 bits for the casts below,
  // because a padded row never takes more than 4 bytes per pixel.
  if (static_cast<uint64_t>(d.width) * static_cast<uint64_t>(d.rows()) * 4 > kMaxDibImageBytes)
    return d;
  uint64_t bitsOffset = d.headerSize + table;
  if (d.compressed()) {
    // The length of run-length data cannot be worked out from the dimensions, so the header must
    // state it, and it must fit in the block.
    if (d.imageSize == 0) return d;
    if (bitsOffset + d.imageSize > size) return d;
  } else {
    if (bitsOffset + computed > size) return d;
    if (d.imageSize == 0 || d.imageSize < computed) d.imageSize = static_cast<uint32_t>(computed);
  }
  d.colorTableSize = static_cast<uint32_t>(table);
  d.bitsOffset = static_cast<uint32_t>(bitsOffset);
  d.stride = static_cast<uint32_t>(stride);
  d.valid = true;
  return d;
}

DibInfo DibInfoOf(MemHandle dib) {
  const uint8_t* p = MemLock(dib);
  if (!p) return {};
  DibInfo d = ReadDibInfo({p, MemSize(dib)});
  MemUnlock(dib);
  return d;
}

bool DecodeDib(std::span<const uint8_t> dib, DibPixels& out) {
  DibInfo d = ReadDibInfo(dib);
  if (!d.valid) return false;
  // The pixels are allocated whole, so the image must keep to the limit of
  // pictures; a run-length image also to what its data can place (at most
  // 255 pixels for every byte), not to what its header claims.
  const uint64_t pixels = static_cast<uint64_t>(d.width) * static_cast<uint64_t>(d.rows());
  if (pixels > kMaxImagePixels) return false;
  if (d.compressed() && pixels > uint64_t{255} * d.imageSize + kRunLengthSlack) return false;
  const uint8_t* p = dib.data();
  const int32_t w = d.width, h = d.rows();
  const std::vector<uint32_t> palette = PaletteOf(d, p);
  auto colorOf = [&](uint32_t index) -> uint32_t {
    return index < palette.size() ? palette[index] : 0;
  };
  out.width = w;
  out.height = h;
  // Run-length data may skip pixels, and those keep this fill, colour 0 of the table. Uncompressed
  // rows overwrite it entirely.
  out.rgb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), d.colors ? colorOf(0) : 0xFFFFFF);
  const uint8_t* bits = p + d.bitsOffset;

  if (d.compressed()) {
    // Run-length data: rows from the bottom; a run may not leave the image.
    const uint8_t* end = bits + d.imageSize;
    int32_t x = 0, y = 0;
    // x advances even when the pixel falls outside, so the excess of a run past the right edge is
    // dropped and does not wrap into the next row. y counts from the bottom, hence h - 1 - y.
    auto put = [&](uint32_t index) {
      if (x < w && y < h) out.rgb[static_cast<size_t>(h - 1 - y) * w + x] = colorOf(index);
      ++x;
    };
    const bool four = d.compression == kBiRle4;
    while (bits + 1 < end && y < h) {
      uint8_t count = bits[0], value = bits[1];
      bits += 2;
      // A non-zero count repeats value; with 4 bits its two halves alternate, so the bytes 5 and
      // 0x12 give 1, 2, 1, 2, 1. A zero count makes value a code: 0 ends the row, 1 ends the
      // image, 2 moves the position, and 3 or more announces that many literal pixels.
      if (count) {
        for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
        continue;
      }
      if (value == 0) {
        x = 0;
        ++y;
      } else if (value == 1) {
        break;
      } else if (value == 2) {
        if (bits + 1 >= end) break;
        x += bits[0];
        y += bits[1];
        bits += 2;
      } else {
        // Literal pixels are padded to an even number of bytes: 5 pixels of 4 bits take 3 bytes,
        // and the position moves on by 4.
        size_t bytes = four ? (value + 1) / 2 : value;
        if (static_cast<size_t>(end - bits) < bytes) break;
        for (int i = 0; i < value; ++i)
          put(four ? ((i & 1) ? bits[i / 2] & 15 : bits[i / 2] >> 4) : bits[i]);
        bits += (bytes + 1) & ~size_t{1};
      }
    }
    // Data that stops early still counts as decoded; the pixels it did not reach keep the fill
    // colour.
    return true;
  }

  const RowFormat format(d, palette);
  for (int32_t row = 0; row < h; ++row) {
    int32_t y = d.topDown() ? row : h - 1 - row;
    format.decode(bits + static_cast<size_t>(row) * d.stride,
                  out.rgb.data() + static_cast<size_t>(y) * w);
  }
  return true;
}

// Run-length rows cannot be found without decoding those stored before them, so such an image is
// expanded here through DecodeDib and bound by its pixel limits. For other images only the palette
// is built, and read decodes each row from the block. Running out of memory leaves ok() false
// instead of throwing.
DibRows::DibRows(std::span<const uint8_t> dib) : dib_(dib), info_(ReadDibInfo(dib)) {
  if (!info_.valid) return;
  try {
    if (info_.compressed()) {
      ok_ = DecodeDib(dib, expanded_);
    } else {
      palette_ = PaletteOf(info_, dib.data());
      ok_ = true;
    }
  } catch (const std::bad_alloc&) {
    expanded_ = {};
    ok_ = false;
  }
}

// Leaves out untouched when the reader is not ok or y is outside the image.
void DibRows::read(int32_t y, uint32_t* out) const {
  if (!ok_ || y < 0 || y >= info_.rows()) return;
  const size_t w = static_cast<size_t>(info_.width);
  if (info_.compressed()) {
    std::copy_n(expanded_.rgb.data() + static_cast<size_t>(y) * w, w, out);
    return;
  }
  const int32_t stored = info_.topDown() ? y : info_.rows() - 1 - y;
  RowFormat(info_, palette_)
      .decode(dib_.data() + info_.bitsOffset + static_cast<size_t>(stored) * info_.stride, out);
}

// Source columns are worked out once for the window, then each output row picks its pixels from
// one decoded source row. Failure is reported before the first write to out.
bool SampleDib(const DibRows& dib, int32_t srcLeft, int32_t srcTop, int32_t srcWidth,
               int32_t srcHeight, int32_t outWidth, int32_t outHeight, const DibWindow& window,
               uint8_t* out, ptrdiff_t stride) {
  const DibInfo& d = dib.info();
  if (!dib.ok() || srcWidth <= 0 || srcHeight <= 0 || outWidth <= 0 || outHeight <= 0) return false;
  if (srcLeft < 0 || srcTop < 0 || int64_t{srcLeft} + srcWidth > d.width ||
      int64_t{srcTop} + srcHeight > d.rows())
    return false;
  if (window.x0 < 0 || window.y0 < 0 || window.x1 > outWidth || window.y1 > outHeight ||
      window.x0 >= window.x1 || window.y0 >= window.y1)
    return false;
  // Output pixel i shows the source pixel under its centre.
  auto sourceOf = [](int32_t i, int32_t src, int32_t outSize) {
    // Shrinking 4 pixels to 2 picks 4 / 4 = 1 and 12 / 4 = 3; stretching 2 to 4 gives 0, 0, 1, 1.
    // Since 2 * i + 1 is less than 2 * outSize, the result stays below src.
    return static_cast<int32_t>((int64_t{2} * i + 1) * src / (int64_t{2} * outSize));
  };
  std::vector<int32_t> columns;
  std::vector<uint32_t> row;
  try {
    columns.resize(static_cast<size_t>(window.x1 - window.x0));
    row.resize(static_cast<size_t>(d.width));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t x = window.x0; x < window.x1; ++x)
    columns[static_cast<size_t>(x - window.x0)] = srcLeft + sourceOf(x, srcWidth, outWidth);
  int32_t loaded = -1;
  for (int32_t y = window.y0; y < window.y1; ++y) {
    const int32_t sy = srcTop + sourceOf(y, srcHeight, outHeight);
    // When the image is enlarged, neighbouring output rows share a source row, which is then
    // decoded only once.
    if (sy != loaded) {
      dib.read(sy, row.data());
      loaded = sy;
    }
    auto* dst = reinterpret_cast<uint32_t*>(out + stride * (y - window.y0));
    for (size_t i = 0; i < columns.size(); ++i)
      dst[i] = 0xFF000000u | row[static_cast<size_t>(columns[i])];
  }
  return true;
}

uint64_t Dib24Bytes(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  uint64_t bytes = kInfoHeaderSize + StrideOf(width, 24) * static_cast<uint64_t>(height);
  return bytes > kMaxDibImageBytes ? 0 : bytes;
}

namespace {

void WriteInfoHeader(uint8_t* p, int32_t width, int32_t height, uint16_t bitCount,
                     uint32_t imageSize, uint32_t colors) {
  wrU32(p, 0, kInfoHeaderSize);
  wrI32(p, 4, width);
  wrI32(p, 8, height);
  wrU16(p, 12, 1);
  wrU16(p, 14, bitCount);
  wrU32(p, 16, kBiRgb);
  wrU32(p, 20, imageSize);
  wrU32(p, 32, colors);
}

}  // namespace

MemHandle BitmapToDib(const BitmapView& bm) {
  uint64_t bytes = Dib24Bytes(bm.width, bm.height);
  if (!bytes || !bm.bits) return 0;
  MemHandle h = MemAlloc(static_cast<uint32_t>(bytes));
  uint8_t* p = MemLock(h);
  if (!p) {
    MemFree(h);
    return 0;
  }
  const uint32_t stride = static_cast<uint32_t>(StrideOf(bm.width, 24));
  WriteInfoHeader(p, bm.width, bm.height, 24, stride * static_cast<uint32_t>(bm.height), 0);
  for (int32_t y = 0; y < bm.height; ++y) {
    const uint8_t* row = bm.bits + bm.stride * y;
    uint8_t* dst = p + kInfoHeaderSize + static_cast<size_t>(bm.height - 1 - y) * stride;
    for (int32_t x = 0; x < bm.width; ++x) {
      uint32_t v;
      // The view promises no alignment, so the pixel is copied out; its top byte is dropped and
      // the rest is stored blue first.
      std::memcpy(&v, row + 4 * static_cast<size_t>(x), 4);
      dst[3 * x] = static_cast<uint8_t>(v);
      dst[3 * x + 1] = static_cast<uint8_t>(v >> 8);
      dst[3 * x + 2] = static_cast<uint8_t>(v >> 16);
    }
  }
  MemUnlock(h);
  return h;
}

// The source block stays with the caller and is unlocked as soon as its pixels are decoded. 400 x
// 300 with maxSide 100 gives scale 0.25 and 100 x 75; a side that would round to 0 becomes 1.
MemHandle ShrinkDib(MemHandle dib, int32_t maxSide) {
  DibPixels src;
  {
    uint8_t* p = MemLock(dib);
    const bool decoded = p && DecodeDib({p, MemSize(dib)}, src);
    MemUnlock(dib);
    if (!decoded || maxSide < 1) return 0;
  }
  const int32_t longer = std::max(src.width, src.height);
  const double scale = longer > maxSide ? static_cast<double>(maxSide) / longer : 1.0;
  const int32_t w = std::max(1, static_cast<int32_t>(src.width * scale + 0.5));
  const int32_t h = std::max(1, static_cast<int32_t>(src.height * scale + 0.5));
  std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
  // Each target pixel averages the source pixels whose centres fall in it.
  for (int32_t y = 0; y < h; ++y) {
    const int32_t y0 = static_cast<int32_t>(static_cast<int64_t>(y) * src.height / h);
    // Spans meet without gaps: 5 rows into 2 gives rows 0 to 1 and 2 to 4. Taking at least one row
    // and one column keeps n above 0 for the division.
    const int32_t y1 =
        std::max(y0 + 1, static_cast<int32_t>(static_cast<int64_t>(y + 1) * src.height / h));
    for (int32_t x = 0; x < w; ++x) {
      const int32_t x0 = static_cast<int32_t>(static_cast<int64_t>(x) * src.width / w);
      const int32_t x1 =
          std::max(x0 + 1, static_cast<int32_t>(static_cast<int64_t>(x + 1) * src.width / w));
      uint64_t r = 0, g = 0, b = 0, n = 0;
      for (int32_t sy = y0; sy < y1; ++sy)
        for (int32_t sx = x0; sx < x1; ++sx) {
          uint32_t v = src.rgb[static_cast<size_t>(sy) * static_cast<size_t>(src.width) +
                               static_cast<size_t>(sx)];
          r += (v >> 16) & 0xFF;
          g += (v >> 8) & 0xFF;
          b += v & 0xFF;
          ++n;
        }
      out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          static_cast<uint32_t>((r / n) << 16 | (g / n) << 8 | (b / n));
    }
  }
  return BitmapToDib(
      {w, h, reinterpret_cast<const uint8_t*>(out.data()), static_cast<ptrdiff_t>(w) * 4});
}

MemHandle IndexedToDib(int32_t width, int32_t height, uint16_t bitCount,
                       std::span<const uint32_t> palette, std::span<const uint8_t> indexes) {
  if (width <= 0 || height <= 0 || (bitCount != 1 && bitCount != 4 && bitCount != 8)) return 0;
  const uint64_t stride = StrideOf(width, bitCount);
  const uint64_t image = stride * static_cast<uint64_t>(height);
  const uint32_t colors = std::min<uint32_t>(static_cast<uint32_t>(palette.size()), 1u << bitCount);
  if (indexes.size() < static_cast<uint64_t>(width) * static_cast<uint64_t>(height)) return 0;
  if (static_cast<uint64_t>(width) * height * 4 > kMaxDibImageBytes) return 0;
  const uint64_t bytes = kInfoHeaderSize + uint64_t{colors} * 4 + image;
  MemHandle h = MemAlloc(static_cast<uint32_t>(bytes));
  uint8_t* p = MemLock(h);
  if (!p) {
    MemFree(h);
    return 0;
  }
  WriteInfoHeader(p, width, height, bitCount, static_cast<uint32_t>(image), colors);
  for (uint32_t i = 0; i < colors; ++i) {
    uint8_t* e = p + kInfoHeaderSize + 4 * i;
    e[0] = static_cast<uint8_t>(palette[i]);
    e[1] = static_cast<uint8_t>(palette[i] >> 8);
    e[2] = static_cast<uint8_t>(palette[i] >> 16);
  }
  uint8_t* bits = p + kInfoHeaderSize + 4 * colors;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* dst = bits + static_cast<size_t>(height - 1 - y) * stride;
    const uint8_t* src = indexes.data() + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t v = src[x];
      if (bitCount == 8) {
        dst[x] = v;
      } else if (bitCount == 4) {
        // Several pixels share a byte here, so each is ORed into place, which needs the block's
        // bytes to be zero beforehand.
        dst[x >> 1] |= static_cast<uint8_t>((v & 15) << ((x & 1) ? 0 : 4));
      } else {
        dst[x >> 3] |= static_cast<uint8_t>((v & 1) << (7 - (x & 7)));
      }
    }
  }
  MemUnlock(h);
  return h;
}

int WriteDibFile(MemHandle dib, const std::string& path, FileFailure* why) {
  if (!dib) return kDibMissing;
  const uint8_t* p = MemLock(dib);
  if (!p) return kDibUnreadable;
  // Unlocks the block on every return below, including the failed writes.
  struct Unlock {
    MemHandle h;
    ~Unlock() { MemUnlock(h); }
  } unlock{dib};
  DibInfo d = ReadDibInfo({p, MemSize(dib)});
  if (!d.valid) return kDibUnreadable;
  // A core-header DIB is not written; the call still counts as done.
  if (d.core) return kDibWritten;
  // The stored image size may be stale or 0; the file states the real one.
  const uint32_t image = d.compressed() ? d.imageSize : d.stride * static_cast<uint32_t>(d.rows());
  const uint32_t dibBytes = d.bitsOffset + image;
  uint8_t fileHeader[14] = {'B', 'M'};
  wrU32(fileHeader, 2, 14 + dibBytes);
  wrU32(fileHeader, 10, 14 + d.bitsOffset);
  // The header is copied so that its image size can be corrected without changing the block.
  // Offset 20 lies inside it, because 12-byte headers returned above.
  std::vector<uint8_t> header(p, p + d.headerSize);
  wrU32(header.data(), 20, image);

  AtomicFile file(path);
  auto failed = [&] {
    if (why) *why = file.failure();
    return kDibWriteFailed;
  };
  if (!file.open() || !file.write(fileHeader, sizeof fileHeader) ||
      !file.write(header.data(), header.size()))
    return failed();
  // The rest goes out in pieces straight from the block: no second copy of a
  // large image.
  for (uint32_t at = d.headerSize; at < dibBytes; at += 32767) {
    if (!file.write(p + at, std::min<uint32_t>(32767, dibBytes - at))) return failed();
  }
  return file.commit() ? kDibWritten : failed();
}

}  // namespace q
