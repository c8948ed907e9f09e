// The chart command dispatcher on tree and timeline charts.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "document/preferences.h"
#include "foundation/messages.h"
#include "support/test_ports.h"
#include "timeline/perspectives.h"
#include "timeline/timeline_fixture.h"
#include "tree/chart_commands.h"
#include "tree/layout_hooks.h"
#include "tree/tree_fixture.h"
#include "tree/undo.h"

using namespace q;
using q::test::ChartDoc;

namespace {

// Stands in for the chart window and only counts the calls, so a test can check that a command
// asked for a repaint or a scroll.
struct CountingView : ChartViewHooks {
  int repaints = 0, resets = 0, scrolls = 0;
  void resetChartView(bool) override { ++resets; }
  void scrollToSourceBox() override { ++scrolls; }
  void repaint() override { ++repaints; }
};

// The hooks are kept by address, so the destructor takes them out before the view goes away.
// Without that, a later command would call into a dead object.
struct ViewScope {
  ViewScope() { setChartViewHooks(&view); }
  ~ViewScope() { setChartViewHooks(nullptr); }
  CountingView view;
};

// The program-wide defaults the commands change, put back after each test.
struct PrefsScope {
  // All bytes are copied, so a test need not know which defaults its commands change.
  PrefsScope() { std::copy(std::begin(prefs().bytes), std::end(prefs().bytes), saved); }
  ~PrefsScope() { std::copy(std::begin(saved), std::end(saved), prefs().bytes); }
  uint8_t saved[kPrefSize];
};

// Returns the value and not a reference, because the binding ends with the function.
int16_t BorderOf(int32_t i) {
  ListBinding b(CurrentDoc().boxes());
  return BoxRecord(b[i]).borderWidth();
}

// The menu text shows both the kind of the step and whether it is to be undone or redone, so one
// comparison covers both.
std::string UndoText() {
  std::string t;
  UndoMenuText(CurrentDoc(), t);
  return t;
}

}  // namespace

