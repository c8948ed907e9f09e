/*
 * Turns string table entries into colours and frame lines: an entry is split into fields, each
 * field into four numbers, and these are written straight through the caller's record references.
 */
#include "render/presets.h"

#include <algorithm>
#include <optional>
#include <string>

#include "foundation/string_table.h"
#include "foundation/text.h"

namespace q {
namespace {

// The first four comma-separated numbers of a preset field; missing ones are 0.
void readFour(const std::string& field, int16_t out[4]) {
  std::string f = field;
  // GetField then splits the numbers the same way as the fields of an entry.
  std::replace(f.begin(), f.end(), ',', '\t');
  for (int i = 0; i < 4; ++i) out[i] = ParseShort(GetField(f, i));
}

}  // namespace

int ReadColorGroupPreset(ColorGroupRef dest, int preset, int group, bool timeline) {
  std::optional<std::string> field = StringField(timeline ? 1600 : 1500, preset, group + 1);
  // Leaves dest untouched, which ends the loop in ReadColorPreset.
  if (!field) return 1;
  int16_t v[4];
  readFour(*field, v);
  dest.fillColor() = static_cast<uint16_t>(v[0]);
  dest.borderColor() = static_cast<uint16_t>(v[1]);
  dest.shadowColor() = static_cast<uint16_t>(v[2]);
  dest.textColor() = static_cast<uint16_t>(v[3]);
  return 0;
}

int ReadColorPreset(ColorGroupRef (&groups)[6], int preset, bool timeline) {
  int n = 0;
  while (n < 6 && ReadColorGroupPreset(groups[n], preset, n, timeline) == 0) ++n;
  // Groups from n on keep their old values.
  return n;
}

int ReadFramePreset(int n, FrameLineRef outer, FrameLineRef inner) {
  // The fallback also restarts the numbering: if entry 1709 is missing, n = 9 reads preset 1 and
  // returns 2, so passing each result back in cycles through the presets.
  if (!FindStringEntry(1700 + n)) n = 1;
  FrameLineRef lines[2] = {outer, inner};
  for (int i = 0; i < 2; ++i) {
    int16_t v[4];
    readFour(StringField(1700, n, i).value_or(std::string()), v);
    lines[i].width() = v[0];
    lines[i].color() = static_cast<uint16_t>(v[1]);
    lines[i].cornerStyle() = static_cast<uint16_t>(v[2]);
    // Widened with its sign, so -1 is stored as 0xFFFFFFFF, not 0xFFFF.
    lines[i].cornersOnly() = static_cast<uint32_t>(static_cast<int32_t>(v[3]));
  }
  return n + 1;
}

}  // namespace q
