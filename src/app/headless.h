#pragma once
namespace q {
// True when argv names a headless mode (--export, --save, --dump).
bool IsHeadlessCommand(int argc, char** argv);
// Runs it; returns the exit status. Never takes the single-copy lock.
int RunHeadless(int argc, char** argv);
}  // namespace q
