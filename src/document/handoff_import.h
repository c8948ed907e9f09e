// Import of the hand-off file that the family-tree program writes: header
// keywords, a column line and one line per person, into the current document.
#pragma once
#include <cstdint>

#include "foundation/files.h"

namespace q {

// Works on the current document (starting values given, four lists created
// empty). Returns 0 on success, 3 when memory is short, 5 when the file
// cannot be read or is not a valid hand-off file.
int16_t ImportHandoffFile(const FileSpec& file);

}  // namespace q
