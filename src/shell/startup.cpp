/*
 * Holds the start-up state, fills it from the command line and the program directory, and stores a
 * file location as a fixed-size record for the hand-over.
 */
#include "shell/startup.h"

#include <filesystem>

#include "document/related_links.h"

namespace q {

ShellState& shellState() {
  static ShellState s;
  return s;
}

void SetCommandLine(ShellState& s, const std::string& argument) {
  // Cleared first, so a start without a file cannot keep an earlier one.
  s.commandFile = FileSpec{};
  s.commandPath.clear();
  s.hasCommandLine = !argument.empty();
  if (!s.hasCommandLine) return;
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(argument, ec);
  // A relative name is taken from the current working folder. Tidying is by text alone, so the
  // file need not exist: /a/b/../c becomes /a/c.
  s.commandPath = ec ? argument : abs.lexically_normal().string();
  SplitPath(s.commandPath, s.commandFile);
}

void SetProgramDirectory(ShellState& s, const std::string& dir) {
  s.programDirectory = dir;
  s.handOverFile = JoinDirName(dir, "cheader.tmp");
  s.chartsDirectory = JoinDirName(dir, "CHARTS");
  s.helpFile = JoinDirName(dir, "vadu7m.hlp");
  SetRelatedLinkFolder(dir);
}

bool WriteHandOverFile(const std::string& path, const FileSpec& location) {
  uint8_t bytes[kFileSpecSize];
  if (!FileSpecToBytes(location, bytes)) return false;
  return WriteFileAtomically(path, bytes, sizeof bytes);
}

bool ReadHandOverFile(const std::string& path, FileSpec& location) {
  std::string data;
  // The size must match exactly, and `location` is left as it was when the read fails.
  if (!ReadWholeFile(path, data, kFileSpecSize) || data.size() != kFileSpecSize) return false;
  location = FileSpecFromBytes(reinterpret_cast<const uint8_t*>(data.data()));
  return true;
}

}  // namespace q
