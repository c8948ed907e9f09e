// Fuzz target: the preferences file "chart.dat" as start-up finds it in the
// program directory. Whatever the bytes, loading must not crash or read past
// the data, and the block must come out usable.
#include "document/preferences.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "foundation/bytes.h"
#include "foundation/files.h"
#include "render/font_table.h"

namespace {

class FuzzFonts : public q::FontCatalog {
 public:
  std::vector<std::string> families() override {
    return {"DejaVu Sans", "Liberation Mono", "Liberation Sans", "Liberation Serif"};
  }
  std::string substituteFor(std::string_view name) override {
    return name == "Arial" ? "Liberation Sans" : "";
  }
  std::string defaultSans() override { return "DejaVu Sans"; }
};

// One scratch folder for the whole run, removed at exit.
struct ScratchDir {
  ScratchDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path = (base / ("quorrel-fuzz-" + std::to_string(rd()))).string();
      std::error_code ec;
      if (std::filesystem::create_directory(path, ec)) break;
    }
    FuzzFonts fonts;
    q::BuildFontTable(fonts);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchDir dir;
  std::string file = q::PreferencesPath(dir.path);
  if (!q::WriteFileAtomically(file, data, size)) return 0;
  q::Preferences p;
  bool used = q::LoadPreferences(p, dir.path, false);
  // Loaded or defaulted, the sizes new charts start from are sane.
  uint16_t size1 = q::rdU16(p.bytes, q::kPrefPointSize1);
  uint16_t size2 = q::rdU16(p.bytes, q::kPrefPointSize2);
  if (size1 < 6 || size1 > 72 || size2 < 6 || size2 > 72) std::abort();
  if (used && size < q::kPrefSize) std::abort();  // a short file is never used
  return 0;
}
