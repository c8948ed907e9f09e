// Chart files of the previous generation of the program (first word 0x0400):
// a 260-byte header, two skipped blocks, then compact box, caption and
// picture records with 16-bit coordinates and packed flag words. They are
// read only; each record is converted into the current layout, and the chart
// is saved in the current format from then on.
#pragma once
#include <cstdint>
#include <string_view>

#include "foundation/files.h"

namespace q {

constexpr uint32_t kOlderHeaderSize = 260;

// Reads an older chart file into the current document (which has had
// InitChartDoc and has no lists yet). 0 read; 2 read, but the pictures
// stopped at one that could not be kept for lack of memory; 5 the file cannot
// be opened, is damaged or truncated, or memory ran out before the pictures.
// The whole file is checked before the document changes: on 5 the document is
// as it was and nothing read is left allocated.
int16_t ReadOlderChartFile(const FileSpec& file);
// The same over the file's bytes, already in memory.
int16_t ReadOlderChartData(std::string_view data);

// Colour code of an index into the old colour table; false for an index the
// table does not have.
bool OlderColorCode(int index, uint16_t& code);

}  // namespace q
