// The quorrel executable: the desktop program and its headless modes.
#include <cstdio>
#include <cstring>

#include "app/headless.h"
#include "app/usage.h"
#include "shell/gui_main.h"

#ifndef QUORREL_VERSION
#define QUORREL_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(q::UsageText(), stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("quorrel %s\n", QUORREL_VERSION);
    return 0;
  }
  if (q::IsHeadlessCommand(argc, argv)) return q::RunHeadless(argc, argv);
  // The desktop program takes one file and the toolkit's own options.
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    bool takesValue = false;
    if (q::IsToolkitOption(argv[i], takesValue)) {
      i += takesValue;
      continue;
    }
    if ((argv[i][0] == '-' && argv[i][1] != '\0') || ++files > 1) {
      std::fprintf(stderr, "quorrel: unknown option or extra argument: %s\n", argv[i]);
      std::fputs(q::UsageText(), stderr);
      return 2;
    }
  }
  return q::RunGui(argc, argv);
}
