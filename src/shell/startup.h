// Program-wide values set up at start-up.
#pragma once
#include <string>

#include "foundation/files.h"

namespace q {

struct ShellState {
  FileSpec commandFile;     // the file named on the command line, split
  std::string commandPath;  // the same, as an absolute path
  bool hasCommandLine = false;
  std::string programDirectory;  // every file the program keeps for itself
  std::string handOverFile;      // programDirectory/cheader.tmp
  std::string chartsDirectory;   // where Open and Save start
  std::string helpFile;
};

ShellState& shellState();

// Fills commandFile, commandPath and hasCommandLine from the first argument.
void SetCommandLine(ShellState& s, const std::string& argument);
// Program directory and the names formed from it.
void SetProgramDirectory(ShellState& s, const std::string& dir);

// The hand-over file keeps the 520-byte layout of a file location. Returns
// false when the file could not be written or the path does not fit it.
bool WriteHandOverFile(const std::string& path, const FileSpec& location);
bool ReadHandOverFile(const std::string& path, FileSpec& location);

}  // namespace q
