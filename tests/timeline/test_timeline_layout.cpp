#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/build_doc.h"
#include "foundation/memory.h"
#include "support/test_ports.h"
#include "timeline/bar_edit.h"
#include "timeline/timeline_fixture.h"
#include "timeline/timeline_layout.h"
#include "tree/adjust.h"

using namespace q;

namespace {

using TimelineLayoutTest = test::TimelineFixture;

// The area of the fixture: x 10, y 20, 400 x 100, label column 72, years
// 1900..2000, header band 10, bars 10 high with a shadow of 2.
TEST_F(TimelineLayoutTest, SpacesTheBarsEvenlyBelowTheHeaderBand) {
  AddBar(1900, 1950);
  AddBar(1925, 2000);
  Bar(0).nameWidth() = 20;
  LayoutTimeline(0);
  // P = 12, gap = (100 - 10 - 24) / 3 = 22, half = (100 - 10 - 22 - 68) / 2 = 0.
  EXPECT_EQ(Bar(0).y(), 20 + 32);
  EXPECT_EQ(Bar(1).y(), 20 + 66);
  EXPECT_EQ(Bar(0).height(), 10);
  // The scale is 400 - 72 = 328 points for 100 years, after x 10 + 72.
  EXPECT_EQ(Bar(0).x(), 82);
  EXPECT_EQ(Bar(0).width(), 164);
  EXPECT_EQ(Bar(1).x(), 82 + 82);
  EXPECT_EQ(Bar(1).width(), 246);
  // Names end at the scale.
  EXPECT_EQ(Bar(0).nameX(), 62);
  EXPECT_EQ(Bar(1).nameX(), 82);
  EXPECT_EQ(header.gridTop(), 10 + 22 + 0 - 11);
  EXPECT_EQ(header.gridStep(), (12 + 22) * 5);
  EXPECT_EQ(header.labelWidth(), 72);
}

TEST_F(TimelineLayoutTest, ANewLabelWidthMovesTheScaleAndTheNames) {
  AddBar(1900, 2000);
  Bar(0).nameWidth() = 30;
  LayoutTimeline(30);
  EXPECT_EQ(header.labelWidth(), 32);
  EXPECT_EQ(Bar(0).x(), 10 + 32);
  EXPECT_EQ(Bar(0).width(), 400 - 32);
  EXPECT_EQ(Bar(0).nameX(), 10 + 32 - 30);
  EXPECT_EQ(YearToX(header, 1950), 10 + 32 + 50 * 368 / 100);
}

TEST_F(TimelineLayoutTest, BarWidthsFollowTheYears) {
  struct Case {
    int16_t first, last, start, stop;
    int32_t x, width;
  } cases[] = {
      {1900, 2000, 1950, 1950, 82 + 164, 0},  // born and died the same year
      {1900, 1900, 1900, 1901, 82, 328},      // a span of 0 counts as 1
      {1900, 2000, 1890, 1910, 82 - 32, 65},  // before the scale: left of it
      {1900, 2000, 1960, 1940, 82 + 196, 0},  // stop before start: no negative bar
      {-500, 1980, -500, -430, 82, 9},        // years before Christ
  };
  AddBar(0, 0);
  for (const Case& c : cases) {
    header.firstYear() = c.first;
    header.lastYear() = c.last;
    Bar(0).startYear() = c.start;
    Bar(0).stopYear() = c.stop;
    LayoutTimeline(0);
    EXPECT_EQ(Bar(0).x(), c.x) << c.start << ".." << c.stop;
    EXPECT_EQ(Bar(0).width(), c.width) << c.start << ".." << c.stop;
    EXPECT_EQ(YearToX(header, c.start), c.x);
  }
}

TEST_F(TimelineLayoutTest, TheLabelColumnNeverTakesMoreThanTwoThirds) {
  AddBar(1900, 2000, "Short");
  AddBar(1950, 2000, std::string(120, 'W'));
  Bar(0).nameWidth() = 30;
  Bar(1).nameWidth() = 800;
  // A column for an 800-point name would leave the 400-point area no scale.
  LayoutTimeline(800);
  EXPECT_EQ(header.labelWidth(), 266);
  EXPECT_EQ(LabelColumnLimit(400), 266);
  EXPECT_EQ(Bar(0).x(), 10 + 266);
  EXPECT_EQ(Bar(0).width(), 400 - 266);  // the scale still runs left to right
  EXPECT_EQ(Bar(1).x(), 10 + 266 + 67);
  // The short name still ends at the scale; the long one starts at the
  // column's edge (the painter cuts it) and keeps its measured width.
  EXPECT_EQ(Bar(0).nameX(), 10 + 266 - 30);
  EXPECT_EQ(Bar(1).nameX(), 10 + 2);
  EXPECT_EQ(Bar(1).nameWidth(), 800);
  // Names that fit get their column as before.
  LayoutTimeline(100);
  EXPECT_EQ(header.labelWidth(), 102);
  // A kept column as wide as the area (an area resized under it) is capped.
  header.labelWidth() = 450;
  LayoutTimeline(0);
  EXPECT_EQ(header.labelWidth(), 266);
  EXPECT_GE(Bar(0).width(), 0);
}

TEST_F(TimelineLayoutTest, UndatedBarsHaveNoSayInTheSpanAndNoBar) {
  AddBar(0, 0, "Unknown");
  AddBar(-500, -430);
  AddBar(1900, 1980);
  AddBar(0, 0, "Also unknown");
  const YearRange r = BarYearRange();
  EXPECT_EQ(r.first, -500);
  EXPECT_EQ(r.last, 1980);
  header.firstYear() = -500;
  header.lastYear() = 1980;
  LayoutTimeline(0);
  for (int32_t i : {0, 3}) {
    // At the start of the scale with no width: never left of the area.
    EXPECT_EQ(Bar(i).x(), 82) << i;
    EXPECT_EQ(Bar(i).width(), 0) << i;
  }
  EXPECT_EQ(Bar(1).x(), 82);
  EXPECT_EQ(Bar(2).x(), 82 + 2400 * 328 / 2480);
}

TEST_F(TimelineLayoutTest, SetWidthWithoutAPageSizeKeepsAPositiveWidth) {
  doc.pageWidth() = 0;
  SetTimelineSize(2, false);
  EXPECT_EQ(header.width(), 400);
  header.width() = 0;
  SetTimelineSize(1, false);
  EXPECT_GT(header.width(), 0);
  doc.pageWidth() = 540;
  SetTimelineSize(1, false);
  EXPECT_EQ(header.width(), 540 - 12 - 2 * header.x());
}

TEST_F(TimelineLayoutTest, UndatedPeopleNeverMoveTheChart) {
  doc.orientation() = 1;
  AddBar(1900, 1950, "Ann");
  AddBar(0, 0, "Nobody knows");
  AddBar(1920, 1990, "Bob");
  header.firstYear() = 1900;
  header.lastYear() = 1990;
  ASSERT_TRUE(RunTimelineStartCommand());
  MoveChartTopLeft();
  // The area and its names start at the margin; nothing lies left of it.
  const ChartRect b = ChartBounds(false);
  EXPECT_EQ(b.left, header.x());
  EXPECT_LT(header.x(), 40);
  int32_t undated = 0;
  while (Name(undated) != "Nobody knows") ++undated;
  const TimelineBarRecord u = Bar(undated);
  EXPECT_EQ(u.x(), header.x() + header.labelWidth());
  // Its name is pressed; the empty place where a bar would start is not.
  EXPECT_TRUE(BarHit(u, u.nameX() + 1, u.y() + 1));
  EXPECT_FALSE(BarHit(u, u.x() + 1, u.y() + 1));
}

TEST_F(TimelineLayoutTest, WithoutBarsOnlyTheGridIsSet) {
  LayoutTimeline(0);
  // gap = 100 - 10, half = 0.
  EXPECT_EQ(header.gridTop(), 10 + 90 - 45);
  EXPECT_EQ(header.gridStep(), (12 + 90) * 5);
}

TEST_F(TimelineLayoutTest, AWideAreaKeepsYearsAndBarsTogether) {
  header.width() = 40000;
  AddBar(1950, 2000);
  LayoutTimeline(0);
  EXPECT_EQ(YearToX(header, 1950), Bar(0).x());
  EXPECT_EQ(YearToX(header, 2000), Bar(0).x() + Bar(0).width());
}

TEST_F(TimelineLayoutTest, OptimizedHeightFitsTheBarsAndCentresTheAreaOnItsPages) {
  for (int i = 0; i < 10; ++i) AddBar(1900, 1950);
  header.barHeight() = 12;
  header.textPointSize() = 9;
  header.barShadowDepth() = 2;
  header.legendPointSize() = 10;
  doc.frameInside().width() = -1;
  doc.frameOutside().width() = -1;
  SetTimelineSize(0, true);
  EXPECT_EQ(header.height(), 194);  // P = 12 + 2 + 4 = 18
  EXPECT_EQ(header.width(), 400);   // kept
  EXPECT_EQ(header.x(), 10);
  // One page: 720 / 2 - 194 / 2 + 12 (no frame).
  EXPECT_EQ(header.y(), 360 - 97 + 12);

  // Pages wide, inside the frame's margin (inside line 2: 2 + 7 + 12).
  doc.frameInside().width() = 2;
  SetTimelineSize(2, false);
  EXPECT_EQ(header.x(), 21);
  EXPECT_EQ(header.width(), 540 * 2 - 12 - 42);
  EXPECT_EQ(header.height(), 194);

  // Taller than a page: centred on the two pages it covers.
  for (int i = 0; i < 40; ++i) AddBar(1900, 1950);
  doc.frameInside().width() = -1;
  SetTimelineSize(0, true);
  EXPECT_EQ(header.height(), 18 * 50 + 14);
  EXPECT_EQ(header.y(), 720 - 457 + 12);

  // A document without a page size yet does not divide by zero.
  doc.pageHeight() = 0;
  SetTimelineSize(0, true);
  EXPECT_EQ(header.height(), 914);
}

TEST_F(TimelineLayoutTest, MeasuringANameTakesTheHeadersFontAndTheBarsWeight) {
  AddBar(1900, 1950, "Anna");
  AddBar(1900, 1950, "Bo");
  Bar(1).bold() = 1;
  header.textPointSize() = 8;
  header.barShadowDepth() = 3;
  header.textFontNumber() = 2;
  // Fixed metrics: 8-point characters are 4 wide, bold ones 5.
  EXPECT_EQ(MeasureBarName(Bar(0)), 16);
  EXPECT_EQ(Bar(0).nameWidth(), 16);
  EXPECT_EQ(Bar(0).fontNumber(), 2);
  EXPECT_EQ(Bar(0).pointSize(), 8);
  EXPECT_EQ(Bar(0).shadowDepth(), 3);
  EXPECT_EQ(MeasureBarName(Bar(1)), 10);

  header.textPointSize() = 12;  // 6 a character
  EXPECT_EQ(WidestBarName(), 24);
  EXPECT_EQ(Bar(1).nameWidth(), 14);
  // The reference context gets its own font back.
  EXPECT_EQ(ref->font(), FontSpec{});
}

TEST_F(TimelineLayoutTest, YearRangeOfTheBars) {
  YearRange none = BarYearRange();
  EXPECT_EQ(none.first, 32767);
  EXPECT_EQ(none.last, 0);
  AddBar(1850, 1900);
  AddBar(1820, 1870);
  AddBar(1860, 1950);
  YearRange r = BarYearRange();
  EXPECT_EQ(r.first, 1820);
  EXPECT_EQ(r.last, 1950);
}

// --- sorting ---------------------------------------------------------------

// The ordering as first described: a stable selection sort that moves the
// last entry with the largest key (descending: the smallest) to the end.
std::vector<int32_t> SelectionSortOrder(std::vector<int32_t> keys, bool descending) {
  std::vector<std::pair<int32_t, int32_t>> t;
  for (int32_t i = 0; i < static_cast<int32_t>(keys.size()); ++i) t.emplace_back(keys[i], i);
  for (int end = static_cast<int>(t.size()) - 1; end >= 1; --end) {
    int pick = 0;
    for (int j = 0; j <= end; ++j)
      if (descending ? t[j].first <= t[pick].first : t[j].first >= t[pick].first) pick = j;
    if (pick != end) {
      auto moved = t[pick];
      t.erase(t.begin() + pick);
      t.insert(t.begin() + end, moved);
    }
  }
  std::vector<int32_t> order;
  for (auto& e : t) order.push_back(e.second);
  return order;
}

TEST_F(TimelineLayoutTest, EverySortOrderMatchesTheSelectionSortInBothDirections) {
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int n = 60;
  for (int i = 0; i < n; ++i) {
    int16_t start = static_cast<int16_t>(1900 + pick(0, 8) * 5);
    AddBar(start, static_cast<int16_t>(start + pick(0, 6) * 10), "b" + std::to_string(i));
    TimelineBarRecord b = Bar(i);
    b.lastNameRank() = static_cast<uint32_t>(pick(0, 5));
    b.sequence() = i % 3 == 0 ? 0xFFFFFFF0u : static_cast<uint32_t>(pick(0, 9));  // also negative
  }
  for (int command = kSortBirthDate; command <= kSortDescendants; ++command) {
    for (bool descending : {false, true}) {
      // Work on the current order so that earlier sorts feed later ones.
      std::vector<int32_t> keys;
      std::vector<std::string> before;
      for (int i = 0; i < n; ++i) {
        keys.push_back(BarSortKey(Bar(i), command));
        before.push_back(Name(i));
      }
      std::vector<std::string> want;
      for (int32_t i : SelectionSortOrder(keys, descending)) want.push_back(before[i]);
      ASSERT_TRUE(SortBars(command, descending));
      std::vector<std::string> got;
      for (int i = 0; i < n; ++i) got.push_back(Name(i));
      EXPECT_EQ(got, want) << command << (descending ? " descending" : "");
    }
  }
}

TEST_F(TimelineLayoutTest, AgeWithShiftPutsTheOldestFirstAndKeepsTiesInOrder) {
  AddBar(1900, 1950, "A");  // 50
  AddBar(1900, 1980, "B");  // 80
  AddBar(1910, 1960, "C");  // 50
  AddBar(1920, 2000, "D");  // 80
  test::ScopedUi ui;
  ui.ui.shift = true;
  ASSERT_TRUE(SortBars(kSortAge));
  EXPECT_EQ(Name(0) + Name(1) + Name(2) + Name(3), "BDAC");
  ui.ui.shift = false;
  ASSERT_TRUE(SortBars(kSortAge));
  EXPECT_EQ(Name(0) + Name(1) + Name(2) + Name(3), "ACBD");
}

TEST_F(TimelineLayoutTest, SortingCarriesWholeRecordsIntoAListOfTheSameShape) {
  const std::string longName(1500, 'x');
  AddBar(1950, 2000, longName);
  AddBar(1900, 1960, "Short");
  Bar(0).bold() = 7;
  Bar(0).nod() = 1;
  const int32_t capacity = ListCapacity(doc.boxes());
  const ListHandle old = doc.boxes();
  ASSERT_TRUE(SortBars(kSortBirthDate, false));
  EXPECT_NE(doc.boxes(), old);
  EXPECT_EQ(ListCapacity(doc.boxes()), capacity);
  EXPECT_EQ(ListCount(doc.boxes()), 2);
  const uint8_t* list = MemLock(doc.boxes());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list + 8), 4), "BOXS");
  MemUnlock(doc.boxes());
  EXPECT_EQ(Name(0), "Short");
  EXPECT_EQ(Name(1), longName);  // names longer than 1000 bytes are kept whole
  EXPECT_EQ(Bar(1).bold(), 7u);
  EXPECT_EQ(Bar(1).nod(), 1);
  EXPECT_EQ(Bar(1).startYear(), 1950);
}