TEST(ChartCommand, BorderCodesGoToTheChartTheDefaultAndEveryBox) {
  PrefsScope keep;
  ViewScope views;
  ChartDoc chart(1, {{}, {}, {}}, 1);
  const struct {
    int command;
    int16_t code;
  } cases[] = {{251, -1}, {253, 0}, {254, 1}, {255, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Cleared in each round, otherwise the mark left by the first command would hide a later one
    // that forgets to set it.
    chart.doc().modified() = 0;
    ASSERT_EQ(ChartCommand(c.command), 1);
    // Read as a signed number, so that the code -1 compares equal.
    EXPECT_EQ(static_cast<int16_t>(chart.doc().cgBorderWidth()), c.code);
    EXPECT_EQ(LastBorderCode(), c.code);
    for (int32_t i = 0; i < chart.count(); ++i) EXPECT_EQ(BorderOf(i), c.code);
    EXPECT_EQ(chart.doc().modified(), 1);
  }
  // One repaint for each of the four commands, not one for each box.
  EXPECT_EQ(views.view.repaints, 4);
  EXPECT_EQ(chart.doc().undo(), 0u);  // borders leave the undo step alone
}

TEST(ChartCommand, TreeShadowDepthIsRememberedAndGivenToEveryBox) {
  PrefsScope keep;
  // The two boxes start with different depths, neither of them 3, so both must really be written.
  ChartDoc chart(1, {{.sd = 1}, {.sd = 4}}, 1);
  ASSERT_EQ(ChartCommand(265), 1);
  EXPECT_EQ(LastTreeShadowDepth(), 3);
  EXPECT_EQ(chart.box(0).sd, 3);
  EXPECT_EQ(chart.box(1).sd, 3);
  ASSERT_EQ(ChartCommand(261), 1);
  EXPECT_EQ(LastTreeShadowDepth(), 0);
  EXPECT_EQ(chart.box(1).sd, 0);
}

TEST(ChartCommand, CommandsWithoutTheirDialogOrOutsideTheTableAreNotHandled) {
  ChartDoc chart(1, {{}}, 1);
  for (int c : {106, 157, 158, 205, 206, 207, 301, 302, 303, 351, 352, 354, 355, 357, 366, 386, 150,
                9999}) {
    SCOPED_TRACE(c);
    // The command and the query must agree: what ChartCommand does not handle, ChartCommandHandles
    // must also deny.
    EXPECT_EQ(ChartCommand(c), 0);
    EXPECT_FALSE(ChartCommandHandles(c));
  }
}

// These commands return 1, so they count as handled, unlike those in the test above, but nothing
// in the chart may change.
TEST(ChartCommand, TimelineOnlyCommandsDoNothingInATreeChart) {
  ChartDoc chart(1, {{}, {}}, 1);
  RecordUndo(0, kUndoMoveBox);
  // The handle itself is compared later, so replacing the step with an equal one would be noticed
  // too.
  const MemHandle undo = chart.doc().undo();
  const std::vector<uint8_t> before = chart.listBytes();
  chart.doc().modified() = 0;
  for (int c : {309, 361, 365, 381, 331, 353}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(ChartCommand(c), 1);
  }
  EXPECT_EQ(chart.listBytes(), before);
  EXPECT_EQ(chart.doc().undo(), undo);
  EXPECT_EQ(chart.doc().modified(), 0);
}

TEST(ChartCommand, DragModeTrimAndUndoThroughTheMenu) {
  ViewScope views;
  ChartDoc chart(1, {{}, {}}, 2);
  // Starts from a value other than the 3 that command 233 sets, so that undo and redo have
  // something to switch between.
  chart.doc().trimMode() = 1;
  ASSERT_EQ(ChartCommand(183), 1);
  EXPECT_EQ(chart.doc().dragMode(), 3);

  chart.doc().modified() = 0;
  ASSERT_EQ(ChartCommand(233), 1);  // Justify
  EXPECT_EQ(chart.doc().trimMode(), 3);
  EXPECT_EQ(chart.doc().modified(), 1);
  EXPECT_EQ(UndoText(), "Undo Trim Boxes");
  // Command 151 works both ways: it undoes the step, and run again it redoes it. Undo also brings
  // back the modified mark, which was 0 before the trim.
  ASSERT_EQ(ChartCommand(151), 1);
  EXPECT_EQ(chart.doc().trimMode(), 1);
  EXPECT_EQ(chart.doc().modified(), 0);
  EXPECT_EQ(UndoText(), "Redo Trim Boxes");
  ASSERT_EQ(ChartCommand(151), 1);
  EXPECT_EQ(chart.doc().trimMode(), 3);

  ASSERT_EQ(ChartCommand(213), 1);
  EXPECT_EQ(views.view.scrolls, 1);
}

// The three bars are added in an order that is sorted neither by name, by birth, nor by age. The
// lives last 50, 80 and 10 years, so each sort has a clear result.
struct TimelineCommandTest : test::TimelineFixture {
  void SetUp() override {
    // The base class goes first, since the document and header used below come from it.
    TimelineFixture::SetUp();
    doc.orientation() = 1;
    AddBar(1900, 1950, "Cole");
    AddBar(1880, 1960, "Abel");
    AddBar(1920, 1930, "Bell");
    LayoutTimeline(0);
  }
  test::ScopedUi ui;
  PrefsScope keep;
};

TEST_F(TimelineCommandTest, ShadowDepthNoneGoesToTheHeaderAndEveryBar) {
  // Trees and timelines share the command numbers but keep separate defaults, so the tree value is
  // noted to prove it stays.
  const uint16_t treeDepth = LastTreeShadowDepth();
  ASSERT_EQ(ChartCommand(261), 1);
  EXPECT_EQ(header.barShadowDepth(), 0);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Bar(i).shadowDepth(), 0);
  EXPECT_EQ(LastTreeShadowDepth(), treeDepth);  // the tree default is not touched
  ASSERT_EQ(ChartCommand(269), 1);
  EXPECT_EQ(header.barShadowDepth(), 7);
  EXPECT_EQ(Bar(2).shadowDepth(), 7);
}

TEST_F(TimelineCommandTest, SortRemembersTheKeyAndShiftSortsDescending) {
  ASSERT_EQ(ChartCommand(333), 1);  // Age
  // On a timeline the dragMode field holds the sort key: 333 stores 3 and 332 stores 2.
  EXPECT_EQ(doc.dragMode(), 3);
  EXPECT_EQ(Name(0), "Bell");
  EXPECT_EQ(Name(2), "Abel");
  // The death years are 1960, 1950 and 1930, so the latest first puts Abel at the top and Bell at
  // the end.
  ASSERT_EQ(ChartCommand(332, {.shift = true}), 1);  // Death Date, latest first
  EXPECT_EQ(doc.dragMode(), 2);
  EXPECT_EQ(Name(0), "Abel");
  EXPECT_EQ(Name(2), "Bell");
}

