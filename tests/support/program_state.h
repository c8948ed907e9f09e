// Program-wide state that one test could leave behind for the next: the
// current document, the installed ports and hooks, the double-click memory.
// Every test binary resets it before each test (reset_each_test.cpp), so the
// tests pass alone, together and in any order.
#pragma once
#include <functional>

namespace q::test {

// Puts back the state of a program that has just started.
void ResetProgramState();
// Adds a reset of a layer above the core (the GUI registers its own).
void AddProgramStateReset(std::function<void()> reset);

}  // namespace q::test
