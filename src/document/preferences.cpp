/*
 * Fills, checks, loads and stores one fixed 480-byte block of appearance settings, held in memory
 * just as it lies on disk. Loading copies the file's bytes into the block and tests them; a block
 * that fails is given the defaults, one that passes has its font numbers worked out again from the
 * stored names. Saving goes the other way, from numbers to names, and then adds the check sum.
 * Fields are reached through views, so assigning to one changes the block itself.
 */
#include "document/preferences.h"

#include <algorithm>
#include <array>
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

// Each font name field with its number field.
struct FontFields {
  CharsField name;
  LeField<uint16_t> number;
};
// The views are returned by value but point into the block, so a loop over copies of them still
// writes the real name and number.
std::array<FontFields, 5> fontFields(PreferencesRef p) {
  return {{{p.boxFontName(), p.boxFontNumber()},
           {p.captionFontName(), p.captionFontNumber()},
           {p.eventFontName(), p.eventFontNumber()},
           {p.textFontName(), p.textFontNumber()},
           {p.legendFontName(), p.legendFontNumber()}}};
}

void setLineStyle(LineStyleRef s, uint16_t width, uint16_t color) {
  s.width() = width;
  s.color() = color;
  s.pattern() = 0;
  s.endMark() = 0;
}

}  // namespace

QL_DEFINE(PreferencesRef, Q_PREF_FIELDS)

Preferences& prefs() {
  static Preferences p;
  return p;
}

// Starts from the version plus 480, which is 1760 for the current version, and lets the sum wrap.
// Bytes count as signed, so 0xFF takes 1 away instead of adding 255. The check sum's own two bytes
// stay out, or storing the result would change it.
uint16_t PreferencesCheckSum(const Preferences& p) {
  // The version word and every byte after the check sum, as signed bytes.
  uint32_t sum = PreferencesRef(const_cast<uint8_t*>(p.bytes)).version() + kPrefSize;
  for (uint32_t i = kPrefCheckSum + 2; i < kPrefSize; ++i)
    sum += static_cast<uint32_t>(static_cast<int8_t>(p.bytes[i]));
  return static_cast<uint16_t>(sum);
}

void ApplyPreferenceDefaults(Preferences& prefs) {
  PreferencesRef p = prefs.fields();
  p.version() = kPrefVersion;
  p.shadowDepth() = 3;
  p.pointSize1() = 9;
  p.bold() = 1;
  p.pointSize2() = 9;
  p.centered() = 0;
  setLineStyle(p.lineStyles(0), 1, 110);
  setLineStyle(p.lineStyles(1), 1, 110);
  setLineStyle(p.lineStyles(2), 1, 111);
  setLineStyle(p.lineStyles(3), 1, 113);
  const uint16_t caption[14] = {102, 117, 0xFFFF, 101, 0, 117, 0, 0, 117, 9, 0, 117, 9, 0};
  for (int i = 0; i < 14; ++i) p.captionDefaults(i) = caption[i];
  const uint16_t event[6] = {117, 9, 0, 117, 1, 0};
  for (int i = 0; i < 6; ++i) p.eventDefaults(i) = event[i];
  const uint16_t picture[5] = {117, 1, 101, 3, 0};
  for (int i = 0; i < 5; ++i) p.pictureDefaults(i) = picture[i];
  p.barHeight() = 9;
  p.barShadowDepth() = 2;
  p.textPointSize() = 9;
  p.legendPointSize() = 9;
  std::string defaultName = FontNameOf(defaultFontNumber());
  for (FontFields f : fontFields(p)) {
    f.name = defaultName;
    f.number = defaultFontNumber();
  }
  // ReadColorPreset takes an array of views, so each is pointed at its group in the block first;
  // what it returns is kept as the group count.
  ColorGroupRef tree[6], timeline[6];
  for (int g = 0; g < 6; ++g) {
    tree[g] = p.treeGroups(g);
    timeline[g] = p.timelineGroups(g);
  }
  p.treeGroupCount() = static_cast<uint16_t>(ReadColorPreset(tree, 1, false));
  p.timelineGroupCount() = static_cast<uint16_t>(ReadColorPreset(timeline, 1, true));
  ReadFramePreset(0, p.frame(0), p.frame(1));
  p.unusedOption() = 1;
  p.reserved478() = 1;
}

std::string PreferencesPath(const std::string& dir) { return JoinDirName(dir, "chart.dat"); }

bool LoadPreferences(Preferences& prefs, const std::string& dir, bool resetToDefaults) {
  std::memset(prefs.bytes, 0, kPrefSize);
  PreferencesRef p = prefs.fields();
  bool valid = false;
  std::string data;
  // Only the first 480 bytes count; a longer file is read like the block.
  if (!dir.empty()) ReadWholeFile(PreferencesPath(dir), data, kPrefSize);
  if (!data.empty()) {
    std::memcpy(prefs.bytes, data.data(), std::min<size_t>(data.size(), kPrefSize));
    valid = data.size() >= kPrefSize && p.checkSum() == PreferencesCheckSum(prefs);
  }
  uint16_t size1 = p.pointSize1(), size2 = p.pointSize2();
  if (p.version() != kPrefVersion || size1 < 6 || size1 > 72 || size2 < 6 || size2 > 72)
    valid = false;
  if (!valid || resetToDefaults) {
    ApplyPreferenceDefaults(prefs);
    return false;
  }
  // The stored numbers are not used: each is replaced by the number that belongs to the stored
  // name.
  for (FontFields f : fontFields(p)) {
    std::string name = f.name.str();
    int number = MapFontName(name, false);
    // A replaced font shows under the name of the font that stands in for it.
    if (name != f.name.str()) f.name = name;
    f.number = static_cast<uint16_t>(number);
  }
  return true;
}

bool SavePreferences(Preferences& prefs, const std::string& dir) {
  if (dir.empty()) return false;
  PreferencesRef p = prefs.fields();
  // Names come first because they lie inside the range the check sum covers. The sum must be the
  // last change before the write, or the next load would reject the file.
  for (FontFields f : fontFields(p)) f.name = FontNameOf(f.number);
  p.checkSum() = PreferencesCheckSum(prefs);
  return WriteFileAtomically(PreferencesPath(dir), prefs.bytes, kPrefSize);
}

}  // namespace q
