#pragma once
namespace q {
const char* ProgramTitle();
}  // namespace q
