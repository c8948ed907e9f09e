#pragma once
#include <string>

#include "foundation/memory.h"

namespace q {
// True when argv names a headless mode (--export, --save, --dump, --chart,
// --people).
bool IsHeadlessCommand(int argc, char** argv);
// Runs it; returns the exit status. Never takes the single-copy lock.
int RunHeadless(int argc, char** argv);

// Where the program keeps its preferences and hand-over file:
// $QUORREL_HOME, else ~/.local/share/quorrel.
std::string ProgramDirectory();

// Builds a chart from a hand-off file or opens a chart file, as the frame
// does, into a new document; reports failures through the Ui port and
// returns 0 for them. The document is left current.
MemHandle BuildOrOpenChart(const std::string& path);
}  // namespace q
