// Import of the hand-off file that the family-tree program writes: header
// keywords, a column line and one line per person, into the current document.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/files.h"
#include "foundation/memory.h"

namespace q {

enum : int16_t { kImportOk = 0, kImportNoMemory = 3, kImportBadFile = 5 };

// Works on the current document (starting values given, four lists created
// empty). Returns 0 on success, 3 when memory is short, 5 when the file
// cannot be read or is not a valid hand-off file. On failure the document's
// picture queue is empty; records already stored go with the document.
int16_t ImportHandoffFile(const FileSpec& file);

// How the queued pictures are sized once loaded. All zero: one pixel per
// point, as a hand-off file's pictures are. Otherwise the longer side
// becomes `longerSidePoints` points on the chart (aspect kept) and the
// image keeps at most `maxPixels` pixels on its longer side.
struct PictureFit {
  int32_t longerSidePoints = 0;
  int32_t maxPixels = 0;
};

// The same import for a hand-off file's bytes held in memory; `location`
// stands for the file (its folder starts relative picture paths).
int16_t ImportHandoffBytes(std::string_view bytes, const FileSpec& location,
                           const PictureFit& fit = {});

// --- the picture queue --------------------------------------------------
//
// The pictures a tree chart's people bring along, waiting for their boxes to
// be drawn. Kept per document as a chain of 8000-byte blocks of 1000 entries
// (u32 key, u32 MemHandle of the zero-terminated path as the file gives it).
// The key is the box index that asked for the picture. Entries 0..998 of a
// block hold pictures; entry 999 of a full block holds (0, next block); the
// entry after the last picture holds (kImageListEnd, 0).
constexpr uint32_t kImageBlockEntries = 1000;
constexpr uint32_t kImageBlockSize = kImageBlockEntries * 8;
constexpr uint32_t kImageListEnd = 0xFFFFFFFFu;

struct ImageList {
  MemHandle block = 0;       // block the read position is in
  uint32_t imageCursor = 0;  // entry index within `block`
  std::string folder;        // the hand-off file's folder, for relative paths
  PictureFit fit;
};

// The document's queue, or null when it has none (or it is used up).
ImageList* PendingImages(MemHandle doc);
// Frees the queue with every path it still holds.
void ClearPendingImages(MemHandle doc);

// The picture at the read position, following a full block's link to the
// next one (and freeing the block left behind). False when the queue is used
// up or absent.
bool PeekPendingImage(MemHandle doc, int32_t& boxIndex, std::string& path);
// Consumes the entry at the read position (frees its path); the queue goes
// away with its end marker.
void PopPendingImage(MemHandle doc);
// Where a queued path points: absolute paths stand as they are; relative ones
// (also with backslashes, as written on Windows) are taken from `folder`.
std::string ResolveImagePath(std::string_view folder, std::string_view path);

}  // namespace q
