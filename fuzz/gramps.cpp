// Fuzz target: any bytes as a Gramps XML database, plain or compressed.
#include <cstdint>

#include "family_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckFamilyRead(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
