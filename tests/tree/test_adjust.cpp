// Trims, squeezing, spreading and placing a tree chart on its pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "support/test_ports.h"
#include "tree/adjust.h"
#include "tree/random_charts.h"
#include "tree/start_commands.h"
#include "tree/tree_fixture.h"
#include "tree/tree_layout.h"
#include "tree/tree_model.h"

using namespace q;
using q::test::BoxSpec;
using q::test::ChartDoc;

namespace {

// Builds a box from its level and position alone. Links keep their defaults, so tests that need a
// family set them afterwards.
BoxSpec At(int16_t gen, int32_t x, int32_t y, int32_t w = 60, int32_t h = 20) {
  BoxSpec s;
  s.gen = gen;
  s.x0 = x;
  s.y0 = y;
  s.w = w;
  s.h = h;
  return s;
}

// Writes through the bound list, so widths must not hold more entries than the chart has boxes.
void SetWidths(ChartDoc& chart, const std::vector<int32_t>& widths) {
  ListBinding bound(chart.doc().boxes());
  for (size_t i = 0; i < widths.size(); ++i) BoxRecord(bound[int32_t(i)]).width() = widths[i];
}

std::vector<int32_t> Xs(const ChartDoc& chart) {
  std::vector<int32_t> v;
  for (const auto& b : chart.all()) v.push_back(b.x);
  return v;
}

// The squeeze as the column loop reads, with the quadratic overlap tests.
struct OracleBox {
  int64_t x, y, w, h;
  int gen;
};

// Returns 2 for a box at the chart's edge, 1 for an overlap and 0 for neither. The edge is tested
// first, so a box with x 0 gives 2 even if it also overlaps another. Touching counts: a box from
// 10 to 70 meets one that starts at 70.
int OverlapsFrom(const std::vector<OracleBox>& v, size_t b, size_t first, bool edge) {
  if (edge && (v[b].x < 1 || v[b].y < 1)) return 2;
  for (size_t j = first; j < v.size(); ++j) {
    if (j == b) continue;
    if (v[j].x + v[j].w >= v[b].x && v[j].x <= v[b].x + v[b].w && v[j].y + v[j].h >= v[b].y &&
        v[j].y <= v[b].y + v[b].h)
      return 1;
  }
  return 0;
}

// Tries to push levels 0 to l right by 24 for each l below the deepest, taking the step back when
// boxes come too close. Passes repeat until the width reaches the target or a whole pass gains
// nothing. The width is compared only between passes, so it can end below the target.
int64_t OracleSqueeze(std::vector<OracleBox>& v, int kind, int64_t W, int64_t target) {
  int M = 0;
  for (auto& b : v) M = std::max(M, b.gen);
  bool stopped = false;
  while (W > target && !stopped) {
    int64_t total = 0;
    for (int l = 0; l < M; ++l) {
      for (auto& b : v)
        if (b.gen <= l) b.x += 24;
      // These extremes mark a level without boxes, in which case the distance test is skipped.
      int64_t most = INT64_MIN, least = INT64_MAX;
      for (auto& b : v) {
        if (b.gen == l) most = std::max(most, b.x);
        if (b.gen > l) least = std::min(least, b.x);
      }
      // Compares left edges, not the space between boxes: the rightmost start on level l must stay
      // more than 12 short of the leftmost start on the deeper levels.
      bool tooClose = most != INT64_MIN && least != INT64_MAX && most + 12 >= least;
      bool stays = false;
      if (!tooClose) {
        bool hit = false;
        // Kind 4 tests just the boxes of level l, against all but box 0, and an edge hit also
        // refuses the step. Other kinds test each pair once and accept only result 1, so a box at
        // the edge neither refuses the step nor reports its overlaps with later boxes.
        if (kind == 4) {
          for (size_t i = 0; i < v.size() && !hit; ++i)
            if (v[i].gen == l && OverlapsFrom(v, i, 1, true) != 0) hit = true;
        } else {
          for (size_t i = 0; i < v.size() && !hit; ++i)
            if (OverlapsFrom(v, i, i + 1, true) == 1) hit = true;
        }
        stays = !hit;
      }
      if (stays)
        total += 24;
      else
        for (auto& b : v)
          if (b.gen <= l) b.x -= 24;
    }
    if (total == 0) stopped = true;
    W -= total;
  }
  return W;
}

void ExpectSqueezeMatchesOracle(uint16_t kind, const std::vector<BoxSpec>& plan, int32_t target) {
  ChartDoc chart(kind, plan, 3);
  TreeModel m;
  m.Load(chart.doc().boxes(), kind);
  std::vector<OracleBox> v;
  // Copied before SqueezeModel runs, because that call changes the model's x values in place.
  for (int32_t i = 0; i < m.n; ++i) v.push_back({m.x[i], m.y[i], m.w[i], m.h[i], m.gen[i]});
  int64_t W = ChartExtentOf(m, 3).width;
  int64_t expected = OracleSqueeze(v, kind, W, target);
  EXPECT_EQ(SqueezeModel(m, 3, target), expected);
  // A failed ASSERT leaves only this helper, so the calling test goes on with its next round.
  for (int32_t i = 0; i < m.n; ++i) ASSERT_EQ(m.x[i], v[i].x) << "box " << i;
}

}  // namespace