TEST_F(TimelineCommandTest, BarHeightAndWidthTakeASizeLegendStepThatUndoes) {
  ASSERT_EQ(ChartCommand(384), 1);
  EXPECT_EQ(header.barHeight(), 11);
  EXPECT_EQ(UndoText(), "Undo Size Legend");

  // Measured after the bar height change, so the undo below must take back only the page width and
  // not both steps.
  const int32_t width = header.width(), height = header.height();
  ASSERT_EQ(ChartCommand(362), 1);  // two pages wide
  EXPECT_GT(header.width(), width);
  ASSERT_EQ(ChartCommand(151), 1);
  EXPECT_EQ(header.width(), width);
  EXPECT_EQ(header.height(), height);
}

TEST_F(TimelineCommandTest, DeleteAllPerspectivesAsksFirstAndCanBeUndone) {
  uint8_t buf[kEventFixedSize] = {};
  // The first two bytes of the record hold its length, which the list entry needs to be well
  // formed.
  wrU16(buf, 0, kEventFixedSize);
  ASSERT_TRUE(ListPut(doc.events(), 0, buf, kEventFixedSize, "Event"));

  // Only the first question has a cancel queued. The second run finds no queued answer and goes
  // ahead.
  ui.ui.answers = {kButtonCancel};
  ASSERT_EQ(ChartCommand(353), 1);
  EXPECT_EQ(ListOccupied(doc.events()), 1);
  ASSERT_EQ(ui.ui.messages.size(), 1u);

  ASSERT_EQ(ChartCommand(353), 1);  // Delete
  EXPECT_EQ(ListOccupied(doc.events()), 0);
  EXPECT_EQ(UndoText(), "Undo Delete Perspective");
  ASSERT_EQ(ChartCommand(151), 1);
  EXPECT_EQ(ListOccupied(doc.events()), 1);
}

TEST_F(TimelineCommandTest, TheInitialLayoutClearsTheUndoStep) {
  RecordUndo(0, kUndoSizeLegend);
  // The stored key decides the order, so the initial layout must put Bell, with the shortest life,
  // first.
  doc.dragMode() = 3;  // by age
  ASSERT_EQ(ChartCommand(606), 1);
  EXPECT_EQ(doc.undo(), 0u);
  EXPECT_EQ(doc.modified(), 1);
  EXPECT_EQ(Name(0), "Bell");
}

TEST(ChartCommand, ACancelledSqueezeKeepsTheChartAndTheEarlierStep) {
  test::ScopedUi ui;
  std::vector<test::BoxSpec> boxes;
  boxes.push_back({.gen = 0});
  for (int i = 0; i < 6; ++i) boxes.push_back({.gen = 1, .parent = 0});
  ChartDoc chart(1, boxes, 1);
  ASSERT_EQ(ChartCommand(603), 1);  // columns, far wider than the page below
  // Narrowed only after the layout, so the chart is too wide for its page and the squeeze has work
  // to do.
  chart.doc().pageWidth() = 60;
  chart.doc().modified() = 0;
  RecordUndo(0, kUndoMoveBox);
  const std::vector<uint8_t> before = chart.listBytes();

  ui.ui.progressSteps = 0;  // the layout's steps are counted too
  // Cancels at the first progress step. The check for at least one step proves that the cancel was
  // really reached and the command did not just find nothing to do.
  ui.ui.cancelAtStep = 1;
  ASSERT_EQ(ChartCommand(212), 1);
  EXPECT_GE(ui.ui.progressSteps, 1);
  EXPECT_EQ(chart.listBytes(), before);
  EXPECT_EQ(UndoText(), "Undo Move Box");
  EXPECT_EQ(chart.doc().modified(), 0);

  // With no cancel the same command runs through, and its own step takes the place of the earlier
  // one.
  ui.ui.cancelAtStep = -1;
  ASSERT_EQ(ChartCommand(212), 1);
  EXPECT_EQ(UndoText(), "Undo Redraw Chart");
  EXPECT_EQ(chart.doc().modified(), 1);
}

