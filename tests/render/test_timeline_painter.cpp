#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "render/font_state.h"
#include "render/render_pass.h"
#include "render/timeline_painter.h"
#include "support/document_bytes.h"
#include "timeline/timeline_fixture.h"

using namespace q;
using q::test::DrawCall;
using q::test::RecordingContext;

namespace {

DrawCall Call(const char* op, std::vector<int64_t> args, std::string text = "") {
  return {op, std::move(args), std::move(text)};
}

// The fixture's area made 472 wide, so that the scale after the 72-point
// label column has 4 points a year: year Y is at x 82 + (Y - 1900) * 4. The
// area's top is 20, its bottom 120.
struct TimelinePainterTest : test::TimelineFixture {
  void SetUp() override {
    TimelineFixture::SetUp();
    header.width() = 472;
    fonts = std::make_unique<FontStateScope>(&screen, ref);
    screen.clear();
  }
  void TearDown() override {
    fonts.reset();
    TimelineFixture::TearDown();
  }
  std::vector<int64_t> LineXs() const {
    std::vector<int64_t> xs;
    for (const DrawCall& c : screen.only({"lineTo"})) xs.push_back(c.args[0]);
    return xs;
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> t;
    for (const DrawCall& c : screen.only({"textOut"})) t.push_back(c.text);
    return t;
  }
  // A bar at (100, 50), 80 x 10, named "Ann" to the left of x 60.
  TimelineBarRecord PlainBar() {
    AddBar(1900, 1920, "Ann");
    TimelineBarRecord b = Bar(ListCount(doc.boxes()) - 1);
    b.x() = 100;
    b.y() = 50;
    b.width() = 80;
    b.height() = 10;
    b.nameX() = 60;
    b.sex() = 'M';
    return b;
  }
  std::vector<DrawCall> Shapes() const {
    return screen.only({"rectangle", "roundRect", "polygon", "moveTo", "lineTo"});
  }

