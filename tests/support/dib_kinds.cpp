#include "support/dib_kinds.h"

#include "foundation/bytes.h"

namespace q::test {
namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Info(uint32_t size, int32_t h, uint16_t bits, uint32_t compression, uint32_t colors = 0,
           uint32_t imageSize = 0) {
  Bytes d(size);
  wrU32(d.data(), 0, size);
  wrI32(d.data(), 4, 2);
  wrI32(d.data(), 8, h);
  wrU16(d.data(), 12, 1);
  wrU16(d.data(), 14, bits);
  wrU32(d.data(), 16, compression);
  wrU32(d.data(), 20, imageSize);
  wrU32(d.data(), 32, colors);
  return d;
}

Bytes Core(uint16_t bits) {
  Bytes d(12);
  wrU32(d.data(), 0, 12);
  wrU16(d.data(), 4, 2);
  wrU16(d.data(), 6, 2);
  wrU16(d.data(), 8, 1);
  wrU16(d.data(), 10, bits);
  return d;
}

// Colour table entries: 4 bytes (blue, green, red, 0), or 3 for a core
// header, padded with black entries to `count`.
Bytes Table(std::vector<uint32_t> colors, size_t count, size_t entry = 4) {
  Bytes v;
  colors.resize(count, 0);
  for (uint32_t c : colors) {
    v.push_back(static_cast<uint8_t>(c));
    v.push_back(static_cast<uint8_t>(c >> 8));
    v.push_back(static_cast<uint8_t>(c >> 16));
    if (entry == 4) v.push_back(0);
  }
  return v;
}

Bytes Le32(std::initializer_list<uint32_t> values) {
  Bytes v;
  for (uint32_t x : values)
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  return v;
}

Bytes Le16Rows(uint16_t bl, uint16_t br, uint16_t tl, uint16_t tr) {
  // Bottom row first; 2 pixels of 2 bytes fill the 4-byte row exactly.
  return {static_cast<uint8_t>(bl), static_cast<uint8_t>(bl >> 8),
          static_cast<uint8_t>(br), static_cast<uint8_t>(br >> 8),
          static_cast<uint8_t>(tl), static_cast<uint8_t>(tl >> 8),
          static_cast<uint8_t>(tr), static_cast<uint8_t>(tr >> 8)};
}

// The usual four colours as palette entries 0..3: red, green, blue, yellow.
const std::vector<uint32_t> kFour = {kRed, kGreen, kBlue, kYellow};

}  // namespace

std::vector<DibKind> DibKinds() {
  // Top row first: red, yellow; then blue, green.
  const Bytes topDown = {0, 0, 255, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
  std::vector<DibKind> kinds = {
      // Indexed, bottom-up, rows padded to 4 bytes.
      {"1-bit",
       Info(40, 2, 1, 0, 2) + Table({kRed, kBlue}, 2) + Bytes{0x80, 0, 0, 0, 0x40, 0, 0, 0},
       {kRed, kBlue, kBlue, kRed}},
      {"4-bit",
       Info(40, 2, 4, 0, 4) + Table(kFour, 4) + Bytes{0x23, 0, 0, 0, 0x01, 0, 0, 0},
       {kRed, kGreen, kBlue, kYellow}},
      {"8-bit",
       Info(40, 2, 8, 0) + Table(kFour, 256) + Bytes{2, 3, 0, 0, 0, 1, 0, 0},
       {kRed, kGreen, kBlue, kYellow}},
      {"24-bit",
       Info(40, 2, 24, 0) + Bytes{255, 0, 0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0},
       {kRed, kGreen, kBlue, kYellow}},
      {"24-bit top-down", Info(40, -2, 24, 0) + topDown, {kRed, kYellow, kBlue, kGreen}},
      {"32-bit",
       Info(40, 2, 32, 0) + Le32({kBlue, kYellow, kRed, kGreen}),
       {kRed, kGreen, kBlue, kYellow}},
      // The 12-byte core header: 3-byte colour entries, 16-bit sizes.
      {"core 4-bit",
       Core(4) + Table(kFour, 16, 3) + Bytes{0x23, 0, 0, 0, 0x01, 0, 0, 0},
       {kRed, kGreen, kBlue, kYellow}},
      {"core 24-bit",
       Core(24) + Bytes{255, 0, 0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0},
       {kRed, kGreen, kBlue, kYellow}},
      // Run-length rows, bottom row first: two runs, end of line; two runs,
      // end of picture.
      {"RLE8",
       Info(40, 2, 8, 1, 4, 12) + Table(kFour, 4) + Bytes{1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 1},
       {kRed, kGreen, kBlue, kYellow}},
      {"RLE4",
       Info(40, 2, 4, 2, 4, 8) + Table(kFour, 4) + Bytes{2, 0x23, 0, 0, 2, 0x01, 0, 1},
       {kRed, kGreen, kBlue, kYellow}},
      // 16 bits: 5-5-5 without masks, 5-6-5 with them (a 5-5-5 reading
      // would show the green as 0x08FF00).
      {"16-bit 555",
       Info(40, 2, 16, 0) + Le16Rows(0x001F, 0x7FE0, 0x7C00, 0x03E0),
       {kRed, kGreen, kBlue, kYellow}},
      {"16-bit 565 masks",
       Info(40, 2, 16, 3) + Le32({0xF800, 0x07E0, 0x001F}) +
           Le16Rows(0x001F, 0xFFE0, 0xF800, 0x07E0),
       {kRed, kGreen, kBlue, kYellow}},
      // 32 bits with masks in unusual places: red in the top byte.
      {"32-bit masks",
       Info(40, 2, 32, 3) + Le32({0xFF000000, 0x00FF0000, 0x0000FF00}) +
           Le32({0x0000FF00, 0xFFFF0000, 0xFF000000, 0x00FF0000}),
       {kRed, kGreen, kBlue, kYellow}},
  };
  // A 108-byte header carries its masks inside it.
  Bytes v4 = Info(108, 2, 16, 3);
  wrU32(v4.data(), 40, 0xF800);
  wrU32(v4.data(), 44, 0x07E0);
  wrU32(v4.data(), 48, 0x001F);
  kinds.push_back({"16-bit 565 in a 108-byte header",
                   v4 + Le16Rows(0x001F, 0xFFE0, 0xF800, 0x07E0),
                   {kRed, kGreen, kBlue, kYellow}});
  return kinds;
}

}  // namespace q::test
