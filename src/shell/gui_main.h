#pragma once
namespace q {
// The desktop program: start-up, the message loop, shut-down.
int RunGui(int argc, char** argv);
}  // namespace q
