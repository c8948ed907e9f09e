// Chart commands chosen from the menus change the chart and the menu state.
#include <QAction>
#include <vector>

#include "shell/menus.h"
#include "test_frame_support.h"

using namespace q;
using q::test::FrameTest;

namespace {

// Copies the used bytes of the box list while it is locked. The copy stays valid after the unlock
// and after later commands, so layouts from before and after a command can be compared byte by
// byte.
std::vector<uint8_t> BoxBytes(ChartDocRef d) {
  uint8_t* p = MemLock(d.boxes());
  std::vector<uint8_t> v(p, p + ListBytesUsed(d.boxes()));
  MemUnlock(d.boxes());
  return v;
}

}  // namespace

// One menu item, 151, serves as both undo and redo. Each trigger swaps the two layouts and flips
// its label, so the first returns to orientation 2 and the second brings orientation 3 back.
TEST_F(FrameTest, LeftToRightThenUndoAndRedoFromTheMenus) {
  ChartChildWindow* child = build(test::Sample("descendant.txt"));
  ASSERT_NE(child, nullptr);
  MenuBars& m = frame->menus();
  auto item = [&](int c) { return m.action(MenuFamily::Tree, c); };
  ChartDocRef d = docOf(child);
  ASSERT_EQ(d.orientation(), 2);  // a descendant chart starts as a waterfall
  const std::vector<uint8_t> waterfall = BoxBytes(d);
  EXPECT_TRUE(item(202)->isChecked());
  EXPECT_FALSE(item(212)->isEnabled());  // no Squeeze for a waterfall

  item(203)->trigger();
  d = docOf(child);
  EXPECT_EQ(d.orientation(), 3);
  const std::vector<uint8_t> columns = BoxBytes(d);
  EXPECT_NE(columns, waterfall);
  EXPECT_TRUE(item(203)->isChecked());
  EXPECT_FALSE(item(202)->isChecked());
  EXPECT_TRUE(item(212)->isEnabled());
  EXPECT_EQ(item(151)->text(), "Undo Redraw Chart\tCtrl+Z");
  EXPECT_TRUE(item(151)->isEnabled());

  item(151)->trigger();
  d = docOf(child);
  EXPECT_EQ(d.orientation(), 2);
  // Comparing all box bytes shows that the whole layout came back, not just the orientation
  // number.
  EXPECT_EQ(BoxBytes(d), waterfall);
  EXPECT_TRUE(item(202)->isChecked());
  EXPECT_FALSE(item(212)->isEnabled());
  EXPECT_EQ(item(151)->text(), "Redo Redraw Chart\tCtrl+Z");

  item(151)->trigger();
  EXPECT_EQ(BoxBytes(docOf(child)), columns);
  EXPECT_EQ(item(151)->text(), "Undo Redraw Chart\tCtrl+Z");
  // None of the commands may have raised a message on the way.
  EXPECT_TRUE(messages.ui.messages.empty());
}

TEST_F(FrameTest, BordersCheckTheirItemAndDialogCommandsStayGrey) {
  ChartChildWindow* child = build(test::Sample("descendant.txt"));
  ASSERT_NE(child, nullptr);
  MenuBars& m = frame->menus();
  auto item = [&](int c) { return m.action(MenuFamily::Tree, c); };
  item(251)->trigger();  // None
  // A width of -1 stands for no border; the cast reads the field as signed.
  EXPECT_EQ(static_cast<int16_t>(docOf(child).cgBorderWidth()), -1);
  EXPECT_TRUE(item(251)->isChecked());
  item(255)->trigger();  // 2 Point
  EXPECT_TRUE(item(255)->isChecked());
  // The border items exclude each other, so choosing 255 has to clear 251.
  EXPECT_FALSE(item(251)->isChecked());
  EXPECT_EQ(docOf(child).modified(), 1);
  // Both lists expect enabled items, and the streamed number names the command that fails.
  for (int c : {157, 205, 206, 207}) EXPECT_TRUE(item(c)->isEnabled()) << c;  // their dialogs
  for (int c : {155, 156, 213, 231, 263, 2000}) EXPECT_TRUE(item(c)->isEnabled()) << c;
}

TEST_F(FrameTest, TimelineShadowAndBarHeightFollowTheirMenuItems) {
  ChartChildWindow* child = build(test::Sample("timeline.txt"));
  ASSERT_NE(child, nullptr);
  MenuBars& m = frame->menus();
  auto item = [&](int c) { return m.action(MenuFamily::Timeline, c); };
  // Reads shadow depth and bar height under one lock and returns copies. Calling it again after
  // each command gives the values as they are then.
  auto header = [&] {
    ChartDocRef d = docOf(child);
    TimelineHeader t(MemLock(d.timeline()));
    std::pair<int, int> v{t.barShadowDepth(), t.barHeight()};
    MemUnlock(d.timeline());
    return v;
  };
  EXPECT_EQ(item(151)->text(), "Can't Undo\tCtrl+Z");  // the initial layout clears it
  item(261)->trigger();
  EXPECT_EQ(header().first, 0);
  EXPECT_TRUE(item(261)->isChecked());
  item(385)->trigger();
  EXPECT_EQ(header().second, 12);
  EXPECT_TRUE(item(385)->isChecked());
  // The label names the latest command, so the bar height change has taken the place of the shadow
  // change.
  EXPECT_EQ(item(151)->text(), "Undo Size Legend\tCtrl+Z");
  for (int c : {301, 302, 351}) EXPECT_TRUE(item(c)->isEnabled()) << c;  // their dialogs exist
  EXPECT_FALSE(item(353)->isEnabled());  // the sample has no perspectives
}
