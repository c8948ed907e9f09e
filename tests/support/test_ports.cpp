/*
 * Provides a predictable font table, a scratch folder and the source path for tests.
 */
#include "support/test_ports.h"

#include <cstdlib>
#include <filesystem>
#include <random>

namespace q::test {

void UseFixedFonts() {
  FixedFontCatalog catalog;
  BuildFontTable(catalog);
  ClearFontSubstitutions();
}

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto p = base / ("quorrel-test-" + std::to_string(rd()));
    std::error_code ec;
    // False for a name already taken, so another number is drawn.
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p.string();
      break;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string SourceDir() {
  // The environment variable overrides the path compiled in.
  const char* env = std::getenv("QUORREL_SOURCE_DIR");
  return env ? env : QUORREL_SOURCE_DIR;
}

}  // namespace q::test
