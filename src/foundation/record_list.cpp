/*
 * Stores variable-length records in one resizable memory block, reached through a table of
 * offsets. ListPut appends, replaces and deletes; it shifts the bytes behind the changed record
 * and corrects the offsets, so a record pointer must not be kept across a change. Code that
 * resizes gives up its own lock first and fetches the base address again afterwards. ListLock
 * instead holds one program-wide binding, through which ListRecord hands out pointers into the
 * block without copying.
 */
#include "foundation/record_list.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/bytes.h"
#include "foundation/ports.h"

namespace q {
namespace {

constexpr size_t kUsedEnd = 0, kTag = 4, kKind = 8, kCapacity = 12, kCount = 16, kGrowBytes = 20,
                 kGrowSlots = 24;

// The base address is kept from the first ListLock to the matching last ListUnlock, and depth
// counts the nested locks of the same list in between.
struct Binding {
  ListHandle list = 0;
  uint8_t* base = nullptr;
  int depth = 0;
};
Binding g_binding;

uint32_t slot(const uint8_t* b, int32_t i) { return rdU32(b, kListHeaderSize + 4u * i); }
void setSlot(uint8_t* b, int32_t i, uint32_t v) { wrU32(b, kListHeaderSize + 4u * i, v); }

// Grows the offset table to n slots. The list must be unlocked; returns false
// (and changes nothing) when the block cannot grow.
constexpr int32_t kListGeometricFrom = 4096;

bool growTable(ListHandle list, int32_t n) {
  uint8_t* b = MemLock(list);
  int32_t capacity = rdI32(b, kCapacity);
  uint32_t used = rdU32(b, kUsedEnd);
  MemUnlock(list);
  if (n <= capacity) return true;
  // Computed in 64 bits so that the size test below sees the true sum rather than a wrapped one.
  uint64_t extra = 4ull * static_cast<uint64_t>(n - capacity);
  uint64_t newSize = static_cast<uint64_t>(MemSize(list)) + extra;
  if (newSize > 0xFFFFFFFFull || !MemResize(list, static_cast<uint32_t>(newSize))) return false;
  b = MemLock(list);
  uint32_t tableEnd = kListHeaderSize + 4u * static_cast<uint32_t>(capacity);
  // The records make room for the longer table. Growing from 10 to 20 slots adds 40 bytes: the
  // data that began at 28 + 40 = 68 now begins at 108, and each nonzero offset rises by 40. Source
  // and target can overlap, hence memmove.
  std::memmove(b + tableEnd + extra, b + tableEnd, used - tableEnd);
  int32_t count = rdI32(b, kCount);
  for (int32_t i = 0; i < count; ++i)
    if (slot(b, i)) setSlot(b, i, slot(b, i) + static_cast<uint32_t>(extra));
  // The new slots lie where record bytes were, so without this clearing old data would be read as
  // offsets.
  for (int32_t i = count; i < n; ++i) setSlot(b, i, 0);
  wrU32(b, kUsedEnd, used + static_cast<uint32_t>(extra));
  wrI32(b, kCapacity, n);
  MemUnlock(list);
  return true;
}

}  // namespace

ListHandle ListCreate(int32_t slots, uint32_t dataBytes, const char kind[4]) {
  if (slots < 0) return 0;
  uint64_t size = static_cast<uint64_t>(dataBytes) + 4ull * slots + kListHeaderSize;
  if (size > 0xFFFFFFFFull) return 0;
  ListHandle list = MemAlloc(static_cast<uint32_t>(size));
  if (!list) return 0;
  uint8_t* b = MemLock(list);
  // With no records yet, the used part ends right behind the table; dataBytes is spare room that
  // later puts fill.
  wrU32(b, kUsedEnd, kListHeaderSize + 4u * static_cast<uint32_t>(slots));
  std::memcpy(b + kTag, "COBJ", 4);
  std::memcpy(b + kKind, kind, 4);
  wrI32(b, kCapacity, slots);
  wrI32(b, kCount, 0);
  wrI32(b, kGrowBytes, kListGrowBytes);
  wrI32(b, kGrowSlots, kListGrowSlots);
  MemUnlock(list);
  return list;
}

void ListDestroy(ListHandle list) {
  // A binding to the destroyed list is dropped, or ListRecord would go on returning addresses in a
  // freed block.
  if (list && g_binding.list == list) g_binding = Binding{};
  MemFree(list);
}

int32_t ListCount(ListHandle list) {
  uint8_t* b = MemLock(list);
  if (!b) return 0;
  int32_t n = rdI32(b, kCount);
  MemUnlock(list);
  return n;
}

int32_t ListCapacity(ListHandle list) {
  uint8_t* b = MemLock(list);
  if (!b) return 0;
  int32_t n = rdI32(b, kCapacity);
  MemUnlock(list);
  return n;
}

int32_t ListOccupied(ListHandle list) {
  uint8_t* b = MemLock(list);
  if (!b) return 0;
  int32_t n = rdI32(b, kCount), occupied = 0;
  for (int32_t i = 0; i < n; ++i)
    if (slot(b, i)) ++occupied;
  MemUnlock(list);
  return occupied;
}

int32_t ListNextIndex(ListHandle list) {
  uint8_t* b = MemLock(list);
  if (!b) return 0;
  int32_t n = rdI32(b, kCount), next = n;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t off = slot(b, i);
    // An empty slot or a record with a zero length word counts as free. Without one, the result is
    // the count, which is the index ListPut takes for an append.
    if (off == 0 || rdI16(b, off) == 0) {
      next = i;
      break;
    }
  }
  MemUnlock(list);
  return next;
}

