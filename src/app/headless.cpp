#include "app/headless.h"

#include <cstdio>
#include <cstring>

namespace q {

bool IsHeadlessCommand(int argc, char** argv) {
  if (argc < 2) return false;
  return std::strcmp(argv[1], "--export") == 0 || std::strcmp(argv[1], "--save") == 0 ||
         std::strcmp(argv[1], "--dump") == 0;
}

int RunHeadless(int argc, char** argv) {
  (void)argc;
  std::fprintf(stderr, "quorrel: %s is not available yet\n", argv[1]);
  return 2;
}

}  // namespace q
