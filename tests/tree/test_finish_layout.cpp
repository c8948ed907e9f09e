// Committing, rolling back and refusing layout runs.
#include <gtest/gtest.h>

#include "support/test_ports.h"
#include "tree/hourglass_layout.h"
#include "tree/layout_hooks.h"
#include "tree/random_charts.h"
#include "tree/start_commands.h"
#include "tree/tree_fixture.h"
#include "tree/tree_layout.h"
#include "tree/undo.h"

using namespace q;
using q::test::BoxSpec;
using q::test::ChartDoc;

namespace {

struct RecordingView : ChartViewHooks {
  int resets = 0, scrolls = 0, closes = 0;
  void resetChartView(bool) override { ++resets; }
  void scrollToSourceBox() override { ++scrolls; }
  void closeChart() override { ++closes; }
};

struct ViewScope {
  ViewScope() { setChartViewHooks(&view); }
  ~ViewScope() { setChartViewHooks(nullptr); }
  RecordingView view;
};

std::vector<BoxSpec> SomeDescendants(int people = 40) {
  std::mt19937 rng(99);
  test::RandomChartOptions o;
  o.people = people;
  o.maxLevel = 5;
  return test::RandomChart(1, rng, o);
}

}  // namespace

TEST(FinishLayout, CancelledRunRestoresTheChartExactly) {
  test::ScopedUi ui;
  ViewScope views;
  ChartDoc chart(1, SomeDescendants(), 2);
  ASSERT_EQ(RunStartCommand(602), 1);  // a first layout, so there is something to keep
  MemHandle previousUndo = chart.doc().undo();
  chart.doc().modified() = 0;
  std::vector<uint8_t> before = chart.listBytes();

  ui.ui.cancelAtStep = 4;
  ASSERT_EQ(RunLayoutCommand(kTopToBottom, false, false), 1);
  EXPECT_EQ(ui.ui.progressSteps, 4);
  EXPECT_EQ(chart.listBytes(), before);
  EXPECT_EQ(chart.doc().orientation(), 2);
  EXPECT_EQ(chart.doc().trimMode(), 1);
  EXPECT_EQ(chart.doc().modified(), 0);
  EXPECT_EQ(chart.doc().undo(), previousUndo);  // the earlier step stays
  ASSERT_EQ(ui.ui.progressOpened.size(), 1u);
  EXPECT_EQ(ui.ui.progressOpened[0], "Drawing boxes...");
  EXPECT_EQ(ui.ui.progressCloses, 1);
  EXPECT_EQ(views.view.closes, 0);
}

TEST(FinishLayout, CancelWithoutAnUndoRecordClosesTheChart) {
  // A chart that was never laid out has no orientation, so no record.
  test::ScopedUi ui;
  ViewScope views;
  ChartDoc chart(1, SomeDescendants(), 0);
  chart.doc().modified() = 1;
  ui.ui.cancelAtStep = 1;
  RunLayoutCommand(kTopToBottom, false, false);
  EXPECT_EQ(views.view.closes, 1);
  EXPECT_EQ(chart.doc().modified(), 0);
  EXPECT_EQ(ui.ui.beeps.size(), 1u);
}

TEST(FinishLayout, FinishedRunKeepsItsRecordAndResetsTheView) {
  test::ScopedUi ui;
  ViewScope views;
  ChartDoc chart(1, SomeDescendants(), 2);
  ASSERT_EQ(RunLayoutCommand(kTopToBottom, false, false), 1);
  ASSERT_NE(chart.doc().undo(), 0u);
  EXPECT_EQ(UndoRecordRef(MemLock(chart.doc().undo())).kind(), kUndoRedrawChart);
  MemUnlock(chart.doc().undo());
  EXPECT_EQ(chart.doc().modified(), 1);
  EXPECT_EQ(chart.doc().orientation(), 1);
  EXPECT_EQ(views.view.resets, 1);
  EXPECT_EQ(views.view.scrolls, 1);
  // Undo of the layout brings back the orientation from before it.
  MemHandle record = chart.doc().undo();
  chart.doc().undo() = 0;
  chart.doc().undo() = ApplyUndo(record, true);
  EXPECT_EQ(chart.doc().orientation(), 2);
}

