// The command table's rows against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "document/preferences.h"
#include "document/records.h"
#include "tree/command_table.h"
#include "tree/tree_fixture.h"

using namespace q;
using q::test::ChartDoc;

// Walks every row of the command table and checks it against the others. The first test takes the
// static side, that ids, lookup and bars agree. The second sets chart fields and preferences to a
// range of values, runs each row's marking rule on them, and looks the returned id up again
// through FindCommand.
TEST(CommandTable, EachCommandHasOneRowAndItemsSitInABar) {
  std::set<int> seen;
  for (const CommandInfo& row : CommandTable()) {
    SCOPED_TRACE(Id(row.id));
    EXPECT_TRUE(seen.insert(Id(row.id)).second) << "a second row";
    EXPECT_EQ(FindCommand(Id(row.id)), &row);
    EXPECT_EQ(row.text || row.keys, row.bars != kNoBar);
    EXPECT_TRUE(!row.timelineText || (row.bars & kTimelineBar));
  }
  // An id of 0 must stay unused, since a marking rule returns 0 when it marks nothing.
  EXPECT_EQ(FindCommand(0), nullptr);
  EXPECT_EQ(FindCommand(150), nullptr);
}

// Whatever the chart holds, even values out of range, a rule marks nothing,
// leaves the marks, or marks an item of its own setting in a bar the item
// shares.
TEST(CommandTable, MarksStayAmongTheItemsOfTheirSetting) {
  const auto savedPrefs = std::to_array(prefs().bytes);
  ChartDoc chart(kDescendant, {{}});
  ChartDocRef d = CurrentDoc();
  d.timeline() = MemAlloc(TimelineHeader::kSize);
  // The casts turn -1 into 65535 in the unsigned fields, while the signed border width runs from
  // -2 to 14.
  for (int v = -1; v <= 15; ++v) {
    d.orientation() = static_cast<uint16_t>(v);
    d.dragMode() = static_cast<uint16_t>(v);
    d.zoom() = static_cast<uint16_t>(v);
    d.trimMode() = static_cast<uint16_t>(v);
    prefs().fields().borderWidth() = static_cast<int16_t>(v - 1);
    prefs().fields().shadowDepth() = static_cast<uint16_t>(v);
    {
      // The inner scope releases the timeline block before the rules run.
      MemLockGuard lock(d.timeline());
      TimelineHeader th(lock.bytes());
      th.barHeight() = static_cast<uint16_t>(v);
      th.barShadowDepth() = static_cast<uint16_t>(v);
    }
    for (bool timeline : {false, true}) {
      const CommandState state{d, timeline, false};
      for (const CommandInfo& row : CommandTable()) {
        if (!row.marked) continue;
        const int marked = row.marked(state);
        if (marked == 0 || marked == kKeepMarks) continue;
        const CommandInfo* other = FindCommand(marked);
        ASSERT_NE(other, nullptr) << Id(row.id) << " marks " << marked;
        // Items of one setting share a marking rule, so comparing the function pointers shows
        // whether both belong to the same setting.
        EXPECT_EQ(other->marked, row.marked) << Id(row.id) << " marks " << marked;
        EXPECT_TRUE(other->bars & row.bars) << Id(row.id) << " marks " << marked;
      }
    }
  }
  std::copy(savedPrefs.begin(), savedPrefs.end(), prefs().bytes);
}
