/*
 * Holds the fixed colour tables and turns them into the 256-entry palette, the picker's colour
 * table and the value lists of the style popups. The palette and the picker table are both built
 * from kChartColors, each on its first use, and stay constant afterwards. They order the same 88
 * colours differently: palette codes step through the families first, the picker through the
 * shades. FamilyOrderIndex and CodeOfFamilyOrderIndex convert between the two orders and must
 * change together with the layout in BuildPalette.
 */
#include "render/palette.h"

#include "foundation/string_table.h"

namespace q {
namespace {

// Rows are families, columns shades.
constexpr uint8_t kChartColors[kFamilyCount][kShadeCount][3] = {
    {{255, 255, 255},
     {127, 127, 127},
     {153, 153, 153},
     {170, 170, 170},
     {187, 187, 187},
     {192, 192, 192},
     {214, 214, 214},
     {238, 238, 238}},
    {{0, 0, 0},
     {17, 17, 17},
     {34, 34, 34},
     {51, 51, 51},
     {68, 68, 68},
     {85, 85, 85},
     {102, 102, 102},
     {119, 119, 119}},
    {{68, 0, 0},
     {127, 0, 0},
     {174, 39, 39},
     {255, 116, 116},
     {182, 147, 147},
     {228, 167, 167},
     {214, 191, 197},
     {231, 216, 220}},
    {{102, 51, 0},
     {162, 86, 61},
     {178, 112, 63},
     {127, 127, 0},
     {198, 198, 66},
     {255, 255, 0},
     {207, 207, 150},
     {229, 229, 184}},
    {{0, 34, 0},
     {0, 64, 29},
     {0, 127, 0},
     {0, 190, 0},
     {0, 255, 0},
     {110, 185, 110},
     {137, 208, 137},
     {195, 255, 195}},
    {{0, 51, 51},
     {40, 72, 72},
     {0, 127, 127},
     {0, 191, 191},
     {98, 235, 235},
     {0, 255, 255},
     {192, 220, 192},
     {213, 238, 213}},
    {{0, 0, 85},
     {0, 0, 127},
     {19, 47, 105},
     {0, 51, 153},
     {0, 0, 191},
     {47, 47, 249},
     {148, 148, 239},
     {187, 187, 248}},
    {{54, 0, 64},
     {51, 0, 102},
     {127, 0, 137},
     {79, 64, 96},
     {129, 121, 139},
     {157, 150, 165},
     {193, 204, 217},
     {234, 241, 234}},
    {{64, 0, 64},
     {197, 62, 197},
     {255, 0, 255},
     {159, 96, 112},
     {207, 175, 183},
     {213, 198, 202},
     {241, 222, 222},
     {251, 225, 225}},
    {{168, 152, 144},
     {131, 153, 177},
     {207, 207, 150},
     {192, 220, 192},
     {174, 168, 217},
     {241, 213, 213},
     {233, 212, 225},
     {197, 231, 221}},
    {{120, 96, 88},
     {32, 72, 152},
     {185, 185, 65},
     {43, 79, 79},
     {90, 78, 177},
     {226, 145, 145},
     {212, 85, 212},
     {93, 146, 146}},
};

// Position matters: entry i becomes palette code 100 + i, so kBlackColor (117) is entry 17.
// Reordering would change the colours of stored codes.
constexpr uint8_t kStandardColors[20][3] = {
    {128, 128, 128}, {192, 192, 192}, {255, 255, 255}, {0, 0, 255},   {0, 255, 0},
    {255, 0, 0},     {255, 0, 255},   {0, 255, 255},   {255, 255, 0}, {127, 127, 127},
    {0, 0, 127},     {0, 127, 0},     {0, 127, 127},   {127, 0, 0},   {127, 0, 127},
    {127, 127, 0},   {64, 64, 64},    {0, 0, 0},       {0, 0, 0},     {0, 0, 0},
};

// The first ten static colours of a palette display. Fixed here so that a
// chart looks the same whatever screen it is drawn on.
constexpr uint8_t kStaticColors[10][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
};

Rgb MakeRgb(const uint8_t (&c)[3]) { return {c[0], c[1], c[2]}; }

// Codes 10, 99 and 246 to 255 are assigned by none of the loops and keep the default entry.
std::array<PaletteEntry, kPaletteSize> BuildPalette() {
  std::array<PaletteEntry, kPaletteSize> p{};
  for (int i = 0; i < 10; ++i) p[i] = {MakeRgb(kStaticColors[i]), false};
  // A family step adds 1 to the code and a shade step adds 11, so family 2, shade 3 gets 11 + 2 +
  // 33 = 46.
  for (int g = 0; g < kFamilyCount; ++g)
    for (int k = 0; k < kShadeCount; ++k) p[11 + g + 11 * k] = {MakeRgb(kChartColors[g][k]), true};
  for (int i = 0; i < 20; ++i) p[100 + i] = {MakeRgb(kStandardColors[i]), true};
  for (int i = 120; i <= 245; ++i) p[i] = {{255, 255, 255}, true};
  return p;
}

std::array<ColorTableEntry, kChartColorCount> BuildColorTable() {
  std::array<ColorTableEntry, kChartColorCount> t{};
  for (int g = 0; g < kFamilyCount; ++g)
    for (int k = 0; k < kShadeCount; ++k) {
      const uint8_t* c = kChartColors[g][k];
      // Here the shades of a family are neighbours: family 2, shade 3 is entry 19.
      t[g * 8 + k] = {0, c[0], c[1], c[2]};
    }
  return t;
}

}  // namespace

const std::array<PaletteEntry, kPaletteSize>& ChartPalette() {
  static const auto palette = BuildPalette();
  return palette;
}

Rgb PaletteRgb(int32_t code) {
  // The range check has to come before the cast, which would turn a negative code into a huge
  // index.
  if (code < 0 || code >= kPaletteSize) return {0, 0, 0};
  return ChartPalette()[static_cast<size_t>(code)].rgb;
}

// A direct colour carries its own RGB, and its code is then ignored.
Rgb ResolveColor(const Color& c) { return c.direct ? c.rgb : PaletteRgb(c.code); }

Rgb ChartColor(int family, int shade) {
  if (family < 0 || family >= kFamilyCount || shade < 0 || shade >= kShadeCount) return {};
  return MakeRgb(kChartColors[family][shade]);
}

// Undoes the palette layout: code 46 has shade 35 / 11 = 3 and family 46 % 11 = 2, giving 3 + 16 =
// 19. Since code 11 also gives 0, that result does not tell whether the code was a chart colour.
int FamilyOrderIndex(int32_t code) {
  if (code < 11 || code > 98) return 0;
  return (code - 11) / 11 + (code % 11) * 8;
}

// The inverse for codes 11 to 98: 19 gives 11 + 2 + 33 = 46. Clamping makes -5 give code 11 and
// 200 give code 98.
int CodeOfFamilyOrderIndex(int index) {
  if (index < 0) index = 0;
  if (index >= kChartColorCount) index = kChartColorCount - 1;
  return 11 + index / 8 + 11 * (index % 8);
}

const std::array<ColorTableEntry, kChartColorCount>& ColorTable() {
  static const auto table = BuildColorTable();
  return table;
}

std::string StyleCodeList::label(int i) const {
  // Checked against count, not the array size: shorter lists leave zeros in the unused slots,
  // which would look like code 0. A string that cannot be found also gives an empty label.
  if (i < 0 || i >= count) return {};
  return StringField(stringId, 0, i).value_or(std::string());
}

const StyleCodeList& ShadowDepthCodes() {
  static const StyleCodeList l{4401, {0, 1, 2, 3, 4, 5, 6, 7}, 8};
  return l;
}
const StyleCodeList& LineWidthCodes() {
  static const StyleCodeList l{4402, {0, 1, 2, 3, 4, 5}, 6};
  return l;
}
const StyleCodeList& PointerSideCodes() {
  static const StyleCodeList l{4403, {0, 1, 2, 3, 4}, 5};
  return l;
}
// Item number and code differ here: item 3 stands for -1, so a chosen item must be translated
// through `codes`.
const StyleCodeList& BorderWidthCodes() {
  static const StyleCodeList l{4404, {0, 1, 2, -1}, 4};
  return l;
}
// The last number is firstPicture; with codes running up from 0, code 3 has picture 1907 + 3 =
// 1910.
const StyleCodeList& LinePatternCodes() {
  static const StyleCodeList l{4405, {0, 1, 2, 3}, 4, 1907};
  return l;
}
const StyleCodeList& ArrowheadCodes() {
  static const StyleCodeList l{4406, {0, 1, 2, 3}, 4, 1903};
  return l;
}
const StyleCodeList& ConnectLineFormCodes() {
  static const StyleCodeList l{4407, {0, 1, 2}, 3, 1900};
  return l;
}

}  // namespace q
