// The chart palette: 256 entries, of which codes 11..98 are the 88 chart
// colours (11 families of 8 shades) and 100..119 the standard colours.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "render/draw_context.h"

namespace q {

constexpr uint16_t kNoFillColor = 102;  // as a fill: no fill; as a border: none
constexpr uint16_t kBlackColor = 117;
constexpr uint16_t kGridGreyColor = 100;
constexpr uint16_t kShadowGreyColor = 101;
constexpr int kFamilyCount = 11;
constexpr int kShadeCount = 8;
constexpr int kChartColorCount = 88;
constexpr int kPaletteSize = 256;

struct PaletteEntry {
  Rgb rgb{};
  bool noCollapse = false;  // entries the program sets itself
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// The whole palette, built once.
const std::array<PaletteEntry, kPaletteSize>& ChartPalette();
// The colour of a code; codes outside 0..255 are black.
Rgb PaletteRgb(int32_t code);

// Chart colour of family g (0..10), shade k (0..7).
Rgb ChartColor(int family, int shade);
// Conversions between a colour code and its place in family order (family * 8
// + shade), as the colour picker lays them out. Codes outside 11..98 give 0.
int FamilyOrderIndex(int32_t code);
int CodeOfFamilyOrderIndex(int index);  // index clamped to 0..87

// The family-order table the picker reads: { 0, red, green, blue } per entry.
struct ColorTableEntry {
  uint16_t zero = 0;
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
};
const std::array<ColorTableEntry, kChartColorCount>& ColorTable();

// Value lists of the style popups.
struct StyleCodeList {
  int stringId;
  std::array<int, 8> codes;
  int count;
  int firstPicture = 0;  // picture of code 0, then one per code; 0 for none
  // The text of item i, from the list's string entry (lists with pictures
  // show the picture beside or instead of it).
  std::string label(int i) const;
};
const StyleCodeList& ShadowDepthCodes();      // 0..7
const StyleCodeList& LineWidthCodes();        // 0..5
const StyleCodeList& PointerSideCodes();      // 0..4
const StyleCodeList& BorderWidthCodes();      // 0, 1, 2, -1
const StyleCodeList& LinePatternCodes();      // 0..3
const StyleCodeList& ArrowheadCodes();        // 0..3
const StyleCodeList& ConnectLineFormCodes();  // 0..2

}  // namespace q