uint32_t ListBytesUsed(ListHandle list) {
  uint8_t* b = MemLock(list);
  if (!b) return 0;
  uint32_t n = rdU32(b, kUsedEnd);
  MemUnlock(list);
  return n;
}

bool ListPut(ListHandle list, int32_t index, const void* data, int16_t size, const char* text) {
  uint8_t* b = MemLock(list);
  if (!b) return false;
  int32_t count = rdI32(b, kCount), capacity = rdI32(b, kCapacity);
  MemUnlock(list);
  // An index equal to count appends; a larger one would leave a gap in the entries.
  if (index < 0 || index > count || size < 0) return false;
  // A record must at least hold its length word.
  if (size == 1 || (size == 0 && text)) return false;
  size_t textBytes = text ? std::strlen(text) + 1 : 0;
  // The length covers the fixed part, the text and its zero byte: 20 bytes with "Ann" make 24. It
  // must fit the signed 16-bit word at the start of the record.
  int64_t newLength = static_cast<int64_t>(size) + static_cast<int64_t>(textBytes);
  if (newLength > kMaxRecordLength) return false;
  if (newLength == 0 && index >= count) return false;  // nothing there to delete

  if (index >= capacity) {
    // Ten slots at a time, as lists have always grown; a long list filled
    // one record at a time grows by half its table instead, or every tenth
    // append would move all the data behind the table.
    int64_t target = index + kListGrowSlots;
    // A full table of 4096 slots, appended to at index 4096, gets max(4106, 6144) = 6144 slots.
    if (capacity >= kListGeometricFrom) target = std::max<int64_t>(target, capacity + capacity / 2);
    // The limit keeps four bytes per slot within 32 bits.
    if (target > 0x3FFFFFFF || !growTable(list, static_cast<int32_t>(target))) return false;
  }

  uint32_t blockSize = MemSize(list);
  b = MemLock(list);
  uint32_t used = rdU32(b, kUsedEnd);
  uint32_t offset = slot(b, index);
  int32_t oldLength = 0;
  // An empty slot has no old bytes, so its record starts at the end of the data with an old length
  // of 0.
  if (offset == 0)
    offset = used;
  else
    oldLength = rdI16(b, offset);
  int64_t delta = newLength - oldLength;
  if (delta != 0) {
    if (static_cast<int64_t>(used) + delta >= static_cast<int64_t>(blockSize)) {
      MemUnlock(list);
      // At least the usual 500 spare bytes; grown by half its size as well, so
      // that a list filled record by record is not copied over and over.
      uint64_t want = static_cast<uint64_t>(static_cast<int64_t>(used) + delta) + kListGrowBytes;
      uint64_t geometric = static_cast<uint64_t>(blockSize) + blockSize / 2;
      // With 4100 bytes needed in a block of 4000, want is 4600 and the geometric size 6000, so
      // 6000 is taken. If growing by half would pass 32 bits, the smaller size is tried instead.
      if (geometric > want) want = geometric > 0xFFFFFFFFull ? want : geometric;
      if (want > 0xFFFFFFFFull || !MemResize(list, static_cast<uint32_t>(want))) return false;
      b = MemLock(list);
    }
    uint32_t oldEnd = offset + static_cast<uint32_t>(oldLength);
    // This opens or closes the gap by delta bytes; for a deletion newLength is 0, so the following
    // records slide over the old one.
    std::memmove(b + offset + newLength, b + oldEnd, used - oldEnd);
    used = static_cast<uint32_t>(static_cast<int64_t>(used) + delta);
    wrU32(b, kUsedEnd, used);
    // Only records behind this one move; a record at the end of the data
    // (every append) has none behind it.
    if (oldEnd < static_cast<uint32_t>(static_cast<int64_t>(used) - delta)) {
      for (int32_t i = 0; i < count; ++i) {
        uint32_t o = slot(b, i);
        // The strict test leaves the changed record's own offset alone and also skips empty slots,
        // which hold 0.
        if (o > offset) setSlot(b, i, static_cast<uint32_t>(static_cast<int64_t>(o) + delta));
      }
    }
    // The freed tail reads as zero, as a fresh block would.
    if (delta < 0) std::memset(b + used, 0, static_cast<size_t>(-delta));
  }
  if (size > 0) {
    std::memcpy(b + offset, data, static_cast<size_t>(size));
    // The length goes in after the copy because it overwrites the first two bytes of the caller's
    // data.
    wrI16(b, offset, static_cast<int16_t>(newLength));
  }
  if (text) std::memcpy(b + offset + size, text, textBytes);
  if (newLength != 0) {
    setSlot(b, index, offset);
    if (index + 1 > count) wrI32(b, kCount, index + 1);
  } else {
    // Deleting closes up the indexes as well: removing entry 1 of 4 turns entries 2 and 3 into 1
    // and 2. Indexes held by callers beyond the deleted one are then off by one. The vacated last
    // slot is cleared.
    for (int32_t i = index; i + 1 < count; ++i) setSlot(b, i, slot(b, i + 1));
    --count;
    wrI32(b, kCount, count);
    setSlot(b, count, 0);
  }
  MemUnlock(list);
  return true;
}

