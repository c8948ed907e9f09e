#include <gtest/gtest.h>

#include <random>

#include "support/test_ports.h"
#include "tree/hourglass_layout.h"
#include "tree/random_charts.h"
#include "tree/start_commands.h"
#include "tree/tree_fixture.h"
#include "tree/tree_layout.h"

using namespace q;
using q::test::BoxSpec;
using q::test::ChartDoc;

namespace {

BoxSpec Box(int16_t gen, int32_t w, int32_t parent = -1) {
  BoxSpec b;
  b.gen = gen;
  b.w = w;
  b.parent = parent;
  return b;
}

}  // namespace

TEST(TreeLayout, OneBoxSitsAtTheMargins) {
  {
    ChartDoc chart(1, {Box(0, 50)});
    EXPECT_EQ(LayoutTopToBottom(), kLayoutDone);
    EXPECT_EQ(chart.box(0).x, 12);
    EXPECT_EQ(chart.box(0).y, 12);
    EXPECT_EQ(chart.box(0).shape, 2);
    EXPECT_EQ(chart.doc().orientation(), 1);
    EXPECT_EQ(chart.doc().trimMode(), 1);
  }
  {
    ChartDoc chart(1, {Box(3, 50)});
    EXPECT_EQ(LayoutWaterfall(), kLayoutDone);
    EXPECT_EQ(chart.box(0).x, 12 + 3 * 36);
    EXPECT_EQ(chart.box(0).y, 12);
    EXPECT_EQ(chart.box(0).w, 50);  // the widest text line
    EXPECT_EQ(chart.doc().orientation(), 2);
  }
}

TEST(TreeLayout, TwoChildrenAndTheirCentredParent) {
  // The second child keeps 12 points from the first one's shadow and the 3
  // points counted with it.
  BoxSpec a = Box(1, 40, 0), b = Box(1, 60, 0);
  a.sd = 2;
  ChartDoc chart(1, {Box(0, 50), a, b});
  ASSERT_EQ(LayoutTopToBottom(), kLayoutDone);
  EXPECT_EQ(chart.box(1).x, 12);
  EXPECT_EQ(chart.box(2).x, 12 + 40 + 12 + 2 + 3);
  int32_t left = 12, right = 69 + 60;
  EXPECT_EQ(chart.box(0).x, left + (right - left) / 2 - 50 / 2);
  EXPECT_EQ(chart.box(0).y, 12);
  EXPECT_EQ(chart.box(1).y, 20 + 48 + 12);
}

TEST(TreeLayout, APushedParentTakesItsBranchAndLaterBranchesAlong) {
  // P1 is wide and childless, so P2 (centred over C2) must move right; C2
  // follows, and so does C3 below the later box P3.
  ChartDoc chart(
      1, {Box(0, 30), Box(1, 200, 0), Box(1, 40, 0), Box(1, 40, 0), Box(2, 40, 2), Box(2, 40, 3)});
  ASSERT_EQ(LayoutTopToBottom(), kLayoutDone);
  EXPECT_EQ(chart.box(1).x, 12);
  EXPECT_EQ(chart.box(2).x, 12 + 200 + 3 + 12);  // gapX is exactly 12
  EXPECT_EQ(chart.box(4).x, chart.box(2).x);     // its child moved with it
  EXPECT_EQ(chart.box(5).x, 67 + 215);           // the later branch too
  EXPECT_EQ(chart.box(3).x, chart.box(5).x);     // P3 centred over its moved child
}

TEST(TreeLayout, SpousesAreNotCountedAsChildren) {
  BoxSpec child = Box(1, 40, 0), spouse = Box(1, 40, 0);
  spouse.spouse = 1;
  ChartDoc chart(1, {Box(0, 40), child, spouse});
  ASSERT_EQ(LayoutTopToBottom(), kLayoutDone);
  EXPECT_EQ(chart.box(2).x, 12 + 40 + 3 + 12);
  EXPECT_EQ(chart.box(0).x, 12);  // over the child alone
}

TEST(TreeLayout, SinglePagePedigreeSlots) {
  // Three levels; the slot is the tallest box with its shadow, plus 2.
  std::vector<BoxSpec> boxes;
  auto add = [&](int16_t gen, int32_t seq, uint16_t sd) {
    BoxSpec b = Box(gen, 50);
    b.seq = seq;
    b.sd = sd;
    boxes.push_back(b);
  };
  add(0, 1, 1);
  add(1, 1, 1);
  add(1, 2, 1);
  for (int s = 1; s <= 4; ++s) add(2, s, 2);
  ChartDoc chart(4, boxes);
  ASSERT_EQ(RunLayoutCommand(3, false, false), 1);  // Left-To-Right of kind 4: the slot style
  const int32_t S = 20 + 2 + 2;
  EXPECT_EQ(chart.box(0).y, 4 * S * 0 + S / 2 + S);
  EXPECT_EQ(chart.box(1).y, 2 * S * 0 + S / 2);
  EXPECT_EQ(chart.box(2).y, 2 * S * 1 + S / 2);
  for (int s = 1; s <= 4; ++s) {
    EXPECT_EQ(chart.box(2 + s).y, S * (s - 1));
    EXPECT_EQ(chart.box(2 + s).shape, 0);
    EXPECT_EQ(chart.box(2 + s).sd, 0);
  }
  EXPECT_EQ(chart.box(1).shape, 1);
  EXPECT_EQ(chart.box(0).x, 0);
  EXPECT_EQ(chart.box(1).x, 50 + 1);
  EXPECT_EQ(chart.box(3).x, 51 + 51 + 18);  // no gap after the first column
}