TEST(Trim, TheFourRulesSetWidthsOnly) {
  test::ScopedUi ui;
  // Natural widths 40, 90, 70; right edges after Each are 100, 150, 120.
  ChartDoc chart(1, {At(0, 60, 5, 40), At(1, 60, 40, 90), At(1, 50, 80, 70)}, 1);
  struct Case {
    uint16_t mode;
    std::vector<int32_t> widths;
  };
  // By level, box 2 takes 90 from box 1. Justify carries every box to the furthest right edge,
  // 150, giving 150 - 60 = 90 twice and 150 - 50 = 100. Uniform gives all the widest natural
  // width, 90.
  for (const Case& c : {Case{kTrimEach, {40, 90, 70}}, Case{kTrimByLevel, {40, 90, 90}},
                        Case{kTrimJustify, {90, 90, 100}}, Case{kTrimUniform, {90, 90, 90}}}) {
    // Reset for every mode, so a result cannot be left over from the mode before; the modified
    // flag is cleared for the same reason.
    SetWidths(chart, {5, 5, 5});
    chart.doc().trimMode() = c.mode;
    chart.doc().modified() = 0;
    ApplyTrim();
    std::vector<int32_t> widths;
    for (const auto& b : chart.all()) widths.push_back(b.w);
    EXPECT_EQ(widths, c.widths) << "mode " << c.mode;
    EXPECT_EQ(Xs(chart), (std::vector<int32_t>{60, 60, 50}));
    EXPECT_EQ(chart.doc().modified(), 1);
  }
}

TEST(Trim, JustifyUsesTheFullRightEdgeOfWideCharts) {
  // A right edge beyond 16-bit coordinates must still line the boxes up.
  ChartDoc chart(1, {At(0, 40000, 5, 100), At(1, 12, 40, 60)}, 1);
  TreeModel m;
  m.Load(chart.doc().boxes(), 1);
  TrimJustify(m);
  // The right edge is 40000 + 100 = 40100, above the 32767 that a signed 16-bit value can hold.
  EXPECT_EQ(m.w[1], 40100 - 12);
  EXPECT_EQ(m.w[0], 100);
}

TEST(Squeeze, MatchesTheColumnLoop) {
  // A fixed seed repeats the same charts on every run, so a failure can be reproduced.
  std::mt19937 rng(7);
  for (int round = 0; round < 12; ++round) {
    uint16_t kind = round % 3 == 0 ? 4 : 1;
    std::vector<BoxSpec> plan;
    int levels = 2 + round % 4;
    for (int i = 0; i < 40; ++i) {
      int16_t gen = static_cast<int16_t>(rng() % levels);
      // Columns far apart, rows loosely packed: some boxes touch or overlap,
      // some sit on the chart's edge.
      int32_t x = gen * 150 + int32_t(rng() % 30) - (round % 2 ? 0 : 1);
      // Rows are 28 apart, but a box can start 5 late and be 29 high, ending at 34, so
      // neighbouring rows may meet once their columns do. In every fifth round y starts as low as
      // -5, which brings in the edge rule.
      int32_t y = i * 28 + int32_t(rng() % 6) - (round % 5 == 0 ? 5 : 0);
      plan.push_back(At(gen, x, y, 40 + int32_t(rng() % 60), 10 + int32_t(rng() % 20)));
    }
    ExpectSqueezeMatchesOracle(kind, plan, 100 + round * 20);
  }
}

