// Every byte a chart document holds: its block, its record lists and its
// timeline header, for checking that something left the document alone.
#pragma once
#include <cstdint>
#include <vector>

#include "document/chart_doc.h"
#include "foundation/memory.h"

namespace q::test {

inline std::vector<uint8_t> DocumentBytes(ChartDocRef doc) {
  std::vector<uint8_t> out(doc.p, doc.p + ChartDocRef::kSize);
  const MemHandle blocks[] = {doc.boxes(), doc.captions(), doc.pictures(), doc.events(),
                              doc.timeline()};
  for (MemHandle h : blocks) {
    MemLockGuard block(h);
    if (block) out.insert(out.end(), block.bytes(), block.bytes() + MemSize(h));
  }
  return out;
}

}  // namespace q::test