TEST_F(TimelineLayoutTest, ASortThatCannotMakeItsListBeepsAndChangesNothing) {
  AddBar(1950, 2000, "B");
  AddBar(1900, 1960, "A");
  const ListHandle old = doc.boxes();
  test::ScopedUi ui;
  SetMemFailAfter(0);
  EXPECT_FALSE(SortBars(kSortBirthDate, false));
  SetMemFailAfter(-1);
  EXPECT_EQ(doc.boxes(), old);
  EXPECT_EQ(Name(0), "B");
  EXPECT_EQ(ui.ui.beeps.size(), 1u);
  EXPECT_FALSE(SortBars(336, false));  // not a sort command
}

TEST_F(TimelineLayoutTest, SortCommandRemembersItsKeyAndLaysTheBarsOutAgain) {
  AddBar(1950, 2000, "B");
  AddBar(1900, 1960, "A");
  LayoutTimeline(0);
  const int32_t firstY = Bar(0).y();
  ASSERT_TRUE(RunTimelineSortCommand(kSortBirthDate));
  EXPECT_EQ(doc.dragMode(), 1);
  EXPECT_EQ(doc.modified(), 1);
  EXPECT_EQ(Name(0), "A");
  EXPECT_EQ(Bar(0).y(), firstY);
  EXPECT_EQ(Bar(0).x(), 82);
}

