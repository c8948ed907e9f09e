#include "document/preferences.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/records.h"
#include "foundation/bytes.h"
#include "foundation/files.h"
#include "render/font_table.h"
#include "render/presets.h"

namespace q {
namespace {

// Each font name field with the number field after it.
const uint32_t kFontNameFields[] = {kPrefBoxFontName, kPrefCaptionFontName, kPrefEventFontName,
                                    kPrefTextFontName, kPrefLegendFontName};
constexpr uint32_t kFontNameLength = 40;

void setLineStyle(uint8_t* b, uint32_t off, uint16_t width, uint16_t color) {
  LineStyleRef s(b + off);
  s.width() = width;
  s.color() = color;
  s.pattern() = 0;
  s.endMark() = 0;
}

}  // namespace

Preferences& prefs() {
  static Preferences p;
  return p;
}

uint16_t PreferencesCheckSum(const Preferences& p) {
  uint32_t sum = rdU16(p.bytes, 0) + kPrefSize;
  for (uint32_t i = 4; i < kPrefSize; ++i)
    sum += static_cast<uint32_t>(static_cast<int8_t>(p.bytes[i]));
  return static_cast<uint16_t>(sum);
}

void ApplyPreferenceDefaults(Preferences& p) {
  uint8_t* b = p.bytes;
  wrU16(b, kPrefVersionOff, kPrefVersion);
  wrU16(b, kPrefShadowDepth, 3);
  wrU16(b, kPrefPointSize1, 9);
  wrU16(b, kPrefBold, 1);
  wrU16(b, kPrefPointSize2, 9);
  wrU16(b, kPrefCentered, 0);
  setLineStyle(b, kPrefLineStyles, 1, 110);
  setLineStyle(b, kPrefLineStyles + 8, 1, 110);
  setLineStyle(b, kPrefLineStyles + 16, 1, 111);
  setLineStyle(b, kPrefLineStyles + 24, 1, 113);
  const uint16_t caption[14] = {102, 117, 0xFFFF, 101, 0, 117, 0, 0, 117, 9, 0, 117, 9, 0};
  for (int i = 0; i < 14; ++i) wrU16(b, kPrefCaptionDefaults + 2 * i, caption[i]);
  const uint16_t event[6] = {117, 9, 0, 117, 1, 0};
  for (int i = 0; i < 6; ++i) wrU16(b, kPrefEventDefaults + 2 * i, event[i]);
  const uint16_t picture[5] = {117, 1, 101, 3, 0};
  for (int i = 0; i < 5; ++i) wrU16(b, kPrefPictureDefaults + 2 * i, picture[i]);
  wrU16(b, kPrefBarHeight, 9);
  wrU16(b, kPrefBarShadowDepth, 2);
  wrU16(b, kPrefTextPointSize, 9);
  wrU16(b, kPrefLegendPointSize, 9);
  std::string defaultName = FontNameOf(defaultFontNumber());
  for (uint32_t off : kFontNameFields) {
    CharsField(b + off, kFontNameLength) = defaultName;
    wrU16(b, off + kFontNameLength, defaultFontNumber());
  }
  ColorGroupRef tree[6], timeline[6];
  for (int g = 0; g < 6; ++g) {
    tree[g] = ColorGroupRef(b + kPrefTreeGroups + 10 * g);
    timeline[g] = ColorGroupRef(b + kPrefTimelineGroups + 10 * g);
  }
  wrU16(b, kPrefTreeGroupCount, static_cast<uint16_t>(ReadColorPreset(tree, 1, false)));
  wrU16(b, kPrefTimelineGroupCount, static_cast<uint16_t>(ReadColorPreset(timeline, 1, true)));
  ReadFramePreset(0, FrameLineRef(b + kPrefFrame), FrameLineRef(b + kPrefFrame + 12));
  wrU16(b, kPrefUnusedOption, 1);
  wrU16(b, kPrefReserved478, 1);
}

std::string PreferencesPath(const std::string& dir) { return JoinDirName(dir, "chart.dat"); }

bool LoadPreferences(Preferences& p, const std::string& dir, bool resetToDefaults) {
  std::memset(p.bytes, 0, kPrefSize);
  bool valid = false;
  std::string data;
  // Only the first 480 bytes count; a longer file is read like the block.
  if (!dir.empty()) ReadWholeFile(PreferencesPath(dir), data, kPrefSize);
  if (!data.empty()) {
    std::memcpy(p.bytes, data.data(), data.size() < kPrefSize ? data.size() : kPrefSize);
    valid = data.size() >= kPrefSize && rdU16(p.bytes, kPrefCheckSum) == PreferencesCheckSum(p);
  }
  uint16_t size1 = rdU16(p.bytes, kPrefPointSize1), size2 = rdU16(p.bytes, kPrefPointSize2);
  if (rdU16(p.bytes, 0) != kPrefVersion || size1 < 6 || size1 > 72 || size2 < 6 || size2 > 72)
    valid = false;
  if (!valid || resetToDefaults) {
    ApplyPreferenceDefaults(p);
    return false;
  }
  for (uint32_t off : kFontNameFields) {
    CharsField field(p.bytes + off, kFontNameLength);
    std::string name = field.str();
    int number = MapFontName(name, false);
    // A replaced font shows under the name of the font that stands in for it.
    if (name != field.str()) field = name;
    wrU16(p.bytes, off + kFontNameLength, static_cast<uint16_t>(number));
  }
  return true;
}

bool SavePreferences(Preferences& p, const std::string& dir) {
  if (dir.empty()) return false;
  for (uint32_t off : kFontNameFields)
    CharsField(p.bytes + off, kFontNameLength) = FontNameOf(rdU16(p.bytes, off + kFontNameLength));
  wrU16(p.bytes, kPrefCheckSum, PreferencesCheckSum(p));
  return WriteFileAtomically(PreferencesPath(dir), p.bytes, kPrefSize);
}

}  // namespace q
