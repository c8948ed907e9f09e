#include "foundation/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace q {
namespace {

// From this size on glibc maps fresh pages for calloc, which come zeroed.
constexpr uint32_t kFreshAllocationSize = 1u << 20;

struct Block {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  int locks = 0;
  bool used = false;
  uint64_t serial = 0;
};

struct BlockTable {
  std::vector<Block> blocks;  // handle h lives at blocks[h - 1]
  std::vector<uint32_t> freeSlots;
  size_t live = 0;
};

BlockTable& table() {
  static BlockTable t;
  return t;
}

std::function<uint32_t()>& freeSpaceProbe() {
  static std::function<uint32_t()> probe;
  return probe;
}

int g_failAfter = -1;
uint64_t g_lastSerial = 0;

bool allowAllocation() {
  if (g_failAfter < 0) return true;
  if (g_failAfter == 0) return false;
  --g_failAfter;
  return true;
}

Block* find(MemHandle h) {
  BlockTable& t = table();
  if (h == 0 || h > t.blocks.size()) return nullptr;
  Block& b = t.blocks[h - 1];
  return b.used ? &b : nullptr;
}

}  // namespace

MemHandle MemAlloc(uint32_t size) {
  if (size == 0 || !allowAllocation()) return 0;
  auto* data = static_cast<uint8_t*>(std::calloc(size, 1));
  if (!data) return 0;
  BlockTable& t = table();
  uint32_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    if (t.blocks.size() >= 0xFFFFFFFEu) {
      std::free(data);
      return 0;
    }
    t.blocks.emplace_back();
    index = static_cast<uint32_t>(t.blocks.size() - 1);
  }
  t.blocks[index] = Block{data, size, 0, true, ++g_lastSerial};
  ++t.live;
  return index + 1;
}

void MemFree(MemHandle h) {
  Block* b = find(h);
  if (!b || b->size == 0) return;
  std::free(b->data);
  *b = Block{};
  table().freeSlots.push_back(h - 1);
  --table().live;
}

uint8_t* MemLock(MemHandle h) {
  Block* b = find(h);
  if (!b || b->size == 0) return nullptr;
  ++b->locks;
  return b->data;
}

void MemUnlock(MemHandle h) {
  Block* b = find(h);
  if (!b || b->size == 0) return;
  if (b->locks > 0) --b->locks;
}

uint64_t MemSerial(MemHandle h) {
  Block* b = find(h);
  return b ? b->serial : 0;
}

uint32_t MemSize(MemHandle h) {
  Block* b = find(h);
  return b ? b->size : 0;
}

MemHandle MemResize(MemHandle h, uint32_t newSize) {
  Block* b = find(h);
  if (!b || newSize == 0) return 0;
  if (newSize == b->size) return h;
  if (newSize > b->size && !allowAllocation()) return 0;
  // A locked block must not move: its address is still in use. Shrinking
  // keeps the allocation; growing a locked block is refused.
  if (b->locks > 0) {
    if (newSize > b->size) return 0;
    b->size = newSize;
    b->serial = ++g_lastSerial;
    return h;
  }
  uint8_t* data = nullptr;
  if (newSize > b->size && newSize >= kFreshAllocationSize && b->size < newSize / 4) {
    // A small block grown many times over (a list reserved for a large
    // import): fresh zeroed memory from the system costs no clearing, and
    // the little there is to copy is cheaper than writing zeros over it all.
    data = static_cast<uint8_t*>(std::calloc(newSize, 1));
    if (!data) return 0;
    if (b->size) std::memcpy(data, b->data, b->size);
    std::free(b->data);
  } else {
    data = static_cast<uint8_t*>(std::realloc(b->data, newSize));
    if (!data) return 0;
    if (newSize > b->size) std::memset(data + b->size, 0, newSize - b->size);
  }
  b->data = data;
  b->size = newSize;
  b->serial = ++g_lastSerial;
  return h;
}

MemHandle MemDuplicate(MemHandle h, uint32_t size) {
  Block* src = find(h);
  if (!src) return 0;
  uint32_t n = size ? size : src->size;
  MemHandle copy = MemAlloc(n);
  if (!copy) return 0;
  src = find(h);  // the table may have grown
  Block* dst = find(copy);
  std::memcpy(dst->data, src->data, n < src->size ? n : src->size);
  return copy;
}

uint32_t MemFreeSpace() {
  if (freeSpaceProbe()) return freeSpaceProbe()();
  // MemAvailable from /proc/meminfo, in bytes, capped to 32 bits.
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0xFFFFFFFFu;
  char line[256];
  unsigned long long kb = 0;
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
      found = true;
      break;
    }
  }
  std::fclose(f);
  if (!found) return 0xFFFFFFFFu;
  unsigned long long bytes = kb * 1024ull;
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

int MemLockCount(MemHandle h) {
  Block* b = find(h);
  return b ? b->locks : 0;
}

size_t MemLiveBlocks() { return table().live; }

bool MemIsValid(MemHandle h) { return find(h) != nullptr; }

void SetMemFreeSpaceProbe(std::function<uint32_t()> probe) { freeSpaceProbe() = std::move(probe); }

void SetMemFailAfter(int n) { g_failAfter = n; }

}  // namespace q
