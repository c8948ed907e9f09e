// The program-wide preferences: the appearance new charts start with. Kept as
// the 480-byte block that is stored in "chart.dat" in the program directory.
#pragma once
#include <cstdint>
#include <string>

#include "document/records.h"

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

// The block's fields. `boldHigh` has no use of its own: it is kept as read
// and goes into new charts beside `bold`.
#define Q_PREF_FIELDS(S, B, C, T, A, P, R)                 \
  S(version, uint16_t, kPrefVersionOff)                    \
  S(checkSum, uint16_t, kPrefCheckSum)                     \
  S(cgFillColor, uint16_t, kPrefCgFillColor)               \
  S(cgBorderColor, uint16_t, kPrefCgBorderColor)           \
  S(borderWidth, int16_t, kPrefBorderWidth)                \
  S(cgShadowColor, uint16_t, kPrefCgShadowColor)           \
  S(shadowDepth, uint16_t, kPrefShadowDepth)               \
  S(cgTextColor, uint16_t, kPrefCgTextColor)               \
  S(pointSize1, uint16_t, kPrefPointSize1)                 \
  S(bold, uint16_t, kPrefBold)                             \
  S(boldHigh, uint16_t, kPrefBold + 2)                     \
  S(pointSize2, uint16_t, kPrefPointSize2)                 \
  S(centered, uint16_t, kPrefCentered)                     \
  C(boxFontName, kPrefBoxFontName, 40)                     \
  S(boxFontNumber, uint16_t, kPrefBoxFontNumber)           \
  R(lineStyles, LineStyleRef, kPrefLineStyles, 4)          \
  A(captionDefaults, uint16_t, kPrefCaptionDefaults, 14)   \
  C(captionFontName, kPrefCaptionFontName, 40)             \
  S(captionFontNumber, uint16_t, kPrefCaptionFontNumber)   \
  A(eventDefaults, uint16_t, kPrefEventDefaults, 6)        \
  C(eventFontName, kPrefEventFontName, 40)                 \
  S(eventFontNumber, uint16_t, kPrefEventFontNumber)       \
  A(pictureDefaults, uint16_t, kPrefPictureDefaults, 5)    \
  S(barHeight, uint16_t, kPrefBarHeight)                   \
  S(barShadowDepth, uint16_t, kPrefBarShadowDepth)         \
  S(textPointSize, uint16_t, kPrefTextPointSize)           \
  C(textFontName, kPrefTextFontName, 40)                   \
  S(textFontNumber, uint16_t, kPrefTextFontNumber)         \
  S(legendPointSize, int16_t, kPrefLegendPointSize)        \
  C(legendFontName, kPrefLegendFontName, 40)               \
  S(legendFontNumber, uint16_t, kPrefLegendFontNumber)     \
  S(treeGroupCount, uint16_t, kPrefTreeGroupCount)         \
  R(treeGroups, ColorGroupRef, kPrefTreeGroups, 6)         \
  S(timelineGroupCount, uint16_t, kPrefTimelineGroupCount) \
  R(timelineGroups, ColorGroupRef, kPrefTimelineGroups, 6) \
  R(frame, FrameLineRef, kPrefFrame, 2)                    \
  S(unusedOption, uint16_t, kPrefUnusedOption)             \
  S(reserved478, uint16_t, kPrefReserved478)
QL_DECLARE(PreferencesRef, kPrefSize, Q_PREF_FIELDS)

struct Preferences {
  uint8_t bytes[kPrefSize] = {};
  // Field access; the view writes through even on a const block, as the
  // record views do.
  PreferencesRef fields() const { return PreferencesRef(const_cast<uint8_t*>(bytes)); }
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
