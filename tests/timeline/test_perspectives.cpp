/*
 * Checks the dated labels of a timeline, along with its legend and bars, from the text form of a
 * label set through placement on the page to mouse presses and a chart file. The fixture tests add
 * labels or bars, write header and record fields directly, run one operation and read the result
 * back by index. Writing a field does not move dependent parts by itself, so a measuring,
 * repositioning or refitting call comes before the checks. Expected places are mostly computed
 * from YearToX and the header. The last test builds its own document and clears the global state
 * it sets.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "support/test_ports.h"
#include "timeline/bar_edit.h"
#include "timeline/legend.h"
#include "timeline/perspectives.h"
#include "timeline/timeline_fixture.h"
#include "tree/undo.h"

using namespace q;

namespace {

// Adds helpers that look records up by index. Indexes follow the order of adding, not the years,
// which matters wherever a test adds years out of order.
struct PerspectiveTest : test::TimelineFixture {
  int32_t Add(int16_t year, const std::string& text, int32_t x = 10, int32_t y = 10) {
    const int32_t i = AddPerspective(year, text, x, y);
    EXPECT_GE(i, 0);
    // Measures at once, so the width, height and pointer that later checks read are already set.
    MeasurePerspective(Event(i));
    return i;
  }
  EventRecord Event(int32_t i) {
    ListBinding list(doc.events());
    return EventRecord(list[i]);
  }
  std::string Text(int32_t i) { return ListRecordText(doc.events(), i, kEventFixedSize); }
  std::vector<int> Years() {
    std::vector<int> years;
    for (int32_t i = 0; i < PerspectiveCount(); ++i) years.push_back(Event(i).year());
    return years;
  }
  // Gives 0 when there is no undo block, which tests use for "no step was taken". The kind is
  // copied out before the unlock because the record reference points into the locked block.
  int16_t UndoKind() {
    if (!doc.undo()) return 0;
    UndoRecordRef u(MemLock(doc.undo()));
    const int16_t k = u.kind();
    MemUnlock(doc.undo());
    return k;
  }
};

TEST_F(PerspectiveTest, SetLinesArePaddedYearTabTextCarriageReturn) {
  header.firstYear() = -100;
  AddPerspective(812, "Charter", 0, 0);
  AddPerspective(1066, "Hastings", 0, 0);
  AddPerspective(-5, "Before", 0, 0);
  AddPerspective(0, "", 0, 0);
  // The minus sign counts toward the four characters of a year, so -5 becomes -005. An empty label
  // still gets its tab and carriage return.
  EXPECT_EQ(FormatPerspectiveSet(),
            std::string("0812\tCharter\r1066\tHastings\r-005\tBefore\r0000\t\r"));
}

TEST_F(PerspectiveTest, ReadingKeepsOnlyYearsWithinTheSpan) {
  const std::string data = "1066\tHastings\r\n1215\tMagna Carta";
  header.firstYear() = 1000;
  header.lastYear() = 1300;
  // The line feed after the carriage return adds no entry of its own, and the last line counts
  // although nothing ends it.
  EXPECT_EQ(ReadPerspectiveSetText(data), 2);
  EXPECT_EQ(Years(), (std::vector<int>{1066, 1215}));
  EXPECT_EQ(Text(1), "Magna Carta");

  // Putting a null record removes the entry. Index 1 goes first, since removing index 0 would move
  // the other one down.
  ListPut(doc.events(), 1, nullptr, 0, nullptr);
  ListPut(doc.events(), 0, nullptr, 0, nullptr);
  header.firstYear() = 1100;
  // With the span now 1100 to 1300, 1066 falls outside and only 1215 is added.
  EXPECT_EQ(ReadPerspectiveSetText(data), 1);
  EXPECT_EQ(Years(), (std::vector<int>{1215}));
}

TEST_F(PerspectiveTest, DamagedLinesAreSkippedOrCut) {
  header.firstYear() = 1000;
  header.lastYear() = 2000;
  std::string data;
  // The explicit length is needed: built from the literal alone, the string would stop at the
  // first NUL and be empty.
  data += std::string("\0\0\n\n", 4);  // empty lines and NULs
  data += "no year here\r";
  data += "   1500\tSpaced\r";       // leading blanks
  data += "1234567\tSix digits\r";   // five digits are read: 12345
  data += "1600\r";                  // no text field
  data += "1700\t\tEmpty second\r";  // empty field between two tabs
  data += "-1800\tNegative\r";
  data += "1900\t" + std::string(2000, 'x');  // longer than a line holds
  // Four of the lines count. 12345 and -1800 are read as years but lie outside 1000 to 2000, and
  // the line without a year adds nothing.
  EXPECT_EQ(ReadPerspectiveSetText(data), 4);
  EXPECT_EQ(Years(), (std::vector<int>{1500, 1600, 1700, 1900}));
  EXPECT_EQ(Text(0), "Spaced");
  EXPECT_EQ(Text(1), "");
  EXPECT_EQ(Text(2), "");
  // A line holds 1024 bytes; "1900" and its tab take 5, which leaves 1019 for the text.
  EXPECT_EQ(Text(3).size(), 1024u - 5u);
}

TEST_F(PerspectiveTest, SetFilesRoundTripAndAddToWhatIsThere) {
  const auto dir = std::filesystem::temp_directory_path() / "quorrel-tlp-test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "set.tlp").string();
  Add(1910, "War");
  Add(1969, "Moon");
  ASSERT_TRUE(WritePerspectiveSet(path));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "1910\tWar\r1969\tMoon\r");
  // Reading appends to the labels already there and does not merge equal ones, so the two years
  // appear twice.
  ASSERT_TRUE(ReadPerspectiveSet(path));
  EXPECT_EQ(Years(), (std::vector<int>{1910, 1969, 1910, 1969}));
  EXPECT_FALSE(ReadPerspectiveSet((dir / "missing.tlp").string()));
  std::filesystem::remove_all(dir);
}

TEST_F(PerspectiveTest, SetFilesKeepLineBreaksAndNeverSplitALongLine) {
  Add(1910, "War\rand peace");
  Add(1969, "Moon\tlanding");
  // One line per label: the break as 0xC2, the tab (a field end) a space.
  const std::string set = FormatPerspectiveSet();
  // The literal is split after \xC2 because a hex escape takes in all hex digits that follow, and
  // the "a" of "and" is one.
  EXPECT_EQ(set,
            "1910\tWar\xC2"
            "and peace\r1969\tMoon landing\r");
  // Emptied from the highest index down, so the remaining index stays valid.
  RemovePerspective(1);
  RemovePerspective(0);
  EXPECT_EQ(ReadPerspectiveSetText(set), 2);
  // The break survives the round trip as a carriage return; the tab does not, and comes back as
  // the space it was written as.
  EXPECT_EQ(Text(0), "War\rand peace");
  EXPECT_EQ(Text(1), "Moon landing");

  // The rest of a line past the limit is not read as a line of its own.
  RemovePerspective(1);
  RemovePerspective(0);
  // The year, its tab and 1019 letters fill the 1024 bytes exactly. "1960" then starts right at
  // the limit, where a reader that simply went on would take it for a new line.
  const std::string longLine = "1950\t" + std::string(1024 - 5, 'x') + "1960\tBogus\r1970\tNext\r";
  EXPECT_EQ(ReadPerspectiveSetText(longLine), 2);
  EXPECT_EQ(Years(), (std::vector<int>{1950, 1970}));
  EXPECT_EQ(Text(0), std::string(1024 - 5, 'x'));
}

TEST_F(PerspectiveTest, AnUnreadableSetSaysSo) {
  // Catches the message in a list instead of showing it, and removes the port when the test ends.
  test::ScopedUi scoped;
  EXPECT_FALSE(ReadPerspectiveSet("/nonexistent/folder/set.tlp"));
  ASSERT_EQ(scoped.ui.messages.size(), 1u);
  EXPECT_EQ(scoped.ui.messages[0].number, kMsgCannotOpen);
  EXPECT_EQ(scoped.ui.messages[0].text, "Quorrel is unable to open this file.");
}

TEST_F(PerspectiveTest, SplitPutsTheEarlierHalfLeftStackedUpAndTheRestRightStackedDown) {
  for (int16_t year : {1990, 1910, 1950, 1930, 1970}) Add(year, "E");
  CleanUpPerspectives(true);
  EXPECT_EQ(doc.cleanUpSplit(), 0);  // the command sets it, not the arrangement
  // The distance between two stacked rows. With top, it gives the rows used below: top - r is the
  // row nearest the area, top - 3 * r the highest of three.
  const int r = doc.eventDefaults(1) + 2;
  const int top = header.y() - 8;
  struct Want {
    int index, year, y;
    // A left label ends 5 before its year's x; a right one starts 5 after it.
    bool left;
  };
  // Sorted: 1910 1930 1950 | 1970 1990; the last left one's y is where the
  // right column starts.
  const Want want[] = {{1, 1910, top - r, true},
                       {3, 1930, top - 2 * r, true},
                       {2, 1950, top - 3 * r, true},
                       {4, 1970, top - 3 * r, false},
                       {0, 1990, top - 2 * r, false}};
  // Five labels split into three on the left and two on the right. The index column maps the
  // sorted years back to the order of adding, which the arrangement leaves unchanged.
  for (const Want& w : want) {
    SCOPED_TRACE(w.year);
    EventRecord e = Event(w.index);
    const int ax = YearToX(header, w.year);
    EXPECT_EQ(e.y(), w.y);
    if (w.left)
      EXPECT_EQ(e.x() + e.width() + 5, ax);
    else
      EXPECT_EQ(e.x(), ax + 5);
    // Pointers end at the area's top edge at the year.
    const int n = e.pointer().pointCount();
    EXPECT_EQ(e.pointer().pointX(n - 1), ax);
    EXPECT_EQ(e.pointer().pointY(n - 1), header.y());
  }
}

TEST_F(PerspectiveTest, SplitKeepsLateLabelsOnThePageAndEdgesAreMisses) {
  Add(1910, "E");
  // Sixty wide letters starting at 1995 would run past the page, so the label has to move left of
  // its usual place.
  const int32_t late = Add(1995, std::string(60, 'W'));  // far wider than what is left
  CleanUpPerspectives(true);
  EventRecord e = Event(late);
  // The page is 540 wide; the area ends at 410.
  EXPECT_LE(e.x() + e.width(), 540 - 12);
  // Shows that the label really was shifted: unshifted, it would start at exactly 5 right of the
  // year. Its pointer still ends at the year itself.
  EXPECT_LT(e.x(), YearToX(header, 1995) + 5);
  const int n = e.pointer().pointCount();
  EXPECT_EQ(e.pointer().pointX(n - 1), YearToX(header, 1995));

  // A press exactly on a label's edge is no hit; one inside is.
  e = Event(0);
  const int64_t x = e.x(), y = e.y(), r = x + e.width(), b = y + e.height();
  EXPECT_TRUE(PerspectiveHit(0, x + 1, y + 1));
  EXPECT_TRUE(PerspectiveHit(0, r - 1, b - 1));
  // One point on each edge, left, right, top and bottom, with the other coordinate inside, so a
  // miss can only come from that edge.
  for (auto [px, py] : {std::pair{x, y + 1}, {r, y + 1}, {x + 1, y}, {x + 1, b}})
    EXPECT_FALSE(PerspectiveHit(0, px, py)) << px << "," << py;
}

TEST_F(PerspectiveTest, LeftPutsTheEarliestNearestTheAreaAndMakesRoomAbove) {
  // Puts the area almost in the page corner, where neither the two rows above it nor the long
  // label to its left would fit.
  header.y() = 5;
  header.x() = 0;
  Add(1990, "Late");
  Add(1900, "A rather long early label");
  CleanUpPerspectives(false);
  const int r = doc.eventDefaults(1) + 2;
  // Two rows plus 12: the upper label then lands at 2r + 12 - 8 - 2r = 4 from the top of the page,
  // the same margin as the 4 at the left.
  EXPECT_EQ(header.y(), 2 * r + 12);
  EXPECT_EQ(Event(1).y(), header.y() - 8 - r);
  EXPECT_EQ(Event(0).y(), header.y() - 8 - 2 * r);
  // The area moved right far enough for the long label to start at x 4.
  EXPECT_EQ(Event(1).x(), 4);
}

TEST_F(PerspectiveTest, PointerSwitchesToTwoPointsOnceTheLabelCoversItsYear) {
  const int32_t i = Add(1950, "Event", 10, 200);  // below the area's top quarter
  const int ax = YearToX(header, 1950);
  EventRecord e = Event(i);
  // The label must end left of its year, or the three-point pointer checked next would not apply.
  ASSERT_LT(e.x() + e.width(), ax);
  EXPECT_EQ(e.pointer().pointCount(), 3);
  // The line starts 2 inside the label's right edge and ends 3 below the area, because the label
  // lies low on the page.
  EXPECT_EQ(e.pointer().pointX(0), e.x() + e.width() - 2);
  EXPECT_EQ(e.pointer().pointY(2), header.y() + header.height() + 3);

  // Starts the label 2 left of the year's x, so that it spans the year. The pointer changes only
  // when the label is measured again.
  e.x() = ax - 2;
  MeasurePerspective(e);
  ASSERT_EQ(e.pointer().pointCount(), 2);
  // The year is above the label's top: the line leaves the label's top.
  EXPECT_EQ(e.pointer().pointY(0), e.y());
  e.y() = 0;  // now above the area: leaves the bottom, ends at the top edge
  MeasurePerspective(e);
  EXPECT_EQ(e.pointer().pointY(0), e.height());
  EXPECT_EQ(e.pointer().pointY(1), header.y());

  // One past the year, the label no longer covers it, so the bend returns and the line now leaves
  // the left edge.
  e.x() = ax + 1;
  MeasurePerspective(e);
  EXPECT_EQ(e.pointer().pointCount(), 3);
  EXPECT_EQ(e.pointer().pointX(0), e.x());
}

TEST_F(PerspectiveTest, LabelsKeepTheirOffsetWhenTheScaleStretches) {
  const int32_t i = Add(1950, "E", 30, 0);
  // The horizontal distance between label and year. Widening the area moves the year's x, and the
  // label has to move by the same amount.
  const int dx = Event(i).x() - YearToX(header, 1950);
  header.width() = 800;
  RepositionPerspectives();
  EXPECT_EQ(Event(i).x() - YearToX(header, 1950), dx);

  MovePerspectivesBy(7, -3);
  // From 0 by -3 gives -3: the move does not stop at the top of the page.
  EXPECT_EQ(Event(i).y(), -3);
  // The pointer ends move with the labels while the header stays, so they now lie 3 above the
  // area's top edge.
  EXPECT_EQ(Event(i).pointer().pointY(Event(i).pointer().pointCount() - 1), header.y() - 3);
}

TEST_F(PerspectiveTest, LegendHandleAndBandAndColumn) {
  // Area 10,20 400 x 100, label column 72.
  struct Case {
    int64_t x, y;
    // The corner zone grows with the zoom value: at 1, a point 8 inside the corner misses, while
    // at 2 one 15 inside still counts.
    int zoom;
    LegendZone zone;
  } cases[] = {
      {406, 116, 1, LegendZone::Resize},  // 4 inside the corner
      {409, 119, 1, LegendZone::Resize}, {410, 119, 1, LegendZone::None},
      {402, 112, 1, LegendZone::None},   {395, 105, 2, LegendZone::Resize},
      {10, 20, 1, LegendZone::Header},   {409, 31, 1, LegendZone::Header},
      {200, 32, 1, LegendZone::None},    {81, 100, 1, LegendZone::NameColumn},
      {82, 100, 1, LegendZone::None},    {9, 25, 1, LegendZone::None},
  };
  // The cases probe both sides of the limits. The area spans x 10 to 409 and y 20 to 119; the
  // header band ends at y 31, and the label column at 10 + 72 - 1 = 81.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " zoom " << c.zoom);
    EXPECT_EQ(LegendZoneAt(header, c.x, c.y, c.zoom), c.zone);
  }
}

TEST_F(PerspectiveTest, LegendResizeLimits) {
  for (int k = 0; k < 10; ++k) AddBar(1850, 1880);
  header.barHeight() = 10;
  header.barShadowDepth() = 2;
  header.textPointSize() = 9;
  header.firstYear() = 1800;
  header.lastYear() = 1900;
  header.labelWidth() = 80;
  header.yearLinesEvery() = 10;
  SizeLimits s = LegendResizeLimits();
  EXPECT_EQ(s.minHeight, 130);
  EXPECT_EQ(s.maxHeight, 380);
  EXPECT_EQ(s.minWidth, 100);
  EXPECT_EQ(s.maxWidth, 10080);
  header.yearLinesEvery() = 0;  // "None" counts as every 100 years
  // Limits are given in zoomed units: the height limit of 380 becomes 190. The least width of 41
  // stands for 82, which is 2 more than the label column of 80.
  doc.zoom() = 2;
  s = LegendResizeLimits();
  EXPECT_EQ(s.minWidth, 41);
  EXPECT_EQ(s.maxHeight, 190);
}

TEST_F(PerspectiveTest, LegendResizeAndMoveCarryThePerspectives) {
  doc.orientation() = 1;  // a chart that takes undo steps
  const int32_t i = Add(1950, "E", 30, 0);
  // The legend already measures 400 x 100, so nothing changes and no undo step is made.
  EXPECT_FALSE(ResizeLegend(400, 100));
  EXPECT_EQ(UndoKind(), 0);
  ASSERT_TRUE(ResizeLegend(600, 120));
  EXPECT_EQ(UndoKind(), kUndoSizeLegend);
  EXPECT_EQ(header.width(), 600);
  const EventRecord e = Event(i);
  EXPECT_EQ(e.pointer().pointX(e.pointer().pointCount() - 1), YearToX(header, 1950));

  const int32_t x = Event(i).x();
  TimelineMouse m;
  // Takes the place of the drag loop and reports a finished move of 5 right and 6 down, in screen
  // units.
  m.trackMove = [](std::string_view status) {
    EXPECT_EQ(status, "Legend");
    return YearPoint{5, 6};
  };
  doc.zoom() = 2;
  // At zoom 2 the press at 50,12 means 100,24 on the page, inside the band from 20 to 31. The drag
  // doubles likewise: x goes from 10 to 20 and y from 20 to 32.
  EXPECT_EQ(LegendMouse(100 / 2, 24 / 2, false, m), 1);  // in the header band
  EXPECT_EQ(UndoKind(), kUndoMoveLegend);
  EXPECT_EQ(header.x(), 20);
  EXPECT_EQ(header.y(), 32);
  EXPECT_EQ(Event(i).x(), x + 10);
  EXPECT_EQ(doc.modified(), 1);
  EXPECT_EQ(LegendMouse(1000, 1000, false, m), 0);
}

TEST_F(PerspectiveTest, LegendSettingsDropPerspectivesBeforeTheNewFirstYear) {
  Add(1905, "Early");
  Add(1950, "Kept");
  // Writing the field alone deletes nothing; applying the settings drops 1905, which now lies
  // before the span.
  header.firstYear() = 1910;
  ApplyLegendSettings();
  EXPECT_EQ(Years(), (std::vector<int>{1950}));
}

TEST_F(PerspectiveTest, NarrowBarsAreHitAcrossTheirCross) {
  AddBar(1900, 1950);
  TimelineBarRecord bar = Bar(0);
  bar.x() = 100;
  bar.y() = 50;
  bar.width() = 5;
  bar.height() = 12;
  // A name area of zero size keeps the name from answering presses, so the hits below come from
  // the bar.
  bar.nameX() = 0;
  bar.nameWidth() = 0;
  // The bar covers only 100 to 105, yet presses from 94 to 106 count. Downward the reach ends at
  // 62, the bar's bottom edge.
  for (int64_t px : {94, 100, 105, 106}) EXPECT_TRUE(BarHit(bar, px, 56)) << px;
  for (int64_t px : {93, 107}) EXPECT_FALSE(BarHit(bar, px, 56)) << px;
  EXPECT_TRUE(BarHit(bar, 100, 62));
  EXPECT_FALSE(BarHit(bar, 100, 63));
  bar.width() = 20;  // wide bars: only the bar itself and the name
  EXPECT_FALSE(BarHit(bar, 95, 56));
  bar.nameX() = 40;
  bar.nameWidth() = 30;
  // 55 is far from the bar at 100 but inside the name, which runs from 40 to 70.
  EXPECT_TRUE(BarHit(bar, 55, 56));
}

TEST_F(PerspectiveTest, BarEditsFitTheSpanToTheBarsAndKeepEveryPerspective) {
  AddBar(1812, 1870);
  AddBar(1833, 1901);
  AddBar(1840, 1899);
  AddBar(0, 0, "Undated");  // no years: no say in the span
  Add(1820, "Before the second");
  Add(1850, "Kept");
  // The presses below are aimed at the bars' laid-out positions, so layout has to come first; the
  // labels then follow the new scale.
  LayoutTimeline(0);
  RepositionPerspectives();
  TimelineBarRecord b = Bar(0);
  TimelineMouse m;
  m.ctrl = m.shift = true;
  EXPECT_EQ(BarMouse(0, b.x() + 1, b.y() + 1, false, m), 0);  // single presses pass
  // A double press with Ctrl and Shift held deletes the bar, taking the list from four entries to
  // three.
  ASSERT_EQ(BarMouse(0, b.x() + 1, b.y() + 1, true, m), 1);
  EXPECT_EQ(ListCount(doc.boxes()), 3);
  // The bars alone would start at 1833; the perspective at 1820 holds the
  // span open instead of being deleted.
  EXPECT_EQ(header.firstYear(), 1820);
  EXPECT_EQ(header.lastYear(), 1901);
  EXPECT_EQ(Years(), (std::vector<int>{1820, 1850}));
  for (int32_t i = 0; i < 2; ++i) {
    const EventRecord e = Event(i);
    EXPECT_EQ(e.pointer().pointX(e.pointer().pointCount() - 1), YearToX(header, e.year()));
  }

  // Save without changes still fits the span to bars and perspectives.
  header.firstYear() = 1700;
  header.lastYear() = 2000;
  m.ctrl = m.shift = false;
  int dialogs = 0;
  // The comma expression counts the call and then answers 1. The count proves that the dialog was
  // asked exactly once.
  m.barDialog = [&](int32_t) { return ++dialogs, 1; };
  // Read again because the deletion shifted the list: index 1 is now the bar from 1840 to 1899,
  // and the last year 1901 comes from index 0.
  b = Bar(1);
  ASSERT_EQ(BarMouse(1, b.x() + 1, b.y() + 1, true, m), 1);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(header.firstYear(), 1820);
  EXPECT_EQ(header.lastYear(), 1901);
  const EventRecord e = Event(1);
  EXPECT_EQ(e.pointer().pointX(e.pointer().pointCount() - 1), YearToX(header, 1850));

  // Without dated bars the perspectives alone give the span; with nothing
  // at all it stays instead of turning backwards.
  RemoveBar(1);
  // Only the undated bar is left now, and it does not affect the span.
  RemoveBar(0);
  RefitTimeline(true);
  EXPECT_EQ(header.firstYear(), 1820);
  EXPECT_EQ(header.lastYear(), 1850);
  EXPECT_EQ(Years(), (std::vector<int>{1820, 1850}));
  RemovePerspective(1);
  RemovePerspective(0);
  RefitTimeline(true);
  EXPECT_EQ(header.firstYear(), 1820);
  EXPECT_EQ(header.lastYear(), 1850);
}

TEST_F(PerspectiveTest, PerspectiveMouseDragsEditsAndDeletes) {
  doc.orientation() = 1;
  const int32_t i = Add(1950, "First line\rSecond", 20, 0);
  TimelineMouse m;
  std::string shown;
  // Keeps the status text for the check below, then reports a drag of 3 right and 4 down.
  m.trackMove = [&](std::string_view s) { return shown = std::string(s), YearPoint{3, 4}; };
  EXPECT_EQ(PerspectiveMouse(i, 500, 500, false, m), 0);
  ASSERT_EQ(PerspectiveMouse(i, 21, 1, false, m), 1);
  // The status shows the label only up to its first line break.
  EXPECT_EQ(shown, "First line");
  EXPECT_EQ(Event(i).x(), 23);
  // Dragging moves the label, not the date it stands for.
  EXPECT_EQ(Event(i).year(), 1950);
  EXPECT_EQ(UndoKind(), kUndoMovePerspective);

  // The dialog answer 103 leads to deletion. The press at 24,5 is 1 inside the label, which the
  // drag moved from 20,0 to 23,4.
  m.perspectiveDialog = [](int32_t) { return 103; };
  ASSERT_EQ(PerspectiveMouse(i, 24, 5, true, m), 1);
  EXPECT_EQ(PerspectiveCount(), 0);
  EXPECT_EQ(UndoKind(), kUndoDeletePerspective);
}

}  // namespace

#include "document/build_doc.h"
#include "document/chart_file.h"
#include "render/render_pass.h"
#include "support/recording_context.h"

namespace {

// A sample timeline with a set of perspectives goes through a chart file and
// keeps them. QUORREL_KEEP_CHART names a path to keep the saved chart at, for
// looking at its export.
TEST(PerspectiveChartFile, PerspectivesSurviveTheChartFile) {
  test::UseFixedFonts();
  ApplyPreferenceDefaults(prefs());
  // Set before the document is built, so that the reference context created for it measures text
  // with fixed metrics and not the platform's fonts.
  SetReferenceContextFactory(
      [](ChartDocRef) { return std::make_unique<test::RecordingContext>(); });
  MemHandle handle = 0;
  ASSERT_EQ(BuildDocumentFromHandoff(test::SourceDir() + "/samples/timeline.txt", handle), 0);
  ChartDocRef doc = CurrentDoc();
  CreateReferenceContext(doc);
  doc.pageWidth() = 540;
  doc.pageHeight() = 720;
  ASSERT_TRUE(RunTimelineStartCommand());
  int16_t first = 0, last = 0;
  {
    // The inner block releases the header lock before the set is read and the chart measured.
    TimelineHeaderLock t(doc);
    first = t->firstYear();
    last = t->lastYear();
  }
  std::string set;
  // Places the labels at sixths of the span, away from both ends, so none is dropped as out of
  // range. For 1900 to 1960 the years would be 1910, 1920, 1930, 1940 and 1950.
  for (int k = 1; k <= 5; ++k)
    set += std::to_string(first + (last - first) * k / 6) + "\tEvent number " + std::to_string(k) +
           "\r";
  doc.cleanUpSplit() = 1;
  ASSERT_EQ(ReadPerspectiveSetText(set), 5);
  MeasureChart();

  const char* keep = std::getenv("QUORREL_KEEP_CHART");
  const std::string path =
      keep ? keep : (std::filesystem::temp_directory_path() / "quorrel-persp.cht").string();
  FileSpec location;
  ASSERT_TRUE(SplitPath(path, location));
  ASSERT_EQ(WriteChartFile(location), kWriteOk);
  // Taken while the first document still exists, for comparison with the one read back.
  const std::string before = FormatPerspectiveSet();
  // The current document is cleared before it is destroyed, so that it never names a freed one.
  SetCurrentDoc(0);
  DestroyChartDoc(handle);

  // Reads into a new document, so the labels found afterwards can only come from the file.
  handle = NewChartDoc();
  SetCurrentDoc(handle);
  InitChartDoc(CurrentDoc(), prefs());
  ASSERT_EQ(ReadChartFile(location), kReadOk);
  EXPECT_EQ(FormatPerspectiveSet(), before);
  // A path named by the environment variable is left in place; the temporary file is removed.
  if (!keep) std::filesystem::remove(path);
  SetCurrentDoc(0);
  DestroyChartDoc(handle);
  // ResetProgramState does not clear this factory, so the test has to do it, or later tests in the
  // same binary would still get recording contexts.
  SetReferenceContextFactory(nullptr);
}

}  // namespace
