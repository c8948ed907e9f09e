// The files opened last, newest first, for the File menu. They are kept
// through the Settings port, so every copy of the program shares them.
#pragma once
#include <string>
#include <vector>

namespace q {

inline constexpr int kRecentFileCount = 4;
// File menu commands of the entries, newest first.
inline constexpr int kFirstRecentCommand = 95;

std::vector<std::string> RecentFiles();
// Puts `path` first; an entry already listed moves up, the oldest drops off.
void AddRecentFile(const std::string& path);
void RemoveRecentFile(const std::string& path);

}  // namespace q
