/*
 * Exercises memory blocks that are named by a handle and reached through the pointer a lock
 * returns. Locks are counted and a locked block refuses to grow, so each lock needs its own unlock
 * first. Handle 0 means both "no block" and "request failed", which is why the results are
 * compared with it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/memory.h"

using namespace q;

TEST(Memory, NullHandleIsHarmlessEverywhere) {
  EXPECT_EQ(MemAlloc(0), 0u);
  EXPECT_EQ(MemLock(0), nullptr);
  MemUnlock(0);
  MemFree(0);
  EXPECT_EQ(MemSize(0), 0u);
  EXPECT_EQ(MemResize(0, 10), 0u);
  EXPECT_EQ(MemDuplicate(0), 0u);
}

TEST(Memory, NewAndGrownBytesAreZero) {
  MemHandle h = MemAlloc(1000);
  ASSERT_NE(h, 0u);
  uint8_t* p = MemLock(h);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0);
  std::memset(p, 0xAB, 1000);
  MemUnlock(h);
  ASSERT_EQ(MemResize(h, 2000), h);
  p = MemLock(h);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0xAB);
  for (int i = 1000; i < 2000; ++i) ASSERT_EQ(p[i], 0);
  MemUnlock(h);
  // Resizing to 0 refuses and leaves the block alone.
  EXPECT_EQ(MemResize(h, 0), 0u);
  EXPECT_EQ(MemSize(h), 2000u);
  MemFree(h);
  EXPECT_FALSE(MemIsValid(h));
}

TEST(Memory, DuplicateIsIndependent) {
  MemHandle a = MemAlloc(16);
  MemLock(a)[3] = 7;
  MemUnlock(a);
  MemHandle b = MemDuplicate(a, 0);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(MemSize(b), 16u);
  EXPECT_EQ(MemLock(b)[3], 7);
  MemLock(b)[3] = 9;
  // Block b was locked twice, once to read and once to write, so it takes two unlocks.
  MemUnlock(b);
  MemUnlock(b);
  EXPECT_EQ(MemLock(a)[3], 7);
  MemUnlock(a);
  MemFree(a);
  MemFree(b);
}

TEST(Memory, LockedBlockDoesNotMoveAndFailedGrowthKeepsIt) {
  MemHandle h = MemAlloc(8);
  uint8_t* p = MemLock(h);
  p[0] = 1;
  EXPECT_EQ(MemResize(h, 1 << 20), 0u);  // locked: refused
  EXPECT_EQ(MemSize(h), 8u);
  EXPECT_EQ(MemLock(h), p);
  EXPECT_EQ(MemLockCount(h), 2);
  MemUnlock(h);
  MemUnlock(h);
  // With both locks released, the refusals below come from the forced failure alone; -1 ends it,
  // and the old byte must still be there.
  SetMemFailAfter(0);
  EXPECT_EQ(MemResize(h, 64), 0u);
  EXPECT_EQ(MemAlloc(4), 0u);
  SetMemFailAfter(-1);
  EXPECT_EQ(MemLock(h)[0], 1);
  MemUnlock(h);
  MemFree(h);
}

TEST(Memory, FreeSpaceProbeCanBeReplaced) {
  EXPECT_GT(MemFreeSpace(), 0u);
  SetMemFreeSpaceProbe([] { return 1234u; });
  EXPECT_EQ(MemFreeSpace(), 1234u);
  SetMemFreeSpaceProbe({});
}
