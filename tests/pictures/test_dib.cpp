#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/files.h"
#include "pictures/dib.h"
#include "support/test_ports.h"

namespace q {
namespace {

// A packed DIB with a 40-byte header, built field by field.
std::vector<uint8_t> Dib(int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                         std::vector<uint8_t> tail, uint32_t colors = 0, uint32_t imageSize = 0) {
  std::vector<uint8_t> d(40);
  wrU32(d.data(), 0, 40);
  wrI32(d.data(), 4, w);
  wrI32(d.data(), 8, h);
  wrU16(d.data(), 12, 1);
  wrU16(d.data(), 14, bits);
  wrU32(d.data(), 16, compression);
  wrU32(d.data(), 20, imageSize);
  wrU32(d.data(), 32, colors);
  d.insert(d.end(), tail.begin(), tail.end());
  return d;
}

std::vector<uint8_t> Rgbq(std::initializer_list<uint32_t> colors) {
  std::vector<uint8_t> v;
  for (uint32_t c : colors) {
    v.push_back(static_cast<uint8_t>(c));
    v.push_back(static_cast<uint8_t>(c >> 8));
    v.push_back(static_cast<uint8_t>(c >> 16));
    v.push_back(0);
  }
  return v;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(DibInfo, DerivedValues) {
  // 3 x 2 at 8 bits: 256 colours by default, rows padded to 4 bytes.
  auto d8 = Dib(3, 2, 8, kBiRgb, std::vector<uint8_t>(256 * 4 + 8));
  DibInfo i = ReadDibInfo(d8);
  ASSERT_TRUE(i.valid);
  EXPECT_EQ(i.colors, 256u);
  EXPECT_EQ(i.colorTableSize, 1024u);
  EXPECT_EQ(i.stride, 4u);
  EXPECT_EQ(i.imageSize, 8u);  // stored as 0, computed
  EXPECT_EQ(i.bitsOffset, 40u + 1024u);

  // biClrUsed wins over the bit count.
  auto d4 = Dib(1, 1, 4, kBiRgb, Cat(Rgbq({0, 0xFFFFFF}), {0, 0, 0, 0}), 2);
  EXPECT_EQ(ReadDibInfo(d4).colors, 2u);

  // A core header: 3-byte entries.
  std::vector<uint8_t> core(12 + 6 + 4);
  wrU32(core.data(), 0, 12);
  wrU16(core.data(), 4, 1);
  wrU16(core.data(), 6, 1);
  wrU16(core.data(), 8, 1);
  wrU16(core.data(), 10, 1);
  DibInfo c = ReadDibInfo(core);
  ASSERT_TRUE(c.valid);
  EXPECT_TRUE(c.core);
  EXPECT_EQ(c.colorTableSize, 6u);
}

TEST(DibInfo, RejectsDamagedBlocks) {
  struct Case {
    const char* what;
    std::vector<uint8_t> dib;
  } cases[] = {
      {"too short for a header", {40, 0, 0}},
      {"header size beyond the block", {200, 0, 0, 0, 1}},
      {"bits cut short", Dib(4, 4, 24, kBiRgb, std::vector<uint8_t>(47))},
      {"colour table cut short", Dib(1, 1, 8, kBiRgb, std::vector<uint8_t>(100))},
      {"zero width", Dib(0, 1, 24, kBiRgb, std::vector<uint8_t>(4))},
      {"odd bit count", Dib(1, 1, 7, kBiRgb, std::vector<uint8_t>(4))},
      {"RLE8 with 4 bits", Dib(1, 1, 4, kBiRle8, std::vector<uint8_t>(80), 0, 4)},
      {"RLE stored top-down", Dib(1, -1, 8, kBiRle8, std::vector<uint8_t>(1100), 0, 4)},
      {"RLE without its size", Dib(1, 1, 8, kBiRle8, std::vector<uint8_t>(1100))},
      {"unknown compression", Dib(1, 1, 24, 9, std::vector<uint8_t>(4))},
      {"huge dimensions", Dib(100000, 100000, 24, kBiRgb, std::vector<uint8_t>(4))},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadDibInfo(c.dib).valid) << c.what;
}

TEST(DecodeDib, ReadsEveryStoredForm) {
  const uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
  struct Case {
    const char* what;
    std::vector<uint8_t> dib;
    std::vector<uint32_t> want;  // 2 x 2, top row first
  } cases[] = {
      // Bottom-up 24-bit: the first stored row is the bottom one.
      {"24-bit bottom-up",
       Dib(2, 2, 24, kBiRgb, {0, 0, 255, 0, 255, 0, 0, 0, /**/ 255, 0, 0, 255, 255, 255, 0, 0}),
       {blue, white, red, green}},
      {"24-bit top-down",
       Dib(2, -2, 24, kBiRgb, {0, 0, 255, 0, 255, 0, 0, 0, /**/ 255, 0, 0, 255, 255, 255, 0, 0}),
       {red, green, blue, white}},
      {"32-bit",
       Dib(2, 2, 32, kBiRgb, Cat(Rgbq({blue, white}), Rgbq({red, green}))),
       {red, green, blue, white}},
      // 5-6-5 bit fields with the masks after a 40-byte header.
      {"16-bit bit fields",
       Dib(2, 2, 16, kBiBitfields,
           Cat({0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0},
               {0x1F, 0x00, 0xFF, 0xFF, /**/ 0x00, 0xF8, 0xE0, 0x07})),
       {red, green, blue, white}},
      {"1-bit",
       Dib(2, 2, 1, kBiRgb, Cat(Rgbq({red, white}), {0x40, 0, 0, 0, 0x80, 0, 0, 0})),
       {white, red, red, white}},
      // RLE8: a run of two colour 1, end of line, three literal pixels (the
      // third falls outside the row) and their pad byte, end.
      {"RLE8",
       Dib(2, 2, 8, kBiRle8, Cat(Rgbq({red, blue}), {2, 1, 0, 0, 0, 3, 0, 1, 1, 0, 0, 1}), 2, 12),
       {red, blue, blue, blue}},
      // RLE4: run of 2 nibbles 1,0 then end of line; a delta leaves row 1's
      // first pixel at colour 0 and sets the next by a run.
      {"RLE4",
       Dib(2, 2, 4, kBiRle4, Cat(Rgbq({red, blue}), {2, 0x10, 0, 0, 0, 2, 1, 0, 1, 0x11, 0, 1}), 2,
           12),
       {red, blue, blue, red}},
  };
  for (const Case& c : cases) {
    DibPixels px;
    ASSERT_TRUE(DecodeDib(c.dib, px)) << c.what;
    EXPECT_EQ(px.width, 2) << c.what;
    EXPECT_EQ(px.rgb, c.want) << c.what;
  }
}

TEST(DecodeDib, MasksWithGapsStayWithinFullScale) {
  // Masks of two runs each: only the lowest run counts, so an all-ones pixel
  // is full scale in every channel, never past it.
  std::vector<uint8_t> masks(12);
  wrU32(masks.data(), 0, 0xF0F00000);
  wrU32(masks.data(), 4, 0x000F0F00);
  wrU32(masks.data(), 8, 0x000000A5);
  DibPixels px;
  ASSERT_TRUE(DecodeDib(Dib(1, 1, 32, kBiBitfields, Cat(masks, {0xFF, 0xFF, 0xFF, 0xFF})), px));
  ASSERT_EQ(px.rgb.size(), 1u);
  EXPECT_EQ(px.rgb[0], 0xFFFFFFu);
}

TEST(DecodeDib, RunLengthImagesLargerThanTheirDataCanFillAreRefused) {
  // 281 bytes that claim 16 million by 2 pixels: refused before the pixels
  // are allocated.
  std::vector<uint8_t> data(281 - 40 - 64, 0);
  data[data.size() - 1] = 1;  // end of picture
  std::vector<uint8_t> hostile = Dib(16'000'000, 2, 4, kBiRle4, Cat(std::vector<uint8_t>(64), data),
                                     16, static_cast<uint32_t>(data.size()));
  ASSERT_EQ(hostile.size(), 281u);
  EXPECT_TRUE(ReadDibInfo(hostile).valid);
  DibPixels px;
  EXPECT_FALSE(DecodeDib(hostile, px));
  EXPECT_TRUE(px.rgb.empty());
  // The same data over an image it can fill still decodes.
  EXPECT_TRUE(DecodeDib(Dib(200, 200, 4, kBiRle4, Cat(std::vector<uint8_t>(64), data), 16,
                            static_cast<uint32_t>(data.size())),
                        px));
}

TEST(BitmapToDib, MakesA24BitBottomUpDib) {
  const uint32_t pixels[2 * 3] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x123456, 0};
  MemHandle dib = BitmapToDib({3, 2, reinterpret_cast<const uint8_t*>(pixels), 12});
  ASSERT_NE(dib, 0u);
  uint8_t* p = MemLock(dib);
  EXPECT_EQ(rdU32(p, 0), 40u);
  EXPECT_EQ(rdI32(p, 8), 2);  // positive: bottom-up
  EXPECT_EQ(rdU16(p, 14), 24);
  EXPECT_EQ(rdU32(p, 20), 2u * 12u);
  EXPECT_EQ(MemSize(dib), 40u + 24u);
  DibPixels px;
  ASSERT_TRUE(DecodeDib({p, MemSize(dib)}, px));
  EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 6), px.rgb);
  MemUnlock(dib);
  MemFree(dib);