TEST(Squeeze, MatchesTheColumnLoopOnLaidOutCharts) {
  test::ScopedUi ui;
  std::mt19937 rng(11);
  for (uint16_t kind : {1, 3, 6}) {
    test::RandomChartOptions o;
    o.people = 60;
    o.maxLevel = 4;
    std::vector<BoxSpec> plan = test::RandomChart(kind, rng, o);
    ChartDoc laid(kind, plan, 3);
    ASSERT_EQ(RunLayoutCommand(kLeftToRight, false, false), 1);
    std::vector<test::ChartDoc::Placed> placed = laid.all();
    // Only position and width are taken from the finished layout; height, level and links remain
    // as planned.
    for (size_t i = 0; i < plan.size(); ++i) {
      plan[i].x0 = placed[i].x;
      plan[i].y0 = placed[i].y;
      plan[i].w = placed[i].w;
    }
    // With target 0 the squeeze goes on until no column can take another step.
    ExpectSqueezeMatchesOracle(kind, plan, 0);
  }
}

TEST(Squeeze, StepsOf24AndTouchingCounts) {
  // Two columns: the level-0 box may come to 12 points short of the level-1
  // column's left edge in x, but the boxes share rows, so touching stops it.
  struct Case {
    int32_t gapAfter;  // space between the level-0 box's right edge and column 1
    int32_t moved;
  };
  // The right edge starts at 70. With gap 50 the column is at 120, and two steps reach 118, still
  // clear. With gap 48 two steps would land exactly on 118, which touches, so one step remains.
  // Gap 24 already touches after the first step.
  for (const Case& c : {Case{50, 48}, Case{48, 24}, Case{47, 24}, Case{24, 0}, Case{23, 0}}) {
    ChartDoc chart(1, {At(0, 10, 10, 60), At(1, 70 + c.gapAfter, 10, 200)}, 3);
    TreeModel m;
    m.Load(chart.doc().boxes(), 1);
    SqueezeModel(m, 3, 0);
    EXPECT_EQ(m.x[0] - 10, c.moved) << "gap " << c.gapAfter;
    EXPECT_EQ(m.x[1], 70 + c.gapAfter);
  }
}

TEST(Squeeze, NarrowChartOrCancelLeavesItAsItWas) {
  test::ScopedUi ui;
  std::vector<BoxSpec> plan = {At(0, 12, 12), At(1, 300, 12), At(1, 300, 100)};
  ChartDoc chart(1, plan, 3);
  chart.doc().pageWidth() = 612;
  std::vector<uint8_t> before = chart.listBytes();
  EXPECT_EQ(Squeeze(), 0);  // 348 wide, well inside 612 - 24
  EXPECT_EQ(chart.listBytes(), before);

  // The limit is now 200 - 24 = 176, so there is work to do. A cancelled run returns 1 and must
  // leave the x values as they were.
  chart.doc().pageWidth() = 200;
  ui.ui.cancelAtStep = 2;
  EXPECT_EQ(Squeeze(), 1);
  EXPECT_EQ(Xs(chart), (std::vector<int32_t>{12, 300, 300}));
  ASSERT_FALSE(ui.ui.progressOpened.empty());
  EXPECT_EQ(ui.ui.progressOpened.back(), "Previewing chart...");

  ui.ui.cancelAtStep = -1;
  EXPECT_EQ(Squeeze(), 0);
  // 348 wide: eight steps bring it to 156, within 200 - 24.
  EXPECT_EQ(Xs(chart), (std::vector<int32_t>{12 + 24 * 8, 300, 300}));
}

