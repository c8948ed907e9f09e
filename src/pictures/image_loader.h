// The imaging port: an image file read into a packed DIB. The platform reads
// the common formats; the tests script their own loader.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/memory.h"

namespace q {

// Failure codes, with the texts the load error shows as its title.
constexpr int kImageLoaded = 1;
constexpr int kImageNoMemory = -1;
constexpr int kImageCantRead = -7;
constexpr int kImageInvalidName = -8;
constexpr int kImageInvalidFormat = -9;
constexpr int kImageNotFound = -10;
constexpr int kImageSubTypeNotSupported = -12;
// The text of a code ("Error" for codes without one).
const char* ImageErrorText(int code);

// Images larger than this many pixels, or wider or taller than the side
// limit, are refused from their header, before any pixel memory is taken:
// 32 Mi pixels (a 96 MiB picture) hold any camera's photo, and far more than
// a chart page shows.
constexpr uint64_t kMaxImagePixels = uint64_t{32} << 20;
constexpr int32_t kMaxImageSide = 32767;

struct LoadedImage {
  MemHandle dib = 0;   // owned by the caller on success
  int code = 0;        // kImageLoaded or a failure code
  std::string reason;  // the loader's own words for a failure
};

class ImageLoader {
 public:
  virtual ~ImageLoader() = default;
  // Reads the file, keeping its bit depth where a DIB can carry it (1, 4 and
  // 8-bit indexed images stay indexed, everything else becomes 24-bit).
  virtual LoadedImage load(const std::string& path) = 0;
};

}  // namespace q