  EXPECT_EQ(BitmapToDib({0, 5, reinterpret_cast<const uint8_t*>(pixels), 0}), 0u);
  EXPECT_EQ(Dib24Bytes(40000, 40000), 0u) << "passes 1 GiB";
}

MemHandle Block(const std::vector<uint8_t>& bytes) {
  MemHandle h = MemAlloc(static_cast<uint32_t>(bytes.size()));
  std::memcpy(MemLock(h), bytes.data(), bytes.size());
  MemUnlock(h);
  return h;
}

TEST(WriteDibFile, WritesTheFileHeaderAndRecomputedImageSize) {
  test::TempDir dir;
  // A 3 x 1 24-bit DIB whose header claims a wrong image size and that carries
  // junk after its bits: the file states 4 bytes and leaves the junk out.
  auto bytes = Dib(3, 1, 24, kBiRgb, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0xEE, 0xEE}, 0, 99);
  MemHandle dib = Block(bytes);
  std::string path = dir.file("a.bmp");
  ASSERT_EQ(WriteDibFile(dib, path), kDibWritten);
  std::string f;
  ASSERT_TRUE(ReadWholeFile(path, f));
  const uint8_t* p = reinterpret_cast<const uint8_t*>(f.data());
  EXPECT_EQ(f.substr(0, 2), "BM");
  EXPECT_EQ(rdU32(p, 2), 14u + 40u + 12u);
  EXPECT_EQ(f.size(), 14u + 40u + 12u);
  EXPECT_EQ(rdU32(p, 10), 54u);
  EXPECT_EQ(rdU32(p, 14 + 20), 12u);
  MemFree(dib);

  // RLE keeps its own size; the colour table counts in the bits offset.
  auto rle = Dib(2, 1, 8, kBiRle8, Cat(Rgbq({0, 0xFFFFFF}), {2, 1, 0, 1}), 2, 4);
  dib = Block(rle);
  ASSERT_EQ(WriteDibFile(dib, path), kDibWritten);
  ASSERT_TRUE(ReadWholeFile(path, f));
  p = reinterpret_cast<const uint8_t*>(f.data());
  EXPECT_EQ(rdU32(p, 10), 14u + 40u + 8u);
  EXPECT_EQ(rdU32(p, 2), 14u + 40u + 8u + 4u);
  EXPECT_EQ(rdU32(p, 14 + 16), kBiRle8);
  MemFree(dib);
}