TEST(FinishLayout, LeftToRightRunPushingABoxAboveTheOriginIsRolledBack) {
  // Boxes 0 and 1 are centred on fathers of their own level that the pass
  // has not placed yet (still high above the origin), so box 1 is pushed
  // below box 0 and still ends above the origin.
  test::ScopedUi ui;
  ViewScope views;
  BoxSpec a, b, f, g;
  a.father = 2;
  b.father = 3;
  f.y0 = -500;
  g.y0 = -490;
  ChartDoc chart(3, {a, b, f, g}, 2);
  std::vector<uint8_t> before = chart.listBytes();
  ListHandle copy = chart.Snapshot();
  EXPECT_EQ(LayoutLeftToRight(true), kLayoutNegative);
  chart.Restore(copy);
  chart.doc().orientation() = 2;
  ASSERT_EQ(RunLayoutCommand(kLeftToRight, false, false), 1);
  EXPECT_EQ(chart.listBytes(), before);
  EXPECT_EQ(chart.doc().orientation(), 2);
  EXPECT_EQ(chart.doc().modified(), 0);
}

TEST(FinishLayout, ChartsThatCannotBeLaidOutAreRefusedUntouched) {
  BoxSpec deep;
  deep.gen = 120;
  BoxSpec below;
  below.gen = -1;
  BoxSpec loopA, loopB;
  loopA.parent = 1;
  loopB.parent = 0;
  loopB.gen = 1;
  BoxSpec pa, pb;
  pa.father = 1;
  pb.mother = 0;
  pb.gen = 1;
  BoxSpec hundred;
  hundred.gen = 100;
  BoxSpec farSlot;  // 2^40 slots do not fit in chart coordinates
  farSlot.gen = 40;
  // Pedigree links that form a descendant tree's shape: ancestors reached
  // along many paths move once per path, far past the chart's coordinates.
  const int levels[20] = {0, 1, 7, 4, 0, 0, 2, 7, 5, 5, 0, 4, 7, 3, 6, 1, 3, 4, 1, 6};
  const int links[20][2] = {{0, 0}, {1, 1}, {2, 1},  {2, 1},   {2, 3},   {2, 5},  {0, 3},
                            {4, 5}, {4, 5}, {4, 4},  {4, 9},   {3, 6},   {11, 5}, {9, 3},
                            {8, 7}, {7, 8}, {3, 15}, {13, 17}, {10, 14}, {0, 9}};
  std::vector<BoxSpec> overflowing(20);
  for (int i = 0; i < 20; ++i) {
    overflowing[i].gen = static_cast<int16_t>(levels[i]);
    overflowing[i].father = links[i][0] - 1;
    overflowing[i].mother = links[i][1] - 1;
    overflowing[i].seq = i + 1;
  }
  // A row wider than any chart may be (widths are 16-bit, so it takes many).
  std::vector<BoxSpec> wideRow(36000);
  for (BoxSpec& b : wideRow) b.w = 30000;
  struct Case {
    const char* name;
    uint16_t kind;
    std::vector<BoxSpec> boxes;
    int orientation;
    const char* words;
  };
  const Case cases[] = {
      {"level 120", 1, {BoxSpec{}, deep}, kTopToBottom, "generations"},
      {"negative level", 3, {below}, kLeftToRight, "below zero"},
      {"parent loop", 1, {loopA, loopB}, kTopToBottom, "circle"},
      {"ancestor loop", 3, {pa, pb}, kLeftToRight, "circle"},
      {"hourglass columns", 6, {hundred}, kLeftToRight, "100"},
      {"waterfall", 1, {loopA, loopB}, kWaterfall, "circle"},
      {"slot layout", 4, {BoxSpec{}, farSlot}, kLeftToRight, "place of its own"},
      {"sibling overflow", 7, overflowing, kLeftToRight, "1,000,000,000 points"},
      {"row too wide", 1, wideRow, kTopToBottom, "1,000,000,000 points"},
      {"hourglass row too wide", 6, wideRow, kTopToBottom, "1,000,000,000 points"},
  };
  for (const Case& c : cases) {
    test::ScopedUi ui;
    ChartDoc chart(c.kind, c.boxes, 2);
    RecordUndo(0, kUndoMoveBox);
    MemHandle previousUndo = chart.doc().undo();
    std::vector<uint8_t> before = chart.listBytes();
    ASSERT_EQ(RunLayoutCommand(c.orientation, false, false), 1) << c.name;
    EXPECT_EQ(chart.listBytes(), before) << c.name;
    EXPECT_EQ(chart.doc().orientation(), 2) << c.name;
    EXPECT_EQ(chart.doc().trimMode(), 0) << c.name;
    EXPECT_EQ(chart.doc().undo(), previousUndo) << c.name;
    EXPECT_LE(ui.ui.progressOpened.size(), 1u) << c.name;  // refused before or after the run
    ASSERT_EQ(ui.ui.messages.size(), 1u) << c.name;
    EXPECT_NE(ui.ui.messages[0].text.find(c.words), std::string::npos) << ui.ui.messages[0].text;
  }
  // The hourglass row layout has room for level 100.
  test::ScopedUi ui;
  ChartDoc chart(6, {hundred}, 2);
  EXPECT_EQ(LayoutHourglassTopToBottom(false), kLayoutDone);
}

