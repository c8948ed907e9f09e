/*
 * Checks the colour tables and the presets built on them: colour codes resolve to RGB values,
 * chart colours map to a place in the family-order table and back, and presets fill colour groups
 * and frame lines. Codes and places outside their ranges must still give a defined result, so most
 * tests probe beyond both ends. Presets write through refs laid over local byte blocks, which the
 * tests then read back.
 */
#include <gtest/gtest.h>

#include "render/palette.h"
#include "render/presets.h"

using namespace q;

TEST(Palette, CodesResolveToTheChartAndStandardColours) {
  struct Case {
    int32_t code;
    Rgb rgb;
  };
  const Case cases[] = {
      {11, {255, 255, 255}},
      {12, {0, 0, 0}},
      {22, {127, 127, 127}},
      {33, {153, 153, 153}},
      {80, {207, 207, 150}},
      {98, {93, 146, 146}},
      {21, {120, 96, 88}},
      {100, {128, 128, 128}},
      {101, {192, 192, 192}},
      {102, {255, 255, 255}},
      {117, {0, 0, 0}},
      {116, {64, 64, 64}},
      {120, {255, 255, 255}},
      {245, {255, 255, 255}},
      // Fixed static colours, and the unset entries stay black.
      {0, {0, 0, 0}},
      {7, {192, 192, 192}},
      {9, {166, 202, 240}},
      {10, {0, 0, 0}},
      {99, {0, 0, 0}},
      {250, {0, 0, 0}},
      // Outside the palette: black, never a read past a table.
      {-1, {0, 0, 0}},
      {256, {0, 0, 0}},
      {65535, {0, 0, 0}},
      {INT32_MIN, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(PaletteRgb(c.code), c.rgb) << c.code;
  // A Color holding a code goes through the palette, while a direct one carries its own components
  // and must come back unchanged.
  EXPECT_EQ(ResolveColor(Color(80)), (Rgb{207, 207, 150}));
  EXPECT_EQ(ResolveColor(Color::Direct(1, 2, 3)), (Rgb{1, 2, 3}));
  EXPECT_TRUE(ChartPalette()[50].noCollapse);
  EXPECT_FALSE(ChartPalette()[3].noCollapse);
}

TEST(Palette, FamilyOrderTableMatchesTheCodes) {
  // Every chart colour code round-trips through its family-order place and
  // the table holds that code's colour there.
  for (int c = 11; c <= 98; ++c) {
    int i = FamilyOrderIndex(c);
    // These two checks abort the test before i is used as a table index below.
    ASSERT_GE(i, 0);
    ASSERT_LT(i, kChartColorCount);
    // Getting the same code back also proves that no two of the 88 codes share a place.
    EXPECT_EQ(CodeOfFamilyOrderIndex(i), c);
    const ColorTableEntry& e = ColorTable()[static_cast<size_t>(i)];
    Rgb rgb = PaletteRgb(c);
    EXPECT_EQ(e.zero, 0);
    EXPECT_EQ((Rgb{static_cast<uint8_t>(e.red), static_cast<uint8_t>(e.green),
                   static_cast<uint8_t>(e.blue)}),
              rgb)
        << c;
  }
  // The picker swatch in column 3, row 6 is code 80.
  EXPECT_EQ(CodeOfFamilyOrderIndex(3 * 8 + 6), 80);
  // Codes outside 11..98 yield 0, which is also an in-range place, so a caller cannot recognise an
  // unknown code from the result.
  for (int c : {0, 10, 99, 102, 117, -5, 40000}) EXPECT_EQ(FamilyOrderIndex(c), 0) << c;
  // Places are clamped rather than rejected: below the table gives the first code, beyond it the
  // last.
  EXPECT_EQ(CodeOfFamilyOrderIndex(-3), 11);
  EXPECT_EQ(CodeOfFamilyOrderIndex(500), 98);
  EXPECT_EQ(ChartColor(11, 0), (Rgb{}));
}

TEST(Palette, StyleCodeLists) {
  EXPECT_EQ(BorderWidthCodes().count, 4);
  // With a count of 4 this is the last real entry, so -1 is a selectable width and not an end
  // marker.
  EXPECT_EQ(BorderWidthCodes().codes[3], -1);
  EXPECT_EQ(LineWidthCodes().count, 6);
  EXPECT_EQ(ShadowDepthCodes().codes[7], 7);
  EXPECT_EQ(LineWidthCodes().label(0), "HL");
  EXPECT_EQ(ConnectLineFormCodes().label(2), "Vertical");
}

TEST(Presets, ColourGroupsAndFrames) {
  uint8_t bytes[6][ColorGroupRef::kSize] = {};
  // The refs write into the byte blocks above, so those blocks must outlive them.
  ColorGroupRef groups[6] = {ColorGroupRef(bytes[0]), ColorGroupRef(bytes[1]),
                             ColorGroupRef(bytes[2]), ColorGroupRef(bytes[3]),
                             ColorGroupRef(bytes[4]), ColorGroupRef(bytes[5])};
  EXPECT_EQ(ReadColorPreset(groups, 2, false), 1);  // "All White"
  // Adding 0 turns the accessor's result into a plain integer for the comparison.
  EXPECT_EQ(groups[0].fillColor() + 0, 11);
  EXPECT_EQ(groups[0].shadowColor() + 0, 33);
  EXPECT_EQ(ReadColorPreset(groups, 11, true), 2);  // "Red White Blue"
  EXPECT_EQ(groups[1].textColor() + 0, 61);
  EXPECT_EQ(ReadColorGroupPreset(groups[0], 1, 6, false), 1);
  EXPECT_EQ(ReadColorGroupPreset(groups[0], 14, 0, false), 1);

  uint8_t outerBytes[FrameLineRef::kSize] = {}, innerBytes[FrameLineRef::kSize] = {};
  FrameLineRef outer(outerBytes), inner(innerBytes);
  // The result is the number of the preset used plus one: 11 falls back to preset 1 and returns 2,
  // while 7 exists and returns 8.
  EXPECT_EQ(ReadFramePreset(11, outer, inner), 2);  // no 1711: 1701
  EXPECT_EQ(outer.width() + 0, -1);
  EXPECT_EQ(outer.color() + 0, 8);
  EXPECT_EQ(ReadFramePreset(7, outer, inner), 8);
  EXPECT_EQ(outer.color() + 0, 17);
  EXPECT_EQ(inner.color() + 0, 56);
  EXPECT_EQ(inner.cornersOnly() + 0u, 1u);
  // Preset 0 gives the same result as the fallback above.
  EXPECT_EQ(ReadFramePreset(0, outer, inner), 2);
}