bool ListReserve(ListHandle list, int32_t totalEntries, uint32_t dataBytes) {
  uint8_t* b = MemLock(list);
  if (!b || totalEntries < 0) {
    MemUnlock(list);
    return false;
  }
  int32_t capacity = rdI32(b, kCapacity);
  uint32_t used = rdU32(b, kUsedEnd);
  MemUnlock(list);
  // The capacity that putting the entries one by one would reach: the table
  // grows by 10 slots each time an index reaches the capacity.
  int64_t target = capacity;
  // Rounds the missing slots up to whole steps: capacity 10 and 25 entries give 10 + (15 + 9) / 10
  // * 10 = 30.
  if (totalEntries > capacity)
    target = capacity + (static_cast<int64_t>(totalEntries - capacity) + kListGrowSlots - 1) /
                            kListGrowSlots * kListGrowSlots;
  if (target > 0x3FFFFFFF) return false;
  if (target > capacity && !growTable(list, static_cast<int32_t>(target))) return false;
  // The used size was read before the table grew, so the bytes added to the table are counted
  // here.
  uint64_t need = static_cast<uint64_t>(used) + 4ull * static_cast<uint64_t>(target - capacity) +
                  dataBytes + kListGrowBytes;
  if (need > 0xFFFFFFFFull) return false;
  if (need > MemSize(list) && !MemResize(list, static_cast<uint32_t>(need))) return false;
  return true;
}

