// The quorrel executable: the desktop program and its headless modes.
#include <cstdio>
#include <cstring>

#include "app/headless.h"
#include "shell/gui_main.h"

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("%s", q::HeadlessUsage());
    return 0;
  }
  if (q::IsHeadlessCommand(argc, argv)) return q::RunHeadless(argc, argv);
  return q::RunGui(argc, argv);
}
