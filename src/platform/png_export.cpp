#include "platform/png_export.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

#include "foundation/files.h"
#include "foundation/messages.h"
#include "print/export.h"
#include "render/chart_index.h"
#include "render/render_pass.h"

namespace q {
namespace {

// Bytes of one strip's 32-bit pixels; a strip is at least one row.
constexpr int64_t kStripBudget = 64ll << 20;
constexpr int64_t kWholeBudget = 256ll << 20;
constexpr int32_t kMaxStripRows = 32000;
// PNG allows 2^31 - 1 pixels a side.
constexpr int64_t kPngMaxSide = 0x7FFFFFFF;

// libpng reports errors by longjmp; every call that can fail goes through
// these small functions, which hold nothing that needs a destructor.
struct PngState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  AtomicFile* file = nullptr;
  bool writeFailed = false;
};

void WriteData(png_structp png, png_bytep data, png_size_t length) {
  auto* st = static_cast<PngState*>(png_get_io_ptr(png));
  if (!st->file->write(data, length)) {
    st->writeFailed = true;
    png_error(png, "write failed");
  }
}
void FlushData(png_structp) {}
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

bool Start(PngState& st, uint32_t width, uint32_t height) {
  if (setjmp(png_jmpbuf(st.png))) return false;
  png_set_write_fn(st.png, &st, WriteData, FlushData);
  // libpng's own default stops at a million pixels a side; the format allows more.
  png_set_user_limits(st.png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_IHDR(st.png, st.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // One pixel per point.
  const png_uint_32 dpm = static_cast<png_uint_32>(72 / 0.0254 + 0.5);
  png_set_pHYs(st.png, st.info, dpm, dpm, PNG_RESOLUTION_METER);
  // Charts are mostly flat white: one cheap filter and fast deflate keep the
  // file small without spending the export on choosing filters.
  png_set_filter(st.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_level(st.png, 3);
  png_write_info(st.png, st.info);
  return true;
}

bool WriteRows(PngState& st, png_bytep* rows, uint32_t count) {
  if (setjmp(png_jmpbuf(st.png))) return false;
  png_write_rows(st.png, rows, count);
  return true;
}

bool Finish(PngState& st) {
  if (setjmp(png_jmpbuf(st.png))) return false;
  png_write_end(st.png, st.info);
  return true;
}

}  // namespace

int ExportChartPng(ChartDocRef doc, const std::string& path, int32_t stripRows) {
  const Size size = BitmapPassSize(doc);
  if (size.cx <= 0 || size.cy <= 0 || size.cx > kPngMaxSide || size.cy > kPngMaxSide) {
    ShowMessage(kMsgExportMemory);
    return kExportFailed;
  }
  // A chart that fits the budget is drawn whole, exactly as the other
  // bitmaps are; a larger one a strip at a time, where a slanted line that
  // crosses a strip's edge may be rasterized a pixel apart.
  int64_t rows = stripRows > 0 ? stripRows
                 : int64_t{size.cx} * size.cy * 4 <= kWholeBudget
                     ? int64_t{size.cy}
                     : kStripBudget / (int64_t{size.cx} * 4);
  const bool whole = rows >= size.cy;
  rows = whole ? size.cy : std::clamp<int64_t>(rows, 1, kMaxStripRows);

  AtomicFile file(path);
  if (!file.open()) {
    ShowWriteFailure(file.failure());
    return kExportFailed;
  }
  PngState st;
  st.file = &file;
  st.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (st.png) st.info = png_create_info_struct(st.png);
  struct Release {
    PngState& st;
    ~Release() { png_destroy_write_struct(&st.png, st.info ? &st.info : nullptr); }
  } release{st};
  if (!st.info || !Start(st, static_cast<uint32_t>(size.cx), static_cast<uint32_t>(size.cy))) {
    st.writeFailed ? ShowWriteFailure(file.failure()) : ShowMessage(kMsgExportMemory);
    return kExportFailed;
  }

  std::vector<uint8_t> rgb;
  std::vector<png_bytep> rowPointers;
  // Each strip draws only the objects that reach it.
  ChartIndexScope index(doc);
  for (int32_t top = 0; top < size.cy; top += static_cast<int32_t>(rows)) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(rows, size.cy - top));
    std::unique_ptr<BitmapSurface> strip = exportDevices().createBitmap({size.cx, n});
    if (!strip) {
      ShowMessage(kMsgExportMemory);
      return kExportFailed;
    }
    if (whole)
      DrawBitmapPass(doc, strip->context());
    else
      DrawBitmapPassStrip(doc, strip->context(), top, n);
    const BitmapView px = strip->pixels();
    // 0xAARRGGBB words to RGB bytes.
    rgb.resize(static_cast<size_t>(px.width) * 3 * static_cast<size_t>(n));
    rowPointers.resize(static_cast<size_t>(n));
    for (int32_t y = 0; y < n; ++y) {
      const auto* src =
          reinterpret_cast<const uint32_t*>(px.bits + static_cast<size_t>(y) * px.stride);
      uint8_t* dst = rgb.data() + static_cast<size_t>(y) * px.width * 3;
      for (int32_t x = 0; x < px.width; ++x) {
        const uint32_t v = src[x];
        dst[3 * x] = static_cast<uint8_t>(v >> 16);
        dst[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        dst[3 * x + 2] = static_cast<uint8_t>(v);
      }
      rowPointers[static_cast<size_t>(y)] = dst;
    }
    if (!WriteRows(st, rowPointers.data(), static_cast<uint32_t>(n))) {
      st.writeFailed ? ShowWriteFailure(file.failure()) : ShowMessage(kMsgExportMemory);
      return kExportFailed;
    }
  }
  if (!Finish(st) || !file.commit()) {
    st.writeFailed || file.failure().error != 0 || !file.failure().reason.empty()
        ? ShowWriteFailure(file.failure())
        : ShowMessage(kMsgExportMemory);
    return kExportFailed;
  }
  return kExportDone;
}

}  // namespace q
