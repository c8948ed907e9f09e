/*
 * Reads the list whole, changes it in memory and writes it back whole, with nothing cached between
 * calls.
 */
#include "shell/recent_files.h"

#include <algorithm>

#include "foundation/ports.h"

namespace q {
namespace {

constexpr const char* kIni = "quorrel.ini";
constexpr const char* kSection = "Recent Files";

std::string keyOf(int i) { return "File" + std::to_string(i + 1); }

void store(const std::vector<std::string>& list) {
  // Unused keys are written as empty text, so a shorter list leaves no old entry behind: after one
  // of three files is removed, File3 and File4 are blank.
  for (int i = 0; i < kRecentFileCount; ++i)
    settings().writeString(kIni, kSection, keyOf(i),
                           i < static_cast<int>(list.size()) ? list[i] : std::string());
}

}  // namespace

std::vector<std::string> RecentFiles() {
  std::vector<std::string> out;
  for (int i = 0; i < kRecentFileCount; ++i) {
    std::string p = settings().readString(kIni, kSection, keyOf(i), "");
    // A hand-edited file may repeat an entry or leave gaps.
    if (!p.empty() && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  }
  return out;
}

void AddRecentFile(const std::string& path) {
  if (path.empty()) return;
  std::vector<std::string> list = RecentFiles();
  // Removing the path first turns a, b, c, d plus c into c, a, b, d; a new e gives e, a, b, c.
  // Matching is by exact text, so another spelling of the same path counts as another file.
  list.erase(std::remove(list.begin(), list.end(), path), list.end());
  list.insert(list.begin(), path);
  if (list.size() > kRecentFileCount) list.resize(kRecentFileCount);
  store(list);
}

void RemoveRecentFile(const std::string& path) {
  std::vector<std::string> list = RecentFiles();
  list.erase(std::remove(list.begin(), list.end(), path), list.end());
  store(list);
}

}  // namespace q
