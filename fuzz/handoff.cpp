// Fuzz target: any bytes as a hand-off file. Building the document must
// either succeed or fail with a result code, never crash or leak, and the
// document (with its picture queue) must go away whole.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/build_doc.h"
#include "document/chart_doc.h"
#include "document/handoff_import.h"
#include "document/preferences.h"
#include "foundation/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    q::ApplyPreferenceDefaults(q::prefs());
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/quorrel-fuzz-handoff-" + std::to_string(getpid()) +
           ".txt";
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  size_t before = q::MemLiveBlocks();
  q::MemHandle doc = 0;
  int16_t result = q::BuildDocumentFromHandoff(path, doc);
  if (result != 0 && result != 3 && result != 5) std::abort();
  if (result == 0) {
    // Read the picture queue to its end, as drawing would.
    int32_t box;
    std::string image;
    while (q::PeekPendingImage(doc, box, image)) q::PopPendingImage(doc);
    q::DestroyChartDoc(doc);
  }
  if (q::MemLiveBlocks() != before || q::CurrentDocHandle() != 0) std::abort();
  return 0;
}