TEST(Spread, SinglePagePedigreeKeepsBoxesBetweenTheirParents) {
  std::vector<BoxSpec> plan;
  plan.push_back(At(0, 0, 0));
  // The comma operator keeps both actions in the loop body: the box is added first, then back()
  // numbers that same box.
  for (int seq = 1; seq <= 2; ++seq) plan.push_back(At(1, 100, 0)), plan.back().seq = seq;
  for (int seq = 1; seq <= 4; ++seq) plan.push_back(At(2, 200, 0)), plan.back().seq = seq;
  ChartDoc chart(4, plan, 3);
  // The spacing doubles with each level towards the root. Level 2 goes to 0, 10, 20, 30, level 1
  // to 5 and 25, midway between its pairs, and the root to 15.
  Spread(0, 10);
  std::vector<int32_t> ys;
  for (const auto& b : chart.all()) ys.push_back(b.y);
  EXPECT_EQ(ys, (std::vector<int32_t>{15, 5, 25, 0, 10, 20, 30}));
  // The horizontal amount adds up by level: 7 for level 1 and 14 for level 2.
  Spread(7, 0);
  EXPECT_EQ(Xs(chart), (std::vector<int32_t>{0, 107, 107, 214, 214, 214, 214}));
}

TEST(Spread, TopToBottomSpreadsTheWidestRowAndRecentresParents) {
  // Root 0 with children 1 and 2; box 2 has the four children of the widest
  // row (3..6); box 7 on level 1 has no family.
  std::vector<BoxSpec> plan = {At(0, 50, 12),  At(1, 12, 80),   At(1, 90, 80),   At(2, 12, 150),
                               At(2, 84, 150), At(2, 156, 150), At(2, 228, 150), At(1, 170, 80)};
  plan[1].parent = plan[2].parent = 0;
  plan[3].parent = plan[4].parent = plan[5].parent = plan[6].parent = 2;
  ChartDoc chart(1, plan, 1);
  Spread(10, 5);
  // Row 2 spreads by 0, 10, 20, 30; box 2 goes over its children (12 .. 318)
  // and box 7 follows that move; box 1 came before it and stays; the root
  // goes over boxes 1 and 2.
  EXPECT_EQ(Xs(chart), (std::vector<int32_t>{73, 12, 135, 12, 94, 176, 258, 215}));
  std::vector<int32_t> ys;
  for (const auto& b : chart.all()) ys.push_back(b.y);
  // Each level goes down by 5 more than the one above, so the rows gain 0, 5 and 10.
  EXPECT_EQ(ys, (std::vector<int32_t>{12, 85, 85, 160, 160, 160, 160, 85}));
}

TEST(FillPageHeight, SpreadsToThePageAndRefusesTooDeepCharts) {
  test::ScopedUi ui;
  std::vector<BoxSpec> plan = {At(0, 0, 12), At(1, 100, 2), At(1, 100, 40)};
  plan[1].seq = 1;
  plan[2].seq = 2;
  ChartDoc chart(4, plan, 3);
  chart.doc().pageHeight() = 200;
  chart.doc().pageWidth() = 2000;
  // The boxes reach from 2 to 60, hence the 58 below. The second slot moves by the full 66 and the
  // root by half of it.
  EXPECT_TRUE(FillPageHeight());
  // (200 - 58 - 10) / 2 = 66 per slot.
  std::vector<test::ChartDoc::Placed> b = chart.all();
  EXPECT_EQ(b[0].y, 12 + 33);
  EXPECT_EQ(b[1].y, 2);
  EXPECT_EQ(b[2].y, 40 + 66);

  std::vector<BoxSpec> deep = {At(0, 0, 12), At(15, 100, 12)};
  ChartDoc tooDeep(4, deep, 3);
  tooDeep.doc().pageHeight() = 200;
  std::vector<uint8_t> before = tooDeep.listBytes();
  // A refusal returns false and must leave the boxes in place; the level 15 box still has y 12.
  EXPECT_FALSE(FillPageHeight());
  EXPECT_EQ(tooDeep.all()[1].y, 12);
}

TEST(Placement, CenterOnPages) {
  test::ScopedUi ui;
  ChartDoc chart(1, {At(0, 30, 40, 1000, 20), At(1, 30, 100, 100, 30)}, 1);
  chart.doc().pageWidth() = 612;
  chart.doc().pageHeight() = 792;
  // The chart is 1000 wide and needs two pages of 612, so x is (1224 - 1000) / 2 = 112. Its height
  // runs from 40 to 130, and half of that 90 is taken from the page centre at 396.
  CenterChart(true);
  EXPECT_EQ(chart.doc().pagesAcross(), 2u);
  EXPECT_EQ(chart.doc().pagesDown(), 1u);
  EXPECT_EQ(chart.all()[0].x, 112);
  EXPECT_EQ(chart.all()[0].y, 396 - 45);
  ChartRect r = ChartBounds(true);
  EXPECT_EQ(r, (ChartRect{112, 351, 1112, 441}));
  EXPECT_EQ(ChartExtent().width, 1000);

  // Without a page size the chart stays where it is.
  chart.doc().pageWidth() = 0;
  chart.doc().pageHeight() = 0;
  CenterChart(false);
  EXPECT_EQ(chart.all()[0].x, 112);
  EXPECT_EQ(chart.doc().pagesAcross(), 1u);
}