TEST_F(TimelineLayoutTest, ColourGroupsGoByIndexOrByGeneration) {
  doc.colorGroupCount() = 2;
  for (int g = 0; g < 2; ++g) {
    doc.colorGroups(g).fillColor() = static_cast<uint16_t>(20 + g);
    doc.colorGroups(g).borderColor() = static_cast<uint16_t>(30 + g);
    doc.colorGroups(g).shadowColor() = static_cast<uint16_t>(40 + g);
    doc.colorGroups(g).textColor() = static_cast<uint16_t>(50 + g);
  }
  for (int i = 0; i < 3; ++i) AddBar(1900, 1950);
  Bar(0).generation() = 3;
  Bar(1).generation() = 3;
  Bar(2).generation() = -1;
  ApplyBarColorGroups(kTimeline);
  EXPECT_EQ(Bar(0).barFillColor(), 20);
  EXPECT_EQ(Bar(1).barFillColor(), 21);
  EXPECT_EQ(Bar(1).barBorderColor(), 31);
  EXPECT_EQ(Bar(1).barShadowColor(), 41);
  EXPECT_EQ(Bar(1).barTextColor(), 51);
  EXPECT_EQ(Bar(2).barFillColor(), 20);
  ApplyBarColorGroups(kTimelineDescendants);
  EXPECT_EQ(Bar(0).barFillColor(), 21);
  EXPECT_EQ(Bar(1).barFillColor(), 21);
  EXPECT_EQ(Bar(2).barFillColor(), 21);  // a negative generation still has a group
}

