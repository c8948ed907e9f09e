// The chart file (.cht): the persistent header of the document, the timeline
// header, the printer's two setup blocks, the four list blocks as they lie in
// memory and the picture data, in that order, little-endian throughout.
// Fonts are stored by name and matched back to numbers when a chart opens.
#pragma once
#include <cstdint>

#include "foundation/files.h"

namespace q {

// Result of ChartFileType.
enum : int16_t {
  kFileIsChart = 1,
  kFileIsHandoff = 2,
  kFileNotChart = -1,
  kFileNotFound = -2,
  kFileRefused = -3,  // not a regular file, or it cannot be opened
};

// Results of WriteChartFile.
enum : int16_t {
  kWriteOk = 0,
  kWriteFailed = 1,
  kWriteTooLarge = 2,
};

// The largest chart file the reader takes; a larger one is never written.
constexpr uint64_t kMaxChartFileBytes = 0xFFFFFFFFu;

// Results of ReadChartFile (message 1100 + result).
enum : int16_t {
  kReadOk = 0,
  kReadNewerVersion = 1,
  kReadPictureMemory = 2,
  kReadDamaged = 5,
};

// Size of the spare room a list block read from a file gets beyond its data.
constexpr uint32_t kListReadSpare = 500;

// 1 chart file (current or older), 2 hand-off file, -1 anything else,
// -2 when there is no such file, -3 when it is not a regular file (a pipe, a
// device, a folder: never read) or cannot be opened (`why` says which).
int16_t ChartFileType(const FileSpec& file, FileFailure* why = nullptr);

// Writes the current document through a temporary file that replaces the
// target only when complete. 0 written; 1 the file could not be created or a
// write failed (`why` tells the cause; the old file is left as it was);
// 2 the file would be larger than the reader takes, and nothing was written.
int16_t WriteChartFile(const FileSpec& file, FileFailure* why = nullptr);

// Exact size of the current document's file, with each picture's size word.
uint64_t ChartFileBytes();

// Reads a chart file into the current document (after InitChartDoc, with no
// lists yet). 0 read; 1 newer version; 2 read, but a picture could not be
// kept for lack of memory; 5 cannot be opened or damaged. A file is checked
// whole before the document changes: on 1 and 5 the document keeps no lists
// and nothing read is left allocated.
int16_t ReadChartFile(const FileSpec& file);

// Bytes the current document would occupy as a file, without the size word
// of each picture entry.
uint32_t ChartFileSize();

// Save and Save a Copy: writes the current document to `file`; on success the
// document's chartFile becomes `file`, hasFile is set and modified cleared.
// On failure a message is shown (1108 when the disk is full, 1130 naming the
// file and the system's reason otherwise, 1132 when the chart is too large
// to save) and the document is unchanged.
bool SaveChartFile(const FileSpec& file);

// Shows the message for a ChartFileType or ReadChartFile result that is not
// a success (1101, 1102, 1105, 1117, 1118, 1131 with `why`). Nothing for
// other values.
void ShowChartFileMessage(int16_t result, bool fromFileType, const FileFailure* why = nullptr);

}  // namespace q
