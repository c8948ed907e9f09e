// ChartObjectList: a growable, indexed list of variable-length records kept in
// one memory block. The block layout is also the record part of a chart file:
//
//   0  u32 usedEnd      bytes in use (header + offset table + records)
//   4  "COBJ"
//   8  kind             "BOXS", "CAPS", "PICT" or "EVEN"
//  12  i32 capacity     slots in the offset table
//  16  i32 count        entries (slots 0..count-1)
//  20  i32 growBytes    500
//  24  i32 growSlots    10
//  28  u32[capacity]    offset of each record from the block start, 0 = empty
//  ..  records          each starts with its i16 length
#pragma once
#include <cstdint>
#include <string>

#include "foundation/layout.h"
#include "foundation/memory.h"

namespace q {

using ListHandle = MemHandle;

constexpr uint32_t kListHeaderSize = 28;
// The tags are four characters without a terminating zero: write and compare
// them through data(), never by assigning text.
#define Q_LIST_HEADER_FIELDS(S, B, C, T, A, P, R) \
  S(usedEnd, uint32_t, 0)                         \
  C(tag, 4, 4)                                    \
  C(kind, 8, 4)                                   \
  S(capacity, int32_t, 12)                        \
  S(count, int32_t, 16)                           \
  S(growBytes, int32_t, 20)                       \
  S(growSlots, int32_t, 24)
QL_DECLARE(ListHeader, kListHeaderSize, Q_LIST_HEADER_FIELDS)
constexpr char kListTag[4] = {'C', 'O', 'B', 'J'};
// Fills the header of a list block with no entries and `slots` empty slots.
void InitListHeader(ListHeader h, int32_t slots, const char kind[4]);
constexpr int32_t kListGrowBytes = 500;
constexpr int32_t kListGrowSlots = 10;
constexpr int kMaxRecordLength = 32767;

struct ChartRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ChartRect&) const = default;
};

ListHandle ListCreate(int32_t slots, uint32_t dataBytes, const char kind[4]);
void ListDestroy(ListHandle list);
int32_t ListCount(ListHandle list);
int32_t ListCapacity(ListHandle list);
int32_t ListOccupied(ListHandle list);
int32_t ListNextIndex(ListHandle list);
uint32_t ListBytesUsed(ListHandle list);

// Stores (index == count), replaces (index < count) or, with size 0 and no
// text, deletes the record at index. Returns false when nothing was changed:
// an index beyond count, a record longer than 32767 bytes, a deletion of an
// entry that does not exist, or a block that could not grow.
bool ListPut(ListHandle list, int32_t index, const void* data, int16_t size, const char* text);
// Prepares a list for being filled up to `totalEntries` entries with about
// `dataBytes` more record bytes: the table is grown at once to the capacity
// that putting the entries one at a time would reach (so the block ends up
// byte for byte the same) and the block to hold the data, so that appending
// moves nothing. False when memory is short.
bool ListReserve(ListHandle list, int32_t totalEntries, uint32_t dataBytes);
// Copies the record's first min(bufferSize, length) bytes into buffer and,
// when textBuffer is given, the rest of the record (its text and zero byte).
// textBufferSize bounds that copy. Returns the record length, 0 for none.
int16_t ListCopyOut(ListHandle list, int32_t index, void* buffer, int16_t bufferSize,
                    char* textBuffer = nullptr, uint32_t textBufferSize = 32768);
// The text behind a record's fixed part ("" when there is none).
std::string ListRecordText(ListHandle list, int32_t index, int16_t fixedSize);
void ListBounds(ListHandle list, int32_t index, ChartRect& out);

// The one program-wide binding for in-place access while iterating.
int32_t ListLock(ListHandle list);
void ListUnlock(ListHandle list);
uint8_t* ListRecord(int32_t index);
int32_t ListBoundCount();
ListHandle ListBound();

// RAII form of ListLock/ListUnlock.
class ListBinding {
 public:
  explicit ListBinding(ListHandle list) : list_(list), count_(ListLock(list)) {}
  ~ListBinding() { ListUnlock(list_); }
  ListBinding(const ListBinding&) = delete;
  ListBinding& operator=(const ListBinding&) = delete;
  int32_t count() const { return count_; }
  uint8_t* operator[](int32_t i) const { return ListRecord(i); }

 private:
  ListHandle list_;
  int32_t count_;
};

}  // namespace q
