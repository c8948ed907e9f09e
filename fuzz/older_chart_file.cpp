// Fuzz target: any bytes as an older chart file, converted into a fresh
// document. A refused file must leave nothing allocated; an accepted one must
// hold links inside its box list and save as a current chart file that reads
// back. Every block must be gone once the documents are destroyed.
#include "document/older_chart_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/preferences.h"
#include "document/records.h"
#include "foundation/memory.h"
#include "foundation/record_list.h"
#include "render/font_table.h"

namespace {

class Fonts : public q::FontCatalog {
 public:
  std::vector<std::string> families() override { return {"DejaVu Sans", "Liberation Sans"}; }
};

const q::FileSpec& savedSpec() {
  static const q::FileSpec file = [] {
    q::FileSpec s;
    q::SplitPath("/tmp/quorrel-fuzz-older-" + std::to_string(getpid()) + ".cht", s);
    return s;
  }();
  return file;
}

bool linksInside(q::ListHandle boxes) {
  q::ListBinding list(boxes);
  for (int32_t i = 0; i < list.count(); ++i) {
    q::BoxRecord b(list[i]);
    if (!b) return false;
    for (int32_t link : {int32_t(b.parentLink()), int32_t(b.spouseLink()), int32_t(b.spouseALink()),
                         int32_t(b.fatherLink()), int32_t(b.motherLink())})
      if (link < -1 || link >= list.count()) return false;
  }
  return true;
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

  size_t live = q::MemLiveBlocks();
  q::MemHandle doc = q::NewChartDoc();
  q::SetCurrentDoc(doc);
  q::InitChartDoc(q::CurrentDoc(), q::prefs());
  size_t before = q::MemLiveBlocks();
  int16_t result =
      q::ReadOlderChartData(std::string_view(reinterpret_cast<const char*>(data), size));
  if (result != 0 && result != 2 && result != 5) std::abort();
  if (result == 5 && q::MemLiveBlocks() != before) std::abort();
  if (result == 0) {
    q::ChartDocRef d = q::CurrentDoc();
    if (!linksInside(d.boxes())) std::abort();
    if (q::WriteChartFile(savedSpec()) != 0) std::abort();
    q::MemHandle again = q::NewChartDoc();
    q::SetCurrentDoc(again);
    q::InitChartDoc(q::CurrentDoc(), q::prefs());
    if (q::ReadChartFile(savedSpec()) != 0) std::abort();
    q::SetCurrentDoc(0);
    q::DestroyChartDoc(again);
  }
  q::SetCurrentDoc(0);
  q::DestroyChartDoc(doc);
  if (q::MemLiveBlocks() != live) std::abort();
  return 0;
}