  RecordingContext screen;
  std::unique_ptr<FontStateScope> fonts;
};

TEST_F(TimelinePainterTest, YearLinesAndLabelsFollowTheirIntervals) {
  header.yearLinesEvery() = 25;
  header.labelYearsEvery() = 10;
  header.boldYearsEvery() = 100;
  DrawYearGrid(doc, On(screen));
  EXPECT_EQ(LineXs(), (std::vector<int64_t>{82, 182, 282, 382, 482}));
  // Lines run from 2 below the header band to 2 above the area's bottom.
  EXPECT_EQ(screen.only({"moveTo"})[0], Call("moveTo", {82, 32}));
  EXPECT_EQ(screen.only({"lineTo"})[0], Call("lineTo", {82, 118}));
  // A year is labelled only where it also has a line.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"1900", "1950", "2000"}));

  // Each label is centred on its line with its baseline at the band's
  // bottom; the hundreds are bold (10-point digits: 5 wide, bold 6).
  std::vector<DrawCall> text;
  for (const DrawCall& c : screen.calls)
    if (c.op == "textOut" || (c.op == "selectFont") || c.op == "moveTo") text.push_back(c);
  auto before = [&](const std::string& label, const char* op) {
    auto it = std::find_if(text.begin(), text.end(),
                           [&](const DrawCall& c) { return c.op == "textOut" && c.text == label; });
    while (it != text.begin() && (--it)->op != op) {
    }
    return *it;
  };
  EXPECT_EQ(before("1900", "moveTo"), Call("moveTo", {82 - 12, 30}));
  EXPECT_EQ(before("1950", "moveTo"), Call("moveTo", {282 - 10, 30}));
  EXPECT_EQ(before("1900", "selectFont").args[1], kFontBold);
  EXPECT_EQ(before("1950", "selectFont").args[1], kFontNormal);
  EXPECT_EQ(before("2000", "selectFont").args[1], kFontBold);
  EXPECT_EQ(before("1950", "selectFont").args[0], -10);
  // Grey one-pixel pen, and the target's own pen and font come back.
  EXPECT_EQ(screen.calls.front(), Call("useChartPalette", {}));
  EXPECT_EQ(screen.only({"selectPen"}).front(),
            Call("selectPen", {static_cast<int64_t>(PenStyle::Solid), 1, 100}));
  EXPECT_EQ(screen.pen(), Pen{});
  EXPECT_EQ(screen.font(), ref->font());
  // The area counts in the chart's extent.
  EXPECT_GE(ChartExtentOf(doc).right, 482);
  EXPECT_GE(ChartExtentOf(doc).bottom, 120);
}

TEST_F(TimelinePainterTest, TheEndsOfTheScaleAlwaysHaveALine) {
  header.firstYear() = 1905;
  header.lastYear() = 1995;
  header.width() = 72 + 90 * 4;
  header.yearLinesEvery() = 25;
  header.labelYearsEvery() = 0;  // no labels
  DrawYearGrid(doc, On(screen));
  EXPECT_EQ(LineXs(), (std::vector<int64_t>{82, 82 + 80, 82 + 180, 82 + 280, 82 + 360}));
  EXPECT_TRUE(Labels().empty());

  screen.clear();
  header.yearLinesEvery() = 0;  // every year
  DrawYearGrid(doc, On(screen));
  EXPECT_EQ(LineXs().size(), 91u);
}

TEST_F(TimelinePainterTest, FromZoomThreeTheGridHasNoLabels) {
  header.yearLinesEvery() = 50;
  doc.zoom() = 3;
  DrawYearGrid(doc, On(screen));
  EXPECT_EQ(LineXs(), (std::vector<int64_t>{82 / 3, 282 / 3, 482 / 3}));
  EXPECT_TRUE(Labels().empty());
  screen.clear();
  doc.zoom() = 2;
  doc.originX() = 10;
  DrawYearGrid(doc, On(screen));
  EXPECT_EQ(Labels().size(), 3u);
  EXPECT_EQ(LineXs().front(), (82 - 10) / 2);
  // Labels shrink with the zoom.
  EXPECT_EQ(screen.only({"selectFont"})[0].args[0], -5);
}

TEST_F(TimelinePainterTest, HorizontalGridLinesEveryStepInsideTheArea) {
  header.yearLinesEvery() = 100;
  header.labelYearsEvery() = 0;
  header.gridTop() = 5;
  header.gridStep() = 30;
  DrawYearGrid(doc, On(screen));
  std::vector<DrawCall> lines = screen.only({"moveTo", "lineTo"});
  lines.erase(lines.begin(), lines.begin() + 4);  // the two year lines
  EXPECT_EQ(lines, (std::vector<DrawCall>{Call("moveTo", {82, 55}), Call("lineTo", {482, 55}),
                                          Call("moveTo", {82, 85}), Call("lineTo", {482, 85}),
                                          Call("moveTo", {82, 115}), Call("lineTo", {482, 115})}));
  for (int16_t off : {int16_t{0}, int16_t{-1}}) {
    screen.clear();
    header.gridStep() = off;  // a step that is not positive draws no grid
    DrawYearGrid(doc, On(screen));
    EXPECT_EQ(LineXs().size(), 2u);
  }
}

TEST_F(TimelinePainterTest, AVeryTallAreaDrawsOnlyTheGridLinesInView) {
  header.yearLinesEvery() = 100;
  header.labelYearsEvery() = 0;
  header.height() = 2000000000;
  header.gridTop() = 0;
  header.gridStep() = 1;
  doc.originY() = 1000000;
  DrawYearGrid(doc, On(screen));
  std::vector<DrawCall> lines = screen.only({"lineTo"});
  lines.erase(lines.begin(), lines.begin() + 2);  // the two year lines
  // One line a pixel over the view's 600 rows, and a row beyond each edge.
  ASSERT_GE(lines.size(), 600u);
  EXPECT_LE(lines.size(), 604u);
  EXPECT_LE(lines.front().args[1], 0);
  EXPECT_GE(lines.back().args[1], 599);

  // A first line above the chart's top edge ends the grid.
  screen.clear();
  doc.originY() = 0;
  header.y() = -10;
  DrawYearGrid(doc, On(screen));
  EXPECT_EQ(screen.only({"lineTo"}).size(), 2u);
}

TEST_F(TimelinePainterTest, SizeMarkIsASixPixelSquareInsideTheCorner) {
  DrawTimelineSizeMark(doc, On(screen));
  EXPECT_EQ(screen.only({"fillRect"}),
            (std::vector<DrawCall>{Call("fillRect", {476, 114, 482, 120, 0, 117})}));
  screen.clear();
  doc.zoom() = 2;
  DrawTimelineSizeMark(doc, On(screen));
  EXPECT_EQ(screen.only({"fillRect"}),
            (std::vector<DrawCall>{Call("fillRect", {235, 54, 241, 60, 0, 117})}));
}

TEST_F(TimelinePainterTest, ABarHasItsNameItsShadowRowsAndItsOutline) {
  TimelineBarRecord b = PlainBar();
  DrawBar(doc, On(screen), b);
  const int64_t solid = static_cast<int64_t>(PenStyle::Solid);
  std::vector<DrawCall> want{
      Call("useChartPalette", {}),
      // Name: baseline (10 - 9) / 2 + 1 above the bar's bottom, 2 left of nameX.
      Call("moveTo", {58, 59}),
      Call("selectFont", {-9, kFontNormal, 0, 0}, FontFamilyOf(b.fontNumber())),
      Call("setTextColor", {117}),
      Call("setTextAlign", {kTaBaseline | kTaUpdateCp}),
      Call("setBkMode", {static_cast<int64_t>(BkMode::Transparent)}),
      Call("textOut", {58, 59}, "Ann"),
  };
  std::vector<DrawCall> got(screen.calls.begin(), screen.calls.begin() + want.size());
  EXPECT_EQ(got, want);
  // Three shadow rows for a depth of 2, set in 3 and 4 points.
  EXPECT_EQ(Shapes(),
            (std::vector<DrawCall>{
                Call("moveTo", {58, 59}), Call("moveTo", {103, 60}), Call("lineTo", {176, 60}),
                Call("moveTo", {103, 61}), Call("lineTo", {176, 61}), Call("moveTo", {103, 62}),
                Call("lineTo", {176, 62}), Call("rectangle", {100, 50, 180, 60})}));
  EXPECT_EQ(
      screen.only({"selectPen", "selectBrush"}),
      (std::vector<DrawCall>{Call("selectPen", {solid, 1, 101}), Call("selectPen", {0, 0, 117}),
                             Call("selectPen", {solid, 1, 117}), Call("selectBrush", {0, 40}),
                             Call("selectBrush", {0, 102}), Call("selectPen", {0, 0, 117})}));
  // The target's own objects and black text come back.
  EXPECT_EQ(screen.pen(), Pen{});
  EXPECT_EQ(screen.brush(), Brush{});
  EXPECT_EQ(screen.state().textColor, Color(117));

  // Without a border colour the outline is the fill's colour.
  screen.clear();
  b.barBorderColor() = 0;
  DrawBar(doc, On(screen), b);
  EXPECT_EQ(screen.only({"selectPen"})[2], Call("selectPen", {solid, 1, 40}));
}

TEST_F(TimelinePainterTest, BarShapes) {
  struct Case {
    const char* what;
    int zoom;
    int32_t width;
    uint16_t sex;
    int16_t nob, nod;
    std::vector<DrawCall> shapes;  // after the name's moveTo, shadow rows left out
  } cases[] = {
      {"too short: a cross of the bar's height",
       1,
       8,
       'M',
       0,
       0,
       {Call("moveTo", {95, 50}), Call("lineTo", {105, 60}), Call("moveTo", {95, 60}),
        Call("lineTo", {105, 50})}},
      {"a woman's bar has round ends",
       1,
       80,
       'F',
       0,
       0,
       {Call("roundRect", {100, 50, 180, 60, 10, 10})}},
      {"an open end is cut slanted",
       1,
       80,
       'M',
       0,
       1,
       {Call("rectangle", {100, 50, 180, 60}),
        Call("polygon", {170, 50, 175, 60, 180, 60, 180, 50}), Call("moveTo", {170, 50}),
        Call("lineTo", {174, 59})}},
      {"an open start leans the same way",
       1,
       80,
       'M',
       1,
       0,
       {Call("rectangle", {100, 50, 180, 60}),
        Call("polygon", {105, 50, 110, 60, 100, 60, 100, 50}), Call("moveTo", {105, 50}),
        Call("lineTo", {109, 59})}},
      {"open ends only at zoom 1", 2, 80, 'M', 1, 1, {Call("rectangle", {50, 25, 90, 30})}},
  };
  for (const Case& c : cases) {
    doc.zoom() = static_cast<uint16_t>(c.zoom);
    TimelineBarRecord b = PlainBar();
    b.width() = c.width;
    b.sex() = c.sex;
    b.nob() = c.nob;
    b.nod() = c.nod;
    b.shadowDepth() = 0;
    screen.clear();
    DrawBar(doc, On(screen), b);
    std::vector<DrawCall> shapes = Shapes();
    ASSERT_FALSE(shapes.empty()) << c.what;
    shapes.erase(shapes.begin());  // the name's position
    EXPECT_EQ(shapes, c.shapes) << c.what;
  }
}

TEST_F(TimelinePainterTest, OpenEndsNarrowTheShadowAndAreCutWithoutAnOutline) {
  TimelineBarRecord b = PlainBar();
  b.nob() = 1;
  b.nod() = 1;
  b.shadowDepth() = 0xFFFF;  // negative: no shadow rows
  DrawBar(doc, On(screen), b);
  EXPECT_EQ(screen.only({"lineTo"}).size(), 2u);
  screen.clear();
  b.shadowDepth() = 1;
  DrawBar(doc, On(screen), b);
  std::vector<DrawCall> rows = screen.only({"moveTo", "lineTo"});
  EXPECT_EQ(rows[1], Call("moveTo", {111, 60}));
  EXPECT_EQ(rows[2], Call("lineTo", {172, 60}));
  // The white cuts are filled only: no pen while they are painted.
  auto polygon = std::find_if(screen.calls.begin(), screen.calls.end(),
                              [](const DrawCall& c) { return c.op == "polygon"; });
  ASSERT_NE(polygon, screen.calls.end());
  EXPECT_EQ(*(polygon - 2), Call("selectPen", {static_cast<int64_t>(PenStyle::Null), 0, 117}));
  EXPECT_EQ(*(polygon - 1), Call("selectBrush", {0, 102}));
}

TEST_F(TimelinePainterTest, FromZoomThreeBarsHaveNoNames) {
  TimelineBarRecord b = PlainBar();
  doc.zoom() = 3;
  DrawBar(doc, On(screen), b);
  EXPECT_TRUE(screen.only({"textOut", "selectFont"}).empty());
  EXPECT_EQ(screen.only({"rectangle"}),
            (std::vector<DrawCall>{Call("rectangle", {33, 16, 60, 20})}));
}

TEST_F(TimelinePainterTest, NothingIsDrawnOutsideTheView) {
  TimelineBarRecord b = PlainBar();
  b.y() = 5000;  // far below the view
  DrawBar(doc, On(screen), b);
  EXPECT_TRUE(screen.calls.empty());
  EXPECT_GE(ChartExtentOf(doc).bottom, 5010) << "it still counts in the extent";
}

EventRecord AddEvent(ChartDocRef doc, int32_t x, const char* text) {
  uint8_t buf[EventRecord::kSize] = {};
  EventRecord e(buf);
  e.x() = x;
  e.y() = 30;
  e.width() = 40;
  e.height() = 16;
  e.linePattern() = 1;
  e.lineColor() = 20;
  e.terminator() = 2;
  e.textStyle().fillColor() = 102;
  e.textStyle().firstTextColor() = 117;
  e.textStyle().otherTextColor() = 117;
  e.textStyle().firstPointSize() = 9;
  e.textStyle().otherPointSize() = 9;
  e.pointer().pointCount() = 2;
  e.pointer().pointX(0) = x + 20;
  e.pointer().pointY(0) = 46;
  e.pointer().pointX(1) = x + 20;
  e.pointer().pointY(1) = 100;
  const int32_t index = ListCount(doc.events());
  EXPECT_TRUE(ListPut(doc.events(), index, buf, EventRecord::kSize, text));
  ListBinding list(doc.events());
  return EventRecord(list[index]);
}

TEST_F(TimelinePainterTest, AnEventDrawsItsLabelWhenVisibleAndItsPointerAlways) {
  doc.eventFontNumber() = 3;
  EventRecord e = AddEvent(doc, 200, "War");
  DrawEvent(doc, On(screen), e);
  // In the chart's event font; painting leaves the record alone.
  EXPECT_EQ(screen.font().face, FontFamilyOf(3));
  EXPECT_EQ(e.fontNumber(), 0);
  std::vector<DrawCall> text = screen.only({"extTextOut", "textOut"});
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].text, "War");
  // The pointer: a dotted hairline in the event's colour, then its head.
  EXPECT_EQ(screen.only({"selectPen"})[0].args,
            (std::vector<int64_t>{static_cast<int64_t>(PenStyle::Dot), 0, 20}));
  std::vector<DrawCall> lines = screen.only({"lineTo"});
  ASSERT_EQ(lines.size(), 4u);  // the line and the three strokes of a closed head
  EXPECT_EQ(lines[0], Call("lineTo", {220, 100}));

  // An event beside the view keeps its pointer but not its label.
  screen.clear();
  EventRecord away = AddEvent(doc, 850, "Peace");
  away.pointer().pointX(0) = 400;
  away.pointer().pointX(1) = 400;
  DrawEvent(doc, On(screen), away);
  EXPECT_TRUE(screen.only({"extTextOut", "textOut"}).empty());
  EXPECT_FALSE(screen.only({"lineTo"}).empty());
  EXPECT_GE(ChartExtentOf(doc).right, 890);

  // No head away from zoom 1.
  screen.clear();
  doc.zoom() = 2;
  DrawEvent(doc, On(screen), e);
  EXPECT_EQ(screen.only({"lineTo"}).size(), 1u);
}

