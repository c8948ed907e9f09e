#include "shell/app_info.h"

namespace q {
const char* ProgramTitle() { return "Quorrel"; }
}  // namespace q