// --- the start command on the sample charts ---------------------------------

struct StartCommandTest : ::testing::Test {
  void SetUp() override {
    test::UseFixedFonts();
    ApplyPreferenceDefaults(prefs());
    SetReferenceContextFactory(
        [](ChartDocRef) { return std::make_unique<test::RecordingContext>(); });
  }
  void TearDown() override {
    SetCurrentDoc(0);
    DestroyChartDoc(handle);
    SetReferenceContextFactory(nullptr);
  }
  ChartDocRef Build(const char* sample) {
    EXPECT_EQ(BuildDocumentFromHandoff(test::SourceDir() + "/samples/" + sample, handle), 0);
    ChartDocRef doc = CurrentDoc();
    CreateReferenceContext(doc);
    doc.pageWidth() = 540;
    doc.pageHeight() = 720;
    return doc;
  }
  std::vector<TimelineBarRecord> Bars(ChartDocRef doc) {
    std::vector<TimelineBarRecord> out;
    ListBinding list(doc.boxes());
    for (int32_t i = 0; i < list.count(); ++i) out.emplace_back(list[i]);
    return out;
  }
  MemHandle handle = 0;
};

TEST_F(StartCommandTest, ATimelineStartsSortedByBirthAndFitsOnePageWide) {
  ChartDocRef doc = Build("timeline.txt");
  doc.dragMode() = 1;
  doc.frameInside().width() = -1;
  doc.frameOutside().width() = -1;
  ASSERT_TRUE(RunTimelineStartCommand());
  TimelineHeaderLock t(doc);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->x(), 12);
  EXPECT_EQ(t->width(), 540 - 12 - 24);
  std::vector<TimelineBarRecord> bars = Bars(doc);
  ASSERT_GT(bars.size(), 10u);
  int16_t widest = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    widest = std::max<int16_t>(widest, bars[i].nameWidth());
    EXPECT_GT(bars[i].nameWidth(), 0);
    if (i == 0) continue;
    EXPECT_LE(bars[i - 1].startYear(), bars[i].startYear());
    EXPECT_GT(bars[i].y(), bars[i - 1].y());
    // Every bar lies inside the area, below its header band.
    EXPECT_GE(bars[i].y(), t->y() + t->legendPointSize());
    EXPECT_LE(bars[i].y() + bars[i].height(), t->y() + t->height());
    EXPECT_EQ(bars[i].x(), YearToX(*t, bars[i].startYear()));
  }
  EXPECT_EQ(t->labelWidth(), widest + 2);
  // Colour groups by list index.
  const int32_t n = std::clamp<int32_t>(doc.colorGroupCount(), 1, 6);
  EXPECT_EQ(bars[1].barFillColor(), doc.colorGroups(1 % n).fillColor());
  EXPECT_EQ(doc.modified(), 1);
  EXPECT_GE(static_cast<int32_t>(doc.extentY()), t->y() + t->height());
}

TEST_F(StartCommandTest, TimelineDescendantsStartInDescendantOrder) {
  ChartDocRef doc = Build("timeline_descendants.txt");
  doc.dragMode() = 5;
  ASSERT_TRUE(RunTimelineStartCommand());
  std::vector<TimelineBarRecord> bars = Bars(doc);
  for (size_t i = 1; i < bars.size(); ++i)
    EXPECT_LE(static_cast<int32_t>(bars[i - 1].sequence()),
              static_cast<int32_t>(bars[i].sequence()));
}

}  // namespace
