// Colour-group and frame presets kept in the string table.
#pragma once
#include <cstdint>

#include "document/records.h"

namespace q {

// Group `group` (from 0) of colour preset `preset` (from 1); tree presets are
// entries 1500 + preset, timeline presets 1600 + preset. Returns 1 when the
// group does not exist, else 0 with dest filled.
int ReadColorGroupPreset(ColorGroupRef dest, int preset, int group, bool timeline);
// Reads groups 0.. of a preset into groups[0..5]; returns how many it read.
int ReadColorPreset(ColorGroupRef (&groups)[6], int preset, bool timeline);
// Frame preset n (entry 1700 + n, or 1701 when that entry does not exist)
// into the outer and inner lines; returns the next preset number.
int ReadFramePreset(int n, FrameLineRef outer, FrameLineRef inner);

}  // namespace q
