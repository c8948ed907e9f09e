// The indexed layouts against the straightforward versions, on random charts
// of every kind and orientation, regular and odd.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "support/test_ports.h"
#include "tree/hourglass_layout.h"
#include "tree/oracle_layout.h"
#include "tree/random_charts.h"
#include "tree/tree_fixture.h"
#include "tree/tree_layout.h"

using namespace q;
using q::test::BoxSpec;
using q::test::ChartDoc;

namespace {

// Lays out the same random chart twice, once with the indexed routine and once with the direct
// one, and requires equal results and equal placement of each box. A Variant pairs the two
// routines for one chart kind; they take no chart argument and work on the current document, so a
// ChartDoc has to exist before either is called. Each comparison takes a snapshot, runs the fast
// routine, copies its boxes out, restores the snapshot and then runs the slow one. The second test
// does this without the list, on larger hourglass charts.
struct Variant {
  const char* name;
  uint16_t kind;
  std::function<int()> fast;
  std::function<int()> slow;
};

std::vector<Variant> Variants() {
  std::vector<Variant> v;
  for (uint16_t kind : {1, 3, 4}) {
    v.push_back({"TopToBottom", kind, [] { return LayoutTopToBottom(); },
                 [] { return oracle::TopToBottom(); }});
    v.push_back({"LeftToRight", kind, [] { return LayoutLeftToRight(true); },
                 [] { return oracle::LeftToRight(); }});
    v.push_back({"Compact", kind, [] { return LayoutLeftToRightCompact(true); },
                 [] {
                   // The direct routine's own result is not compared here; returning 0 means that
                   // the fast layout must also return 0 to pass.
                   oracle::LeftToRightCompact();
                   return 0;
                 }});
  }
  for (uint16_t kind : {1, 3, 4, 6, 7})
    v.push_back({"Waterfall", kind, [] { return LayoutWaterfall(); },
                 [] {
                   oracle::Waterfall();
                   return 0;
                 }});
  // The lambdas capture rev by value because they are called after this loop has ended.
  for (bool rev : {false, true}) {
    v.push_back({"HourglassTopToBottom", 6, [rev] { return LayoutHourglassTopToBottom(rev); },
                 [rev] { return oracle::HourglassTopToBottom(rev); }});
    v.push_back({"HourglassLeftToRight", 6, [rev] { return LayoutHourglassLeftToRight(rev); },
                 [rev] { return oracle::HourglassLeftToRight(rev); }});
  }
  v.push_back({"SiblingsTopToBottom", 7, [] { return LayoutSiblingsTopToBottom(); },
               [] { return oracle::SiblingsTopToBottom(); }});
  v.push_back({"SiblingsLeftToRight", 7, [] { return LayoutSiblingsLeftToRight(); },
               [] { return oracle::SiblingsLeftToRight(); }});
  return v;
}

void ExpectSamePlacement(const std::vector<ChartDoc::Placed>& a,
                         const std::vector<ChartDoc::Placed>& b, const std::string& what) {
  // Sizes are compared first so that b[i] stays in range. A failed ASSERT leaves only this helper,
  // so the caller goes on to its next chart.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].x, b[i].x) << what << " box " << i;
    ASSERT_EQ(a[i].y, b[i].y) << what << " box " << i;
    ASSERT_EQ(a[i].w, b[i].w) << what << " box " << i;
    ASSERT_EQ(a[i].sd, b[i].sd) << what << " box " << i;
    ASSERT_EQ(a[i].shape, b[i].shape) << what << " box " << i;
  }
}

}  // namespace

TEST(LayoutOracle, FastLayoutsPlaceEveryBoxAsTheDirectAlgorithm) {
  test::ScopedUi quiet;
  std::mt19937 rng(20240611);
  int charts = 0;
  for (const Variant& v : Variants()) {
    for (int round = 0; round < 160; ++round) {
      test::RandomChartOptions o;
      o.people = 2 + static_cast<int>(rng() % 60);
      o.maxLevel = 1 + static_cast<int>(rng() % 7);
      // Rounds 2, 5, 8 and so on up to 158 are irregular, 53 of the 160 for each variant.
      o.irregular = round % 3 == 2;
      std::vector<BoxSpec> boxes = test::RandomChart(v.kind, rng, o);
      ChartDoc chart(v.kind, boxes);
      ListHandle before = chart.Snapshot();
      int fastResult = v.fast();
      auto fast = chart.all();
      // The fast layout has overwritten the boxes, so without this the direct one would start from
      // finished positions and not from the same input.
      chart.Restore(before);
      int slowResult = v.slow();
      std::string what = std::string(v.name) + " kind " + std::to_string(v.kind) + " round " +
                         std::to_string(round);
      ASSERT_EQ(fastResult, slowResult) << what;
      ExpectSamePlacement(fast, chart.all(), what);
      ++charts;
    }
  }
  EXPECT_EQ(quiet.ui.messages.size(), 0u);
  // The list has 20 variants, giving 3200 charts. The bound fails once fewer than 13 variants
  // remain, as 12 give only 1920.
  EXPECT_GT(charts, 2000);
}

// Larger tidy descendant charts with a few children lifted off their level:
// most moves then take the level-suffix shortcut and a few take the marking
// walk, so both have to agree with the direct algorithm on the same chart.
TEST(LayoutOracle, HourglassWithAFewChildrenOffTheirLevelMatchesTheDirectAlgorithm) {
  test::ScopedUi quiet;
  std::mt19937 rng(20261221);
  for (int round = 0; round < 24; ++round) {
    test::RandomChartOptions o;
    o.people = 60 + static_cast<int>(rng() % 240);
    o.maxLevel = 3 + static_cast<int>(rng() % 10);
    o.tidy = true;
    std::vector<BoxSpec> boxes = test::RandomChart(6, rng, o);
    int odd = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < odd; ++k) {
      // Box 0 is never picked. The same box can come up twice, so odd is an upper limit on how
      // many boxes change.
      size_t i = 1 + rng() % (boxes.size() - 1);
      int32_t p = boxes[i].parent;
      // A box without a parent has no level to be moved onto. Below, a box already on level 0
      // takes its parent's level, since one less would be negative.
      if (p < 0) continue;
      // Onto the parent's level, or one further than expected.
      boxes[i].gen = rng() % 2 || boxes[i].gen == 0 ? boxes[p].gen : boxes[i].gen - 1;
    }
    for (bool columns : {false, true})
      for (bool rev : {false, true}) {
        // Each of the four combinations builds its own chart from the same boxes, so no layout
        // starts from the result of another.
        ChartDoc chart(6, boxes);
        ListHandle before = chart.Snapshot();
        int fastResult =
            columns ? LayoutHourglassLeftToRight(rev) : LayoutHourglassTopToBottom(rev);
        auto fast = chart.all();
        chart.Restore(before);
        int slowResult =
            columns ? oracle::HourglassLeftToRight(rev) : oracle::HourglassTopToBottom(rev);
        std::string what = std::string(columns ? "LeftToRight" : "TopToBottom") +
                           (rev ? " reversed" : "") + " round " + std::to_string(round);
        ASSERT_EQ(fastResult, slowResult) << what;
        ExpectSamePlacement(fast, chart.all(), what);
      }
  }
  EXPECT_EQ(quiet.ui.messages.size(), 0u);
}