TEST(TreeLayout, HourglassRowOrderFollowsCtrl) {
  std::vector<BoxSpec> boxes = {Box(2, 40), Box(1, 40, 0), Box(0, 40, 1)};
  {
    ChartDoc chart(6, boxes);
    ASSERT_EQ(LayoutHourglassTopToBottom(false), kLayoutDone);
    EXPECT_EQ(chart.box(0).y, 12);
    EXPECT_EQ(chart.box(2).y, 12 + 2 * 68);
  }
  {
    ChartDoc chart(6, boxes);
    ASSERT_EQ(LayoutHourglassTopToBottom(true), kLayoutDone);
    EXPECT_EQ(chart.box(2).y, 12);
    EXPECT_EQ(chart.box(0).y, 12 + 2 * 68);
  }
}

TEST(TreeLayout, HourglassAlignsEachBoxOverItsChildren) {
  // Level 1: A (children C1, C2), B. A's children centre lies right of A:
  // A and B move right by the difference.
  ChartDoc chart(6, {Box(1, 20), Box(1, 40), Box(0, 60, 0), Box(0, 60, 0)});
  ASSERT_EQ(LayoutHourglassTopToBottom(false), kLayoutDone);
  int32_t centre = 12 + (12 + 60 + 12 + 60 - 12) / 2;  // children span 12..144
  EXPECT_EQ(chart.box(0).x + 20 / 2, centre);
  EXPECT_EQ(chart.box(1).x - chart.box(0).x, 20 + 12);  // B kept its distance
  // Children centred left of their parent: the children move instead.
  ChartDoc other(6, {Box(1, 300), Box(1, 40), Box(0, 20, 1)});
  ASSERT_EQ(LayoutHourglassTopToBottom(false), kLayoutDone);
  EXPECT_EQ(other.box(1).x, 12 + 300 + 12);
  EXPECT_EQ(other.box(2).x + 10, other.box(1).x + 20);
}

TEST(TreeLayout, SiblingGroupEndsCentredOnTheCouple) {
  // Three children of one couple; the couple is taller together than the
  // children, so the group moves down to the couple's centre.
  std::vector<BoxSpec> boxes;
  for (int k = 0; k < 3; ++k) {
    BoxSpec c = Box(0, 50);
    c.father = 3;
    c.mother = 4;
    c.h = 10;
    boxes.push_back(c);
  }
  BoxSpec f = Box(1, 50), m = Box(1, 50);
  f.h = m.h = 40;
  boxes.push_back(f);
  boxes.push_back(m);
  ChartDoc chart(7, boxes);
  ASSERT_EQ(LayoutSiblingsLeftToRight(), kLayoutDone);
  int32_t coupleCentre = 0 + (40 + 4 + 40) / 2;
  int32_t top = chart.box(0).y, bottom = chart.box(2).y + 10;
  EXPECT_EQ(top + (bottom - top) / 2, coupleCentre);
  EXPECT_EQ(chart.box(1).y - chart.box(0).y, 14);
  EXPECT_EQ(chart.box(3).x, 50 + 36);
}

TEST(TreeLayout, LaidOutChartsHaveNoOverlappingBoxes) {
  // Regular random charts: every routine keeps boxes apart (touching edges
  // count as overlap, shadows are not counted).
  test::ScopedUi quiet;
  std::mt19937 rng(7);
  struct Run {
    uint16_t kind;
    int (*layout)();
  };
  const Run runs[] = {
      {1, [] { return LayoutTopToBottom(); }},
      {3, [] { return LayoutTopToBottom(); }},
      {1, [] { return LayoutLeftToRight(true); }},
      {3, [] { return LayoutLeftToRight(true); }},
      {4, [] { return LayoutLeftToRightCompact(true); }},
      {1, [] { return LayoutWaterfall(); }},
      {6, [] { return LayoutHourglassTopToBottom(false); }},
      {6, [] { return LayoutHourglassLeftToRight(true); }},
      {7, [] { return LayoutSiblingsTopToBottom(); }},
      {7, [] { return LayoutSiblingsLeftToRight(); }},
  };
  for (const Run& r : runs)
    for (int round = 0; round < 60; ++round) {
      test::RandomChartOptions o;
      o.people = 2 + static_cast<int>(rng() % 50);
      o.maxLevel = 1 + static_cast<int>(rng() % 6);
      o.tidy = true;
      ChartDoc chart(r.kind, test::RandomChart(r.kind, rng, o));
      ASSERT_EQ(r.layout(), kLayoutDone);
      auto b = chart.all();
      for (size_t i = 0; i < b.size(); ++i)
        for (size_t j = i + 1; j < b.size(); ++j) {
          bool overlap = b[i].x + b[i].w >= b[j].x && b[j].x + b[j].w >= b[i].x &&
                         b[i].y + b[i].h >= b[j].y && b[j].y + b[j].h >= b[i].y;
          ASSERT_FALSE(overlap) << "kind " << r.kind << " round " << round << " boxes " << i
                                << " and " << j;
        }
    }
}