int16_t ListCopyOut(ListHandle list, int32_t index, void* buffer, int16_t bufferSize,
                    char* textBuffer, uint32_t textBufferSize) {
  uint8_t* b = MemLock(list);
  if (!b) return 0;
  int32_t count = rdI32(b, kCount);
  if (index < 0 || index >= count || slot(b, index) == 0) {
    MemUnlock(list);
    return 0;
  }
  uint32_t offset = slot(b, index);
  int16_t length = rdI16(b, offset);
  int32_t first = length < bufferSize ? length : bufferSize;
  if (first > 0 && buffer) std::memcpy(buffer, b + offset, static_cast<size_t>(first));
  // A record that ends within the fixed part leaves textBuffer untouched, so the caller has to set
  // it beforehand or compare the returned length with bufferSize.
  if (textBuffer && length > bufferSize && bufferSize >= 0) {
    uint32_t rest = static_cast<uint32_t>(length - bufferSize);
    if (rest > textBufferSize) rest = textBufferSize;
    std::memcpy(textBuffer, b + offset + bufferSize, rest);
    // Forces a zero at the end, so a text cut to the buffer's size is still terminated.
    if (rest > 0) textBuffer[rest - 1] = '\0';
  }
  MemUnlock(list);
  return length;
}

std::string ListRecordText(ListHandle list, int32_t index, int16_t fixedSize) {
  uint8_t* b = MemLock(list);
  if (!b) return {};
  std::string text;
  int32_t count = rdI32(b, kCount);
  if (index >= 0 && index < count && slot(b, index) != 0) {
    uint32_t offset = slot(b, index);
    int16_t length = rdI16(b, offset);
    if (length > fixedSize) {
      const char* t = reinterpret_cast<const char*>(b + offset + fixedSize);
      // The search for the zero byte stops at the record's end, so a text without one does not run
      // into the next record.
      text.assign(t, strnlen(t, static_cast<size_t>(length - fixedSize)));
    }
  }
  MemUnlock(list);
  return text;
}

void ListBounds(ListHandle list, int32_t index, ChartRect& out) {
  uint8_t* b = MemLock(list);
  if (!b) return;
  int32_t count = rdI32(b, kCount);
  // Without a record at this index, out keeps the values the caller put in.
  if (index >= 0 && index < count && slot(b, index) != 0) {
    const uint8_t* r = b + slot(b, index);
    out.left = rdI32(r, 4);
    out.top = rdI32(r, 8);
    // Extreme records must not overflow: the far edge stops at the range.
    auto edge = [](int32_t from, int32_t size) {
      return static_cast<int32_t>(std::clamp<int64_t>(int64_t{from} + size, INT32_MIN, INT32_MAX));
    };
    // The record holds width and height, not the far edges. A left of 2,000,000,000 with a width
    // of 1,000,000,000 stops at 2,147,483,647 instead of wrapping.
    out.right = edge(out.left, rdI32(r, 12));
    out.bottom = edge(out.top, rdI32(r, 16));
  }
  MemUnlock(list);
}

int32_t ListLock(ListHandle list) {
  if (g_binding.list == 0) {
    uint8_t* b = MemLock(list);
    if (!b) return 0;
    g_binding = Binding{list, b, 1};
    return rdI32(b, kCount);
  }
  if (g_binding.list == list) ++g_binding.depth;
  return rdI32(g_binding.base, kCount);
}

void ListUnlock(ListHandle list) {
  // An unlock for a list that is not bound does nothing, so a ListBinding whose lock failed can
  // still be destroyed.
  if (list == 0 || g_binding.list != list) return;
  if (--g_binding.depth <= 0) {
    MemUnlock(list);
    g_binding = Binding{};
  }
}

uint8_t* ListRecord(int32_t index) {
  // The test is against the capacity, not the count: an empty slot behind the last entry gives
  // null without the beep.
  if (!g_binding.list || index < 0 || index >= rdI32(g_binding.base, kCapacity)) {
    ui().beep(10);
    return nullptr;
  }
  uint32_t off = slot(g_binding.base, index);
  return off ? g_binding.base + off : nullptr;
}

int32_t ListBoundCount() {
  if (!g_binding.list) {
    ui().beep(10);
    return 0;
  }
  return rdI32(g_binding.base, kCount);
}

ListHandle ListBound() { return g_binding.list; }

}  // namespace q
