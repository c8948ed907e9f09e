// Colour groups: the chart's table of up to six colour sets given to boxes
// (by generation level) or timeline bars.
#pragma once
#include <cstdint>

namespace q {

// Copies the program's default groups (from the preferences) for tree or
// timeline charts into the current document.
void SetDefaultColorGroups(bool timeline);
// Gives every box or bar of the current document the colours of its group.
void ApplyColorGroups(uint16_t chartKind);

}  // namespace q
