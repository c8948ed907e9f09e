// Fuzz target: any bytes as a GEDCOM file (and as a date value).
#include <cstdint>
#include <cstdlib>

#include "family_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckFamilyRead(bytes);
  q::family::FamilyDate d = q::family::ParseGedcomDate(bytes.substr(0, 200));
  if (d.exact && !d.year) std::abort();
  return 0;
}
