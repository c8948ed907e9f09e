#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "render/draw_context.h"
#include "support/test_ports.h"
#include "tree/line_routing.h"

using namespace q;

namespace {

using Pts = std::vector<Point>;

struct BoxSpec {
  int32_t x, y;
  int32_t parent = -1, spouse = -1, spouseA = -1, father = -1, mother = -1;
  uint16_t width = 0;  // of the box's line style
};

struct RoutingTest : ::testing::Test {
  void SetUp() override {
    test::UseFixedFonts();
    Preferences p;
    ApplyPreferenceDefaults(p);
    handle = NewChartDoc();
    SetCurrentDoc(handle);
    doc = CurrentDoc();
    InitChartDoc(doc, p);
    doc.boxes() = ListCreate(10, 4000, "BOXS");
    doc.chartKind() = kDescendant;
    doc.spouseLine().width() = 1;
    doc.parentLine().width() = 2;
  }
  void TearDown() override {
    SetCurrentDoc(0);
    DestroyChartDoc(handle);
  }
  void Add(const BoxSpec& s, uint16_t shape, int32_t w = 100, int32_t h = 40) {
    uint8_t buf[BoxRecord::kSize] = {};
    BoxRecord b(buf);
    b.x() = s.x;
    b.y() = s.y;
    b.width() = w;
    b.height() = h;
    b.lineShape() = shape;
    b.lineStyle().width() = s.width;
    b.parentLink() = s.parent;
    b.spouseLink() = s.spouse;
    b.spouseALink() = s.spouseA;
    b.fatherLink() = s.father;
    b.motherLink() = s.mother;
    // Stale points that routing must replace or drop.
    b.connectGeometry().pointCount() = 3;
    b.spouseGeometry().pointCount() = 3;
    b.parentGeometry().pointCount() = 3;
    ASSERT_TRUE(ListPut(doc.boxes(), ListCount(doc.boxes()), buf, BoxRecord::kSize, ""));
  }
  static Pts PointsOf(LineGeometryRef g) {
    Pts p;
    for (int i = 0; i < g.pointCount(); ++i) p.push_back({g.pointX(i), g.pointY(i)});
    return p;
  }
  // Each box's (connect, spouse, parent) geometry.
  std::vector<std::array<Pts, 3>> Lines() {
    ListBinding b(doc.boxes());
    std::vector<std::array<Pts, 3>> out;
    for (int32_t i = 0; i < b.count(); ++i) {
      BoxRecord r(b[i]);
      out.push_back({PointsOf(r.connectGeometry()), PointsOf(r.spouseGeometry()),
                     PointsOf(r.parentGeometry())});
    }
    return out;
  }
  void ExpectLines(const std::vector<std::array<Pts, 3>>& expected) {
    auto got = Lines();
    ASSERT_EQ(got.size(), expected.size());
    const char* names[3] = {"connect", "spouse", "parent"};
    for (size_t i = 0; i < got.size(); ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(got[i][k], expected[i][k]) << "box " << i << " " << names[k];
  }

  MemHandle handle = 0;
  ChartDocRef doc;
};

}  // namespace

// A parent (0) with a spouse (1, who has a parent of her own drawn elsewhere)
// and a further spouse (2), and two children (3, 4); child 4's line is 2
// wide, the spouse line 1 and the further-spouse line 2. Boxes 100 x 40.
TEST_F(RoutingTest, TopToBottomFamily) {
  for (auto s : {BoxSpec{100, 12}, BoxSpec{220, 12, 3, 0}, BoxSpec{340, 12, -1, 0, 1},
                 BoxSpec{40, 100, 0}, BoxSpec{220, 100, 0, -1, -1, -1, -1, 2}})
    Add(s, kLineStacked);
  RouteAllLines();
  ExpectLines({
      {Pts{}, Pts{}, Pts{}},
      // Spouses meet side by side 9 below their tops, stopping short by the
      // spouse line's clearance; no line to the spouse's own parent.
      {Pts{}, Pts{{219, 21}, {201, 21}}, Pts{}},
      {Pts{}, Pts{{339, 21}, {201, 21}}, Pts{{390, 10}, {380, 0}, {260, 0}, {270, 10}}},
      // Children jog halfway between the parent's bottom (52) and their top.
      {Pts{{90, 100}, {90, 76}, {150, 76}, {150, 53}}, Pts{}, Pts{}},
      {Pts{{270, 98}, {270, 76}, {150, 76}, {150, 53}}, Pts{}, Pts{}},
  });
}

TEST_F(RoutingTest, WaterfallFamily) {
  for (auto s : {BoxSpec{100, 12}, BoxSpec{220, 12, 3, 0}, BoxSpec{340, 12, -1, 0, 1},
                 BoxSpec{40, 100, 0}, BoxSpec{220, 100, 0, -1, -1, -1, -1, 2}})
    Add(s, kLineWaterfall);
  RouteAllLines();
  ExpectLines({
      {Pts{}, Pts{}, Pts{}},
      // Stacked spouse lines of boxes side by side turn into straight ones.
      {Pts{}, Pts{{219, 32}, {201, 32}}, Pts{}},
      {Pts{}, Pts{{339, 32}, {201, 32}}, Pts{{441, 32}, {451, 22}, {331, 22}, {321, 32}}},
      // Near the parent's left edge: across, then up under its centre.
      {Pts{{141, 120}, {150, 120}, {150, 53}}, Pts{}, Pts{}},
      // Further right: back to the trunk 18 inside the parent's left edge.
      {Pts{{218, 120}, {118, 120}, {118, 53}}, Pts{}, Pts{}},
  });
}

TEST_F(RoutingTest, LeftToRightFamily) {
  for (auto s : {BoxSpec{12, 100}, BoxSpec{12, 160, 3, 0}, BoxSpec{12, 220, -1, 0, 1},
                 BoxSpec{200, 40, 0}, BoxSpec{200, 300, 0, -1, -1, -1, -1, 2}})
    Add(s, kLineSideBySide);
  RouteAllLines();
  ExpectLines({
      {Pts{}, Pts{}, Pts{}},
      {Pts{}, Pts{{21, 159}, {21, 141}}, Pts{}},
      {Pts{}, Pts{{21, 219}, {21, 141}}, Pts{{113, 240}, {123, 230}, {123, 170}, {113, 180}}},
      {Pts{{200, 60}, {194, 60}, {194, 120}, {113, 120}}, Pts{}, Pts{}},
      {Pts{{198, 320}, {192, 320}, {192, 120}, {113, 120}}, Pts{}, Pts{}},
  });
}

TEST_F(RoutingTest, ChildUnderItsParentAndTheSnapRule) {
  struct Case {
    uint16_t kind;
    int32_t childX;
    Pts connect;
  };
  const Case cases[] = {
      {kDescendant, 12, {{62, 100}, {62, 53}}},
      {kDescendant, 212, {{262, 100}, {262, 76}, {62, 76}, {62, 53}}},
      // Centres 5 apart are joined straight down...
      {kDescendant, 17, {{62, 100}, {62, 53}}},
      // ... and the hourglass steps wider but routes this line alike.
      {kEnhancedHourglass, 17, {{62, 100}, {62, 53}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.childX);
    TearDown();
    SetUp();
    doc.chartKind() = c.kind;
    Add({12, 12}, kLineStacked);
    Add({c.childX, 100, 0}, kLineStacked);
    RouteBoxLines(1);
    EXPECT_EQ(Lines()[1][0], c.connect);
  }
}

// In pedigrees the line runs from the parent to the child that owns it, its
// middle halfway between the parents' bottoms and the children's tops.
TEST_F(RoutingTest, PedigreeLinesMeetInTheFamilyGap) {
  doc.chartKind() = kPedigree;
  Add({20, 100}, kLineStacked);
  Add({180, 100}, kLineStacked);
  Add({100, 200, -1, -1, -1, 0, 1}, kLineStacked);
  RouteAllLines();
  ExpectLines({
      {Pts{}, Pts{}, Pts{}},
      {Pts{}, Pts{}, Pts{}},
      {Pts{{70, 141}, {70, 170}, {150, 170}, {150, 199}},
       Pts{{230, 141}, {230, 170}, {150, 170}, {150, 199}}, Pts{}},
  });
  EXPECT_EQ(FamilyGapRect(2), (ChartRect{120, 140, 180, 200}));

  // Pedigree with siblings keeps centres a few points apart as they are.
  TearDown();
  SetUp();
  doc.chartKind() = kPedigreeWithSiblings;
  Add({12, 12}, kLineStacked);
  Add({17, 100, -1, -1, -1, 0}, kLineStacked);
  RouteAllLines();
  EXPECT_EQ(Lines()[1][0], (Pts{{62, 53}, {62, 76}, {67, 76}, {67, 99}}));
}

TEST_F(RoutingTest, DamagedLinksShapesAndTimelinesRouteNothing) {
  Add({12, 12}, kLineStacked);
  Add({12, 100, 999}, kLineStacked);  // parent index past the list
  Add({12, 200, 0}, 17);              // unknown line shape
  Add({12, 300, -1, -5, -1, -1, 1234}, kLineStacked);
  RouteAllLines();
  auto l = Lines();
  for (int i = 1; i < 4; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(l[i][k].empty()) << i << " " << k;

  // Timelines have no connecting lines: the stale counts stay.
  doc.chartKind() = kTimeline;
  {
    ListBinding b(doc.boxes());
    BoxRecord(b[0]).connectGeometry().pointCount() = 3;
  }
  RouteAllLines();
  EXPECT_EQ(Lines()[0][0].size(), 3u);
}

TEST_F(RoutingTest, FamilyGapRectMatchesAStraightScan) {
  doc.chartKind() = kPedigree;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pos(0, 900), link(-1, 5);
  for (int i = 0; i < 40; ++i)
    Add({pos(rng), pos(rng), -1, -1, -1, link(rng), link(rng)}, 2, 30, 20);
  ListBinding b(doc.boxes());
  for (int32_t i = 0; i < b.count(); ++i) {
    BoxRecord me(b[i]);
    int64_t l = INT32_MAX, t = INT32_MAX, r = 0, bo = 0;
    for (int32_t j = 0; j < b.count(); ++j) {
      BoxRecord o(b[j]);
      if (j == me.fatherLink() || j == me.motherLink() ||
          (o.fatherLink() == me.fatherLink() && o.motherLink() == me.motherLink())) {
        l = std::min<int64_t>(l, o.x() + o.width());
        t = std::min<int64_t>(t, o.y() + o.height());
        r = std::max<int64_t>(r, o.x());
        bo = std::max<int64_t>(bo, o.y());
      }
    }
    EXPECT_EQ(FamilyGapRect(i), (ChartRect{static_cast<int32_t>(l), static_cast<int32_t>(t),
                                           static_cast<int32_t>(r), static_cast<int32_t>(bo)}))
        << i;
  }
}
