// The program-wide preferences: the appearance new charts start with. Kept as
// the 480-byte block that is stored in "chart.dat" in the program directory.
#pragma once
#include <cstdint>
#include <string>

namespace q {

constexpr uint32_t kPrefSize = 480;
constexpr uint16_t kPrefVersion = 1280;

// Offsets in the block.
enum : uint32_t {
  kPrefVersionOff = 0,
  kPrefCheckSum = 2,
  kPrefCgFillColor = 4,
  kPrefCgBorderColor = 6,
  kPrefBorderWidth = 8,
  kPrefCgShadowColor = 10,
  kPrefShadowDepth = 12,
  kPrefCgTextColor = 14,
  kPrefPointSize1 = 16,
  kPrefBold = 18,
  kPrefPointSize2 = 22,
  kPrefCentered = 24,
  kPrefBoxFontName = 26,
  kPrefBoxFontNumber = 66,
  kPrefLineStyles = 68,  // cgLine, connectLine, spouseLine, parentLine
  kPrefCaptionDefaults = 100,
  kPrefCaptionFontName = 128,
  kPrefCaptionFontNumber = 168,
  kPrefEventDefaults = 170,
  kPrefEventFontName = 182,
  kPrefEventFontNumber = 222,
  kPrefPictureDefaults = 224,
  kPrefBarHeight = 234,
  kPrefBarShadowDepth = 236,
  kPrefTextPointSize = 238,
  kPrefTextFontName = 240,
  kPrefTextFontNumber = 280,
  kPrefLegendPointSize = 282,
  kPrefLegendFontName = 284,
  kPrefLegendFontNumber = 324,
  kPrefTreeGroupCount = 326,
  kPrefTreeGroups = 328,
  kPrefTimelineGroupCount = 388,
  kPrefTimelineGroups = 390,
  kPrefFrame = 452,
  kPrefUnusedOption = 476,
  kPrefReserved478 = 478,
};

struct Preferences {
  uint8_t bytes[kPrefSize] = {};
};

// The program's preferences block.
Preferences& prefs();

uint16_t PreferencesCheckSum(const Preferences& p);
// Sets every field that has a default (fields without one keep their bytes).
void ApplyPreferenceDefaults(Preferences& p);
// Reads "chart.dat" from dir: a missing, short or damaged file, a foreign
// version, point sizes outside 6..72, or `resetToDefaults` (Shift held at
// start-up) give the defaults. Stored font names become font numbers without
// asking. Returns true when the file was used.
bool LoadPreferences(Preferences& p, const std::string& dir, bool resetToDefaults);
// Writes font names and the check sum, then the file (through a temporary
// file beside it). Returns false when it could not be written.
bool SavePreferences(Preferences& p, const std::string& dir);
std::string PreferencesPath(const std::string& dir);

}  // namespace q