TEST(FinishLayout, DanglingLinksAreIgnored) {
  // The same chart with links to boxes that do not exist lays out as if
  // those links were absent, in every kind and orientation.
  std::vector<BoxSpec> clean = SomeDescendants(25);
  std::vector<BoxSpec> broken = clean;
  for (size_t i = 0; i < broken.size(); i += 3) {
    if (broken[i].parent == -1) broken[i].parent = 999;
    broken[i].father = static_cast<int32_t>(broken.size());
    broken[i].mother = -5;
    if (broken[i].spouseA == -1) broken[i].spouseA = 100000;
  }
  for (uint16_t kind : {1, 3, 4, 6, 7})
    for (int orientation : {kTopToBottom, kWaterfall, kLeftToRight}) {
      test::ScopedUi ui;
      std::vector<ChartDoc::Placed> expected;
      {
        ChartDoc chart(kind, clean, 2);
        RunLayoutCommand(orientation, false, false);
        expected = chart.all();
      }
      ChartDoc chart(kind, broken, 2);
      RunLayoutCommand(orientation, false, false);
      auto got = chart.all();
      ASSERT_EQ(got.size(), expected.size());
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, expected[i].x) << kind << "/" << orientation << " box " << i;
        EXPECT_EQ(got[i].y, expected[i].y) << kind << "/" << orientation << " box " << i;
      }
    }
}

TEST(StartCommands, EachKindStartsWithItsLayout) {
  test::ScopedUi ui;
  struct Case {
    uint16_t kind;
    int command;
    uint16_t orientation, trim;
  };
  const Case cases[] = {
      {1, 602, 2, 1}, {3, 603, 3, 2}, {4, 604, 3, 2}, {6, 601, 1, 1}, {7, 605, 3, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(StartCommandForKind(c.kind), c.command);
    std::mt19937 rng(c.kind);
    ChartDoc chart(c.kind, test::RandomChart(c.kind, rng, {}));
    ASSERT_EQ(RunStartCommand(c.command), 1);
    EXPECT_EQ(chart.doc().orientation(), c.orientation) << c.kind;
    EXPECT_EQ(chart.doc().trimMode(), c.trim) << c.kind;
    EXPECT_EQ(chart.doc().modified(), 1);
  }
  EXPECT_EQ(StartCommandForKind(10), 0);
  EXPECT_EQ(RunStartCommand(606), 0);
}

TEST(StartCommands, StyleResetComesBeforeTheLayout) {
  test::ScopedUi ui;
  std::vector<int32_t> measured;
  SetBoxMeasurer([&](BoxRecord b) {
    measured.push_back(b.textStyle().firstPointSize());
    b.textStyle().lineWidths(0) = 77;  // as measured at the new size
  });
  BoxSpec a, b;
  a.sd = 5;
  b.gen = 1;
  b.father = -1;
  a.father = 1;
  ChartDoc chart(4, {a, b});
  ASSERT_EQ(RunStartCommand(604), 1);
  SetBoxMeasurer(nullptr);
  EXPECT_EQ(measured, (std::vector<int32_t>{9, 9}));
  EXPECT_EQ(chart.box(0).sd, 1);
  EXPECT_EQ(chart.box(1).sd, 0);  // the farthest level of the slot layout
  EXPECT_EQ(chart.box(0).w, 77);
  uint8_t buf[kBoxFixedSize];
  ListCopyOut(chart.doc().boxes(), 0, buf, kBoxFixedSize);
  EXPECT_EQ(BoxRecord(buf).textStyle().otherPointSize(), 9);
  EXPECT_EQ(BoxRecord(buf).textStyle().firstLineBold(), 0u);
}