TEST_F(TimelinePainterTest, LayersRunGridSizeMarkEventsThenBars) {
  AddEvent(doc, 200, "War");
  PlainBar();
  DrawTimelineLayers(doc, On(screen));
  auto first = [&](const char* op, const std::string& text = "") {
    for (size_t i = 0; i < screen.calls.size(); ++i)
      if (screen.calls[i].op == op && (text.empty() || screen.calls[i].text == text)) return i;
    return screen.calls.size();
  };
  const size_t grid = first("lineTo"), mark = first("fillRect"), event = first("extTextOut"),
               bar = first("rectangle");
  EXPECT_LT(grid, mark);
  EXPECT_LT(mark, event);
  EXPECT_LT(event, bar);
  EXPECT_LT(bar, screen.calls.size());

  // Tree charts have no timeline layers.
  screen.clear();
  doc.chartKind() = kDescendant;
  DrawTimelineLayers(doc, On(screen));
  EXPECT_TRUE(screen.calls.empty());
}

// Painting a timeline used to raise the stored extent and give every event
// the chart's font number as it went; no pass writes into the document now.
TEST_F(TimelinePainterTest, NoPassWritesIntoTheDocument) {
  doc.eventFontNumber() = 3;
  AddEvent(doc, 200, "War");
  PlainBar();
  doc.extentX() = 0;
  doc.extentY() = 0;
  const std::vector<uint8_t> before = test::DocumentBytes(doc);
  RecordingContext dc;
  const struct {
    const char* name;
    std::function<void()> run;
  } passes[] = {
      {"screen",
       [&] {
         DrawChart(doc, dc, {0, 0, 800, 600});
       }},
      {"printed page", [&] { DrawPrintedPage(doc, dc, 0, 0); }},
      {"metafile", [&] { DrawMetafilePass(doc, dc); }},
      {"bitmap", [&] { DrawBitmapPass(doc, dc); }},
  };
  for (const auto& pass : passes) {
    dc.clear();
    pass.run();
    EXPECT_FALSE(dc.only({"rectangle"}).empty()) << pass.name << ": the bar";
    EXPECT_EQ(test::DocumentBytes(doc), before) << pass.name;
  }
}

}  // namespace