TEST(WriteDibFile, Failures) {
  test::TempDir dir;
  EXPECT_EQ(WriteDibFile(0, dir.file("x.bmp")), kDibMissing);
  MemHandle damaged = Block({40, 0, 0, 0, 1, 2});
  EXPECT_EQ(WriteDibFile(damaged, dir.file("x.bmp")), kDibUnreadable);
  EXPECT_FALSE(FileExists(dir.file("x.bmp")));
  MemFree(damaged);
  MemHandle good = Block(Dib(1, 1, 24, kBiRgb, {0, 0, 0, 0}));
  EXPECT_EQ(WriteDibFile(good, dir.file("no/such/folder/x.bmp")), kDibWriteFailed);
  MemFree(good);
}

// A core-header DIB writes no file, and an existing one stays as it was.
TEST(WriteDibFile, TheCoreHeaderWritesNothing) {
  test::TempDir dir;
  std::vector<uint8_t> core(12 + 3 + 4);
  wrU32(core.data(), 0, 12);
  wrU16(core.data(), 4, 1);
  wrU16(core.data(), 6, 1);
  wrU16(core.data(), 8, 1);
  wrU16(core.data(), 10, 24);
  MemHandle dib = Block(core);
  EXPECT_EQ(WriteDibFile(dib, dir.file("new.bmp")), kDibWritten);
  EXPECT_FALSE(FileExists(dir.file("new.bmp")));
  ASSERT_TRUE(WriteFileAtomically(dir.file("old.bmp"), "old", 3));
  EXPECT_EQ(WriteDibFile(dib, dir.file("old.bmp")), kDibWritten);
  std::string f;
  ASSERT_TRUE(ReadWholeFile(dir.file("old.bmp"), f));
  EXPECT_EQ(f, "old");
  MemFree(dib);
}

}  // namespace
}  // namespace q