TEST(Placement, HourglassAllowance) {
  ChartDoc chart(6, {At(0, 10, 30, 50, 20)}, 1);
  // An hourglass gets 12 extra points on one side: above the box here, 30 - 12 = 18, and to the
  // right under orientation 3, 60 + 12 = 72, which also widens the extent from 50 to 62.
  EXPECT_EQ(ChartBounds(true), (ChartRect{10, 18, 60, 50}));
  chart.doc().orientation() = 3;
  EXPECT_EQ(ChartBounds(true), (ChartRect{10, 30, 72, 50}));
  EXPECT_EQ(ChartExtent().width, 62);
}

TEST(Placement, FrameMarginAndTopLeftMoveEverythingWithTheirLines) {
  test::ScopedUi ui;
  ChartDoc chart(1, {At(0, 100, 200)}, 1);
  ChartDocRef doc = chart.doc();
  {
    ListBinding bound(doc.boxes());
    LineGeometryRef g = BoxRecord(bound[0]).connectGeometry();
    g.pointCount() = 2;
    g.pointX(0) = 110;
    g.pointY(0) = 190;
  }
  struct Case {
    int16_t inside, outside;
    int32_t margin;
  };
  for (const Case& c :
       {Case{-1, -1, 0}, Case{0, 5, 8}, Case{3, -1, 10}, Case{-1, 0, 3}, Case{-1, 4, 6}}) {
    doc.frameInside().width() = c.inside;
    doc.frameOutside().width() = c.outside;
    EXPECT_EQ(FrameMargin(), c.margin) << c.inside << " " << c.outside;
  }
  // With both widths at -1 the margin is 0, as the first case shows, so the frame adds nothing to
  // the corner position expected below.
  doc.frameInside().width() = -1;
  doc.frameOutside().width() = -1;
  doc.pageWidth() = 612;
  doc.pageHeight() = 792;
  doc.modified() = 0;
  MoveChartTopLeft();
  ListBinding bound(doc.boxes());
  BoxRecord b(bound[0]);
  // The box moves by -99 and -199. The line point goes by the same amounts, from 110 to 11 and
  // from 190 to -9; it may become negative because it keeps its place relative to the box.
  EXPECT_EQ(b.x(), 1);
  EXPECT_EQ(b.y(), 1);
  EXPECT_EQ(b.connectGeometry().pointX(0), 11);
  EXPECT_EQ(b.connectGeometry().pointY(0), -9);
  EXPECT_EQ(doc.modified(), 1);

  // The whole-chart move of a drag leaves the lines to be routed again.
  MoveAllObjects(5, 6);
  EXPECT_EQ(b.x(), 6);
  EXPECT_EQ(b.connectGeometry().pointX(0), 11);
}

TEST(Placement, NewSinglePagePedigreeLandsCentred) {
  test::ScopedUi ui;
  std::vector<BoxSpec> plan = {At(0, 0, 0, 80, 30), At(1, 0, 0, 80, 30), At(1, 0, 0, 80, 30)};
  plan[0].father = 1;
  plan[0].mother = 2;
  plan[1].seq = 1;
  plan[2].seq = 2;
  ChartDoc chart(4, plan, 3);
  chart.doc().pageWidth() = 600;
  chart.doc().pageHeight() = 800;
  ASSERT_EQ(RunStartCommand(StartCommandForKind(4)), 1);
  ChartRect r = ChartBounds(true);
  // Equal margins left and right, with 1 point allowed because halving an odd remainder cannot
  // split it evenly. The next check does the same for top and bottom.
  EXPECT_NEAR(r.left, 600 - r.right, 1);
  EXPECT_NEAR(r.top, 800 - r.bottom, 1);
  EXPECT_GT(r.bottom - r.top, 400);  // filled down the page
}
