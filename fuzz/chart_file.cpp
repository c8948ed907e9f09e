// Fuzz target: any bytes as a chart file, read into a fresh document, which
// is then walked, sized and destroyed. Every block the read allocates must be
// gone afterwards. Built and run by scripts/fuzz.
#include "document/chart_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/memory.h"
#include "foundation/record_list.h"
#include "render/font_table.h"

namespace {

class Fonts : public q::FontCatalog {
 public:
  std::vector<std::string> families() override { return {"DejaVu Sans", "Liberation Sans"}; }
};

const std::string& inputPath() {
  static const std::string path = "/tmp/quorrel-fuzz-" + std::to_string(getpid()) + ".cht";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    Fonts fonts;
    q::BuildFontTable(fonts);
    q::ApplyPreferenceDefaults(q::prefs());
    return true;
  }();
  (void)ready;
  FILE* f = std::fopen(inputPath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  size_t live = q::MemLiveBlocks();
  q::MemHandle doc = q::NewChartDoc();
  q::SetCurrentDoc(doc);
  q::InitChartDoc(q::CurrentDoc(), q::prefs());
  q::FileSpec location;
  q::SplitPath(inputPath(), location);
  int16_t result = q::ReadChartFile(location);
  if (result == 0 || result == 2) {
    q::ChartDocRef d = q::CurrentDoc();
    (void)q::ChartFileSize();
    for (q::ListHandle list : {d.boxes(), d.captions(), d.pictures(), d.events()}) {
      int32_t n = q::ListCount(list);
      for (int32_t i = 0; i < n; ++i) {
        (void)q::ListRecordText(list, i, 20);
        q::ChartRect r;
        q::ListBounds(list, i, r);
      }
      // A list read from a file must take changes like any other.
      uint8_t record[400] = {};
      q::ListPut(list, n, record, 308, "text");
      // (Deleting a picture record would drop its data without freeing it.)
      if (n > 0 && list != d.pictures()) q::ListPut(list, 0, nullptr, 0, nullptr);
    }
  }
  q::SetCurrentDoc(0);
  q::DestroyChartDoc(doc);
  if (q::MemLiveBlocks() != live) std::abort();
  return 0;
}
