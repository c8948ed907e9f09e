#include "family/family_internal.h"

namespace q::family::detail {
ReadResult ReadGramps(ByteSource&, FamilyModel&, const ReadProgress&) {
  ReadResult r;
  r.status = ReadStatus::NotFamilyFile;
  return r;
}
}  // namespace q::family::detail
