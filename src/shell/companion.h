// Return To: starting the family-tree program that hands its charts over.
#pragma once
#include <QString>

namespace q {

// Its file name in the program directory, and the setting ("ostrel.ini",
// family section) that may name another program file.
inline constexpr const char* kCompanionName = "Fennic7m.EXE";
inline constexpr const char* kCompanionKey = "companion";

// The program to start: the setting when given (a relative one is taken from
// the program directory), else the default name in the program directory.
QString CompanionPath();
// True when that path is an existing, executable regular file.
bool CompanionAvailable();
// Starts it as its own process, never through a shell, in the program
// directory; this program keeps running. False when it is missing or does not
// start, which the user is not told about.
bool StartCompanion();

}  // namespace q