namespace {

TEST_F(TimelinePainterTest, EventLabelsShowAtTheZoomsThatShowNames) {
  EventRecord e = AddEvent(doc, 200, "War\rand peace");
  struct Case {
    int32_t zoom;
    std::vector<std::string> lines;
  } cases[] = {{1, {"War", "and peace"}}, {2, {"War", "and peace"}}, {3, {}}};
  for (const Case& c : cases) {
    screen.clear();
    doc.zoom() = c.zoom;
    DrawEvent(doc, On(screen), e);
    std::vector<std::string> got;
    for (const DrawCall& t : screen.only({"extTextOut", "textOut"})) got.push_back(t.text);
    EXPECT_EQ(got, c.lines) << "zoom " << c.zoom;
  }
  // At zoom 2 the text is half size, at half the distances.
  screen.clear();
  doc.zoom() = 2;
  DrawEvent(doc, On(screen), e);
  const std::vector<DrawCall> text = screen.only({"textOut"});
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0].args[0], (200 + 4) / 2);
  EXPECT_LT(text[0].args[1], text[1].args[1]);
  EXPECT_EQ(screen.only({"selectFont"})[0].args[0], -4);
}

TEST_F(TimelinePainterTest, CrowdedYearLabelsLeaveOutThoseThatWouldOverlap) {
  // 4 points a year and a label for every year: 20-point labels cannot all
  // stand; every year keeps its line.
  header.yearLinesEvery() = 1;
  header.labelYearsEvery() = 1;
  header.boldYearsEvery() = 0;
  DrawYearGrid(doc, On(screen));
  EXPECT_EQ(LineXs().size(), 101u);
  const std::vector<DrawCall> text = screen.only({"textOut"});
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text[0].text, "1900");
  EXPECT_EQ(text[1].text, "1906");
  for (size_t k = 1; k < text.size(); ++k)
    EXPECT_GE(text[k].args[0], text[k - 1].args[0] + 20 + 3) << text[k].text;
  // Labels that stand apart are all drawn.
  screen.clear();
  header.labelYearsEvery() = 10;
  DrawYearGrid(doc, On(screen));
  EXPECT_EQ(screen.only({"textOut"}).size(), 11u);
}

TEST_F(TimelinePainterTest, UndatedBarsShowTheirNameAndLongNamesAreCut) {
  TimelineBarRecord b = PlainBar();
  b.startYear() = 0;
  b.stopYear() = 0;
  DrawBar(doc, On(screen), b);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Ann"}));
  EXPECT_TRUE(screen.only({"rectangle", "roundRect", "lineTo"}).empty());

  // A name wider than the column from its start to the scale (10 + 72 - 12)
  // is cut with an ellipsis to fit; 9-point glyphs are 4 wide.
  screen.clear();
  b.startYear() = 1900;
  b.nameX() = 12;
  b.nameWidth() = 4 * 40;
  const std::string name(40, 'N');
  ListPut(doc.boxes(), ListCount(doc.boxes()), b.p, kBarFixedSize, name.c_str());
  const TimelineBarRecord longName = Bar(ListCount(doc.boxes()) - 1);
  DrawBar(doc, On(screen), longName);
  const std::vector<std::string> labels = Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0], std::string(16, 'N') + "\x85");
  EXPECT_EQ(ListRecordText(doc.boxes(), ListCount(doc.boxes()) - 1, kBarFixedSize), name);
}

}  // namespace
