/*
 * Checks a list of variable-length records packed into one memory block: a header, a table of
 * slots, then the records without gaps. Each slot holds the offset of its record from the start of
 * the block, so putting, replacing, deleting or enlarging the table must move the later records
 * and correct their slots together. The tests act through the list functions and then read the raw
 * bytes to see that both agree. Binding a list is state shared by all lists, and its locks must be
 * paired.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/record_list.h"
#include "support/test_ports.h"

using namespace q;

namespace {

// Reads the header straight from the block: used end at 0, capacity at 12, count at 16, slots of
// four bytes from 28. Each read takes and releases its own lock, so the view keeps no pointer that
// a resize could leave dangling and does not disturb the lock count.
struct ListView {
  ListHandle h;
  uint32_t usedEnd() { return rd(0); }
  int32_t capacity() { return static_cast<int32_t>(rd(12)); }
  int32_t count() { return static_cast<int32_t>(rd(16)); }
  uint32_t slot(int i) { return rd(28 + 4 * i); }
  uint32_t rd(size_t off) {
    uint32_t v = rdU32(MemLock(h), off);
    MemUnlock(h);
    return v;
  }
  int16_t lengthAt(uint32_t off) {
    int16_t v = rdI16(MemLock(h), off);
    MemUnlock(h);
    return v;
  }
  // The records cover the region behind the table exactly.
  void checkInvariants() {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on
    // after a broken invariant.
    uint64_t sum = 0;
    for (int i = 0; i < count(); ++i) {
      ASSERT_NE(slot(i), 0u) << i;
      // The length is widened as unsigned, so it cannot be subtracted from the sum by sign
      // extension.
      sum += static_cast<uint16_t>(lengthAt(slot(i)));
    }
    for (int i = count(); i < capacity(); ++i) ASSERT_EQ(slot(i), 0u) << i;
    ASSERT_EQ(28u + 4u * capacity() + sum, usedEnd());
    // The used end must stay strictly below the block size, so at least one byte is always spare.
    ASSERT_LT(usedEnd(), MemSize(h));
  }
};

// The first two bytes stay zero here; ListPut fills in the total length when it stores the record.
std::vector<uint8_t> record(int16_t size, int32_t tag) {
  std::vector<uint8_t> r(static_cast<size_t>(size), 0);
  wrI32(r.data(), 4, tag);  // x carries a tag to follow the record
  return r;
}

// Returns -999 when nothing could be copied, a value that no record here carries as its tag.
int32_t tagOf(ListHandle h, int index) {
  uint8_t buf[308];
  if (ListCopyOut(h, index, buf, 308) == 0) return -999;
  return rdI32(buf, 4);
}

}  // namespace

TEST(RecordList, NewListLayout) {
  ListHandle h = ListCreate(10, 1000, "CAPS");
  ListView v{h};
  // Ten slots end at 28 + 4 * 10 = 68, where the first record will start; the 1000 bytes asked for
  // come on top.
  EXPECT_EQ(MemSize(h), 1068u);
  EXPECT_EQ(v.usedEnd(), 68u);
  EXPECT_EQ(v.count(), 0);
  EXPECT_EQ(v.capacity(), 10);
  uint8_t* b = MemLock(h);
  EXPECT_EQ(std::memcmp(b + 4, "COBJCAPS", 8), 0);
  EXPECT_EQ(rdI32(b, 20), 500);
  EXPECT_EQ(rdI32(b, 24), 10);
  MemUnlock(h);
  ListDestroy(h);
}

TEST(RecordList, PutReplaceDeleteMoveAndRenumber) {
  ListHandle h = ListCreate(10, 1000, "BOXS");
  ListView v{h};
  auto r0 = record(308, 100);
  ASSERT_TRUE(ListPut(h, 0, r0.data(), 308, "abc"));
  // The stored length counts the text and its closing zero: 308 + 3 + 1 = 312, which moves the
  // used end from 68 to 380.
  EXPECT_EQ(v.lengthAt(v.slot(0)), 312);
  EXPECT_EQ(v.count(), 1);
  EXPECT_EQ(v.slot(0), 68u);
  EXPECT_EQ(v.usedEnd(), 380u);
  auto r1 = record(308, 101), r2 = record(308, 102);
  ASSERT_TRUE(ListPut(h, 1, r1.data(), 308, "de"));
  ASSERT_TRUE(ListPut(h, 2, r2.data(), 308, nullptr));
  uint32_t s1 = v.slot(1), s2 = v.slot(2);

  // A longer text in record 0 moves 1 and 2 behind it.
  ASSERT_TRUE(ListPut(h, 0, r0.data(), 308, "abcdefgh"));
  // "abcdefgh" is five characters longer than "abc", so both later records move by five bytes.
  EXPECT_EQ(v.slot(1), s1 + 5);
  EXPECT_EQ(v.slot(2), s2 + 5);
  EXPECT_EQ(ListRecordText(h, 0, 308), "abcdefgh");
  EXPECT_EQ(ListRecordText(h, 1, 308), "de");
  v.checkInvariants();

  // Deleting entry 1 renumbers entry 2.
  uint32_t used = v.usedEnd();
  ASSERT_TRUE(ListPut(h, 1, nullptr, 0, nullptr));
  EXPECT_EQ(v.count(), 2);
  EXPECT_EQ(tagOf(h, 1), 102);
  EXPECT_EQ(v.slot(2), 0u);
  // The deleted record took 308 bytes plus "de" and its closing zero, 311 in all.
  EXPECT_EQ(v.usedEnd(), used - 311);
  v.checkInvariants();
  ListDestroy(h);
}

TEST(RecordList, RefusedPutsChangeNothing) {
  ListHandle h = ListCreate(10, 1000, "BOXS");
  ListView v{h};
  auto r = record(308, 1);
  // Deleting on an empty list or past the end, putting beyond count, and a
  // record longer than 32767 bytes are all refused.
  EXPECT_FALSE(ListPut(h, 0, nullptr, 0, nullptr));
  EXPECT_FALSE(ListPut(h, 1, r.data(), 308, nullptr));
  // With the closing zero this makes 32768 bytes, one more than a signed 16-bit length can hold;
  // dropping one character below makes it fit.
  std::string huge(32767 - 308, 'x');
  EXPECT_FALSE(ListPut(h, 0, r.data(), 308, huge.c_str()));
  EXPECT_EQ(v.count(), 0);
  EXPECT_EQ(v.usedEnd(), 68u);
  huge.pop_back();
  EXPECT_TRUE(ListPut(h, 0, r.data(), 308, huge.c_str()));  // exactly 32767
  EXPECT_EQ(v.lengthAt(v.slot(0)), 32767);
  EXPECT_FALSE(ListPut(h, 1, nullptr, 0, nullptr));
  EXPECT_EQ(v.count(), 1);
  v.checkInvariants();
  ListDestroy(h);
}

TEST(RecordList, GrowingTheTableShiftsEveryRecord) {
  ListHandle h = ListCreate(2, 100, "PICT");
  ListView v{h};
  auto a = record(88, 1), b = record(88, 2), c = record(88, 3);
  ASSERT_TRUE(ListPut(h, 0, a.data(), 88, nullptr));
  ASSERT_TRUE(ListPut(h, 1, b.data(), 88, nullptr));
  uint32_t s0 = v.slot(0), s1 = v.slot(1);
  ASSERT_TRUE(ListPut(h, 2, c.data(), 88, nullptr));  // index == capacity
  EXPECT_EQ(v.capacity(), 12);
  // Ten new slots of four bytes push each record 40 bytes further back.
  EXPECT_EQ(v.slot(0), s0 + 40);
  EXPECT_EQ(v.slot(1), s1 + 40);
  EXPECT_EQ(tagOf(h, 0), 1);
  EXPECT_EQ(tagOf(h, 2), 3);
  v.checkInvariants();
  ListDestroy(h);
}

TEST(RecordList, ManyPutsKeepInvariants) {
  ListHandle h = ListCreate(1, 10, "BOXS");
  ListView v{h};
  for (int i = 0; i < 300; ++i) {
    auto r = record(308, i);
    std::string text(static_cast<size_t>(i % 17), 'a' + i % 26);
    ASSERT_TRUE(ListPut(h, i, r.data(), 308, text.c_str()));
  }
  // Replacements go both ways: record 7 grows from 7 to 16 characters, record 14 loses its 14.
  for (int i = 0; i < 300; i += 7) {
    auto r = record(308, 1000 + i);
    ASSERT_TRUE(ListPut(h, i, r.data(), 308, i % 2 ? "longer text here" : nullptr));
  }
  // The count is read again on each pass, so the index stays in range while the list shrinks from
  // 300 to 250.
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(ListPut(h, (i * 13) % ListCount(h), nullptr, 0, nullptr));
  EXPECT_EQ(ListCount(h), 250);
  EXPECT_EQ(ListOccupied(h), 250);
  EXPECT_EQ(ListNextIndex(h), 250);
  v.checkInvariants();
  ListDestroy(h);
}

TEST(RecordList, CopyOutSplitsFixedPartAndText) {
  ListHandle h = ListCreate(10, 1000, "CAPS");
  auto r = record(236, 42);
  ListPut(h, 0, r.data(), 236, "line1\rline2");
  uint8_t buf[236];
  char text[64] = {};
  // The text is 11 characters and its closing zero makes 12; the length field copied out includes
  // them too.
  EXPECT_EQ(ListCopyOut(h, 0, buf, 236, text), 236 + 12);
  EXPECT_EQ(rdI16(buf, 0), 248);
  EXPECT_STREQ(text, "line1\rline2");
  ChartRect rect;
  wrI32(r.data(), 8, 5);
  wrI32(r.data(), 12, 20);
  wrI32(r.data(), 16, 30);
  ListPut(h, 0, r.data(), 236, nullptr);
  ListBounds(h, 0, rect);
  // The record stores x, y, width and height, the rectangle its edges: 42 + 20 = 62 and 5 + 30 =
  // 35.
  EXPECT_EQ(rect, (ChartRect{42, 5, 62, 35}));
  // Extreme coordinates stop at the range instead of overflowing.
  wrI32(r.data(), 4, INT32_MAX - 10);
  wrI32(r.data(), 8, INT32_MIN + 5);
  wrI32(r.data(), 16, -30);
  ListPut(h, 0, r.data(), 236, nullptr);
  ListBounds(h, 0, rect);
  EXPECT_EQ(rect, (ChartRect{INT32_MAX - 10, INT32_MIN + 5, INT32_MAX, INT32_MIN}));
  ListDestroy(h);
}

TEST(RecordList, BindingNestsAndBeeps) {
  test::ScopedUi ui;
  ListHandle a = ListCreate(10, 1000, "BOXS"), b = ListCreate(10, 1000, "CAPS");
  auto r = record(308, 5);
  ListPut(a, 0, r.data(), 308, nullptr);
  ListPut(a, 1, r.data(), 308, nullptr);
  ListPut(b, 0, r.data(), 308, nullptr);

  EXPECT_EQ(ListLock(a), 2);
  EXPECT_EQ(ListLock(a), 2);
  ListUnlock(a);
  EXPECT_EQ(ListBound(), a);
  // List b has one record, so the answer 2 can only be the count of a. The call still needs its
  // own unlock, which leaves a bound.
  EXPECT_EQ(ListLock(b), 2);  // another list bound: returns A's count
  EXPECT_EQ(ListBound(), a);
  ListUnlock(b);
  EXPECT_NE(ListRecord(0), nullptr);
  EXPECT_EQ(ListRecord(2), nullptr);  // empty slot below capacity: no beep
  EXPECT_TRUE(ui.ui.beeps.empty());
  EXPECT_EQ(ListRecord(-1), nullptr);
  EXPECT_EQ(ListRecord(10), nullptr);
  EXPECT_EQ(ui.ui.beeps, (std::vector<unsigned>{10, 10}));
  ListUnlock(a);
  EXPECT_EQ(ListBound(), 0u);
  EXPECT_EQ(MemLockCount(a), 0);
  EXPECT_EQ(ListBoundCount(), 0);
  EXPECT_EQ(ui.ui.beeps.size(), 3u);
  ListDestroy(a);
  ListDestroy(b);
}

TEST(RecordList, ReserveGivesTheSameBytesAsGrowingOneByOne) {
  auto fill = [](ListHandle h, int n) {
    for (int i = 0; i < n; ++i) {
      auto r = record(308, i);
      std::string text(static_cast<size_t>(i % 5), 'x');
      ListPut(h, i, r.data(), 308, text.c_str());
    }
  };
  // The sizes lie on both sides of the first capacity of 10, so 11 and 37 make the table grow.
  for (int n : {0, 5, 10, 11, 37}) {
    ListHandle a = ListCreate(10, 100, "BOXS"), b = ListCreate(10, 100, "BOXS");
    fill(a, n);
    ASSERT_TRUE(ListReserve(b, n, 20000));
    fill(b, n);
    ASSERT_EQ(ListBytesUsed(a), ListBytesUsed(b)) << n;
    EXPECT_EQ(ListCapacity(a), ListCapacity(b)) << n;
    // Only the used bytes are compared, since the spare space behind them may differ; the check of
    // equal sizes above must come first.
    EXPECT_EQ(std::memcmp(MemLock(a), MemLock(b), ListBytesUsed(a)), 0) << n;
    MemUnlock(a);
    MemUnlock(b);
    ListDestroy(a);
    ListDestroy(b);
  }
}
