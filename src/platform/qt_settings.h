// Where the program keeps its own files on this platform.
#pragma once
#include <QString>
#include <string>

#include "foundation/ports.h"

namespace q {

// The INI file, section and key that name the program directory.
inline constexpr const char* kFamilyIni = "ostrel.ini";
inline constexpr const char* kFamilySection = "Vadu7m";
inline constexpr const char* kFamilyDirKey = "vadudir";

// The folder named by the INI key, without a trailing separator, or `fallback`
// when the key is missing, empty or names no absolute folder of this platform
// (a value copied from a Windows machine, "c:\...", cannot be used here).
std::string ReadProgramDirectory(Settings& s, const std::string& fallback);

// The program directory: $QUORREL_HOME when set, else the INI entry, else the
// user's data folder for the program. Created when missing.
QString ProgramDirectoryPath();

}  // namespace q
