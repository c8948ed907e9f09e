// Fuzz target: a perspective set file (.tlp) read into a timeline chart.
// Whatever the bytes, reading must not crash or read past the data; every
// perspective it adds lies within the chart's span, and writing the set out
// and reading it again gives the same years in the same order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/memory.h"
#include "foundation/record_list.h"
#include "timeline/perspectives.h"

namespace {

struct Chart {
  Chart() {
    q::Preferences prefs;
    q::ApplyPreferenceDefaults(prefs);
    handle = q::NewChartDoc();
    if (!handle) std::abort();
    q::SetCurrentDoc(handle);
    q::ChartDocRef doc = q::CurrentDoc();
    q::InitChartDoc(doc, prefs);
    doc.chartKind() = q::kTimeline;
    doc.timeline() = q::MemAlloc(q::TimelineHeader::kSize);
    if (!doc.timeline()) std::abort();
  }
  ~Chart() {
    q::SetCurrentDoc(0);
    q::DestroyChartDoc(handle);
  }
  // A fresh area and an empty event list for each input.
  void reset() {
    q::ChartDocRef doc = q::CurrentDoc();
    q::ListDestroy(doc.events());
    doc.events() = q::ListCreate(10, 500, "EVEN");
    q::TimelineHeader t(q::MemLock(doc.timeline()));
    t.x() = 10;
    t.y() = 200;
    t.width() = 500;
    t.height() = 100;
    t.labelWidth() = 72;
    t.firstYear() = 1000;
    t.lastYear() = 2000;
    t.legendPointSize() = 10;
    t.barHeight() = 10;
    q::MemUnlock(doc.timeline());
  }
  std::vector<int> years() const {
    std::vector<int> out;
    q::ChartDocRef doc = q::CurrentDoc();
    q::ListBinding events(doc.events());
    for (int32_t i = 0; i < events.count(); ++i) out.push_back(q::EventRecord(events[i]).year());
    return out;
  }
  q::MemHandle handle = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Chart chart;
  chart.reset();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int32_t added = q::ReadPerspectiveSetText(input);
  const std::vector<int> years = chart.years();
  if (added != static_cast<int32_t>(years.size())) std::abort();
  for (int y : years)
    if (y < 1000 || y > 2000) std::abort();

  const std::string written = q::FormatPerspectiveSet();
  chart.reset();
  q::ReadPerspectiveSetText(written);
  if (chart.years() != years) std::abort();
  return 0;
}