TEST(ChartCommand, CenterAndTopLeftMoveTheChartAndUndoPutsItBack) {
  test::ScopedUi ui;
  ChartDoc chart(1, {{.gen = 0}, {.gen = 1, .parent = 0}, {.gen = 1, .parent = 0}}, 1);
  ASSERT_EQ(ChartCommand(601), 1);
  chart.doc().pageWidth() = 1000;
  chart.doc().pageHeight() = 1000;
  for (int command : {155, 156}) {
    SCOPED_TRACE(command);
    // Taken anew for each command. The undo at the end of a round puts the chart back, so both
    // commands start from the same place.
    const auto before = chart.all();
    ASSERT_EQ(ChartCommand(command), 1);
    EXPECT_NE(chart.box(0).x, before[0].x);
    EXPECT_EQ(UndoText(), "Undo Move Chart");
    ASSERT_EQ(ChartCommand(151), 1);
    for (int32_t i = 0; i < chart.count(); ++i) {
      EXPECT_EQ(chart.box(i).x, before[i].x);
      EXPECT_EQ(chart.box(i).y, before[i].y);
    }
  }
}

TEST_F(TimelineCommandTest, UndoOfCenterTakesTheTimelineAreaBackWithTheBars) {
  // The name position is stored apart from the bar position, so it is checked on its own.
  const int32_t hx = header.x(), hy = header.y(), bx = Bar(1).x(), name = Bar(1).nameX();
  doc.modified() = 0;
  ASSERT_EQ(ChartCommand(155), 1);
  // If the area had not moved, the comparisons after the undo would prove nothing.
  ASSERT_NE(header.x(), hx);
  EXPECT_EQ(Bar(1).x() - bx, header.x() - hx);  // moved together
  ASSERT_EQ(ChartCommand(151), 1);
  EXPECT_EQ(header.x(), hx);
  EXPECT_EQ(header.y(), hy);
  EXPECT_EQ(Bar(1).x(), bx);
  EXPECT_EQ(Bar(1).nameX(), name);
  EXPECT_EQ(doc.modified(), 0);
}

namespace {

// Each undoable command that rearranges the timeline area: after Undo the
// header, the bars and the perspectives are what they were, byte for byte.
TEST_F(TimelineCommandTest, UndoPutsTheAreaTheBarsAndThePerspectivesBackWhole) {
  const test::TempDir dir;
  const std::string set = dir.file("set.tlp");
  {
    std::ofstream out(set, std::ios::binary);
    // Each entry is a year, a tab and a title, ended by a carriage return. Binary mode keeps these
    // bytes as they are.
    out << "1890\tFirst\r1905\tSecond\r1925\tThird\r1940\tFourth\r";
  }
  struct Case {
    const char* name;
    std::function<void()> run;
    // The last case captures the path by reference, which is fine because the string outlives the
    // loop.
    std::string undoText;
  } cases[] = {
      {"Bar Height", [] { ChartCommand(385); }, "Undo Size Legend"},
      {"Optimize Height", [] { ChartCommand(309); }, "Undo Size Legend"},
      {"Clean Up", [] { RunCleanUpCommand(358); }, "Undo Clean Up"},
      {"Open Set", [&] { OpenPerspectiveSet(set); }, "Undo Open Set"},
  };
  AddPerspective(1910, "War", 200, 10);
  header.x() = 40;
  header.y() = 15;  // too little room above the area: a clean up moves it
  // Laid out and measured again after the header was moved by hand, so the first snapshot is of a
  // settled area.
  LayoutTimeline(WidestBarName());
  RemeasureAllPerspectives();
  for (const Case& c : cases) {
    const State before = Snapshot();
    c.run();
    EXPECT_EQ(UndoText(), c.undoText) << c.name;
    const State after = Snapshot();
    EXPECT_NE(after.header, before.header) << c.name;  // the area did change
    ASSERT_EQ(ChartCommand(151), 1);
    EXPECT_TRUE(Snapshot() == before) << c.name;
    ASSERT_EQ(ChartCommand(151), 1);  // and Redo brings the change back
    EXPECT_TRUE(Snapshot() == after) << c.name;
    // Takes the redone change back once more, so the next command starts from the same area and
    // not on top of this one.
    ChartCommand(151);
  }
}

}  // namespace
