// The pending undo step: taking it, undoing and redoing, and its menu text.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "support/test_ports.h"
#include "timeline/timeline_fixture.h"
#include "tree/random_charts.h"
#include "tree/start_commands.h"
#include "tree/tree_fixture.h"
#include "tree/undo.h"

using namespace q;
using q::test::ChartDoc;

namespace {

std::string MenuText() {
  std::string t;
  UndoMenuText(CurrentDoc(), t);
  return t;
}

std::vector<test::BoxSpec> SomeDescendants() {
  std::mt19937 rng(7);
  test::RandomChartOptions o;
  o.people = 30;
  o.maxLevel = 4;
  return test::RandomChart(1, rng, o);
}

// Appends a zeroed record of `size` bytes to `list`.
void AddRecord(ListHandle list, int16_t size, const std::function<void(uint8_t*)>& fill) {
  std::vector<uint8_t> buf(size);
  wrU16(buf.data(), 0, static_cast<uint16_t>(size));
  fill(buf.data());
  ASSERT_TRUE(ListPut(list, ListCount(list), buf.data(), size, "text"));
}

template <class Rec>
Rec At(ListHandle list, int32_t i) {
  ListBinding b(list);
  return Rec(b[i]);
}

}  // namespace

TEST(Undo, UndoThenRedoOfALayoutRestoresTheBoxListByteForByte) {
  test::ScopedUi ui;
  ChartDoc chart(1, SomeDescendants(), 2);
  ASSERT_EQ(RunStartCommand(602), 1);  // waterfall
  chart.doc().modified() = 0;
  const std::vector<uint8_t> waterfall = chart.listBytes();

  ASSERT_EQ(RunLayoutCommand(kTopToBottom, false, false), 1);
  const std::vector<uint8_t> rows = chart.listBytes();
  ASSERT_NE(rows, waterfall);
  EXPECT_EQ(MenuText(), "Undo Redraw Chart");
  EXPECT_EQ(chart.doc().modified(), 1);

  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(chart.listBytes(), waterfall);
  EXPECT_EQ(chart.doc().orientation(), 2);  // and so the check marks
  EXPECT_EQ(chart.doc().modified(), 0);     // as when the record was taken
  EXPECT_EQ(MenuText(), "Redo Redraw Chart");

  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(chart.listBytes(), rows);
  EXPECT_EQ(chart.doc().orientation(), 1);
  EXPECT_EQ(chart.doc().modified(), 1);
  EXPECT_EQ(MenuText(), "Undo Redraw Chart");
}

TEST(Undo, NothingToUndoWithoutOrientationOrAfterAClear) {
  ChartDoc chart(1, {{}, {}}, 0);
  RecordUndo(0, kUndoMoveBox);
  EXPECT_EQ(chart.doc().undo(), 0u);  // a chart not laid out never has a record
  std::string text;
  EXPECT_EQ(UndoMenuText(chart.doc(), text), 0);
  EXPECT_EQ(text, "Can't Undo");
  EXPECT_FALSE(UndoLastStep());

  chart.doc().orientation() = 1;
  RecordUndo(0, kUndoDeleteBox);
  EXPECT_EQ(UndoMenuText(chart.doc(), text), 1);
  EXPECT_EQ(text, "Undo Delete Box");
  RecordUndo(0, kUndoNone);
  EXPECT_EQ(chart.doc().undo(), 0u);
  EXPECT_EQ(MenuText(), "Can't Undo");
}

TEST(Undo, MoveChartPutsEveryBoxBackByTheFirstBoxsOffset) {
  ChartDoc chart(1, {{.x0 = 10, .y0 = 20}, {.x0 = 100, .y0 = 50}}, 1);
  RecordUndo(0, kUndoMoveChart);
  {
    ListBinding b(chart.doc().boxes());
    for (int i = 0; i < 2; ++i) {
      BoxRecord r(b[i]);
      r.x() += 30;
      r.y() -= 5;
    }
  }
  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(chart.box(0).x, 10);
  EXPECT_EQ(chart.box(0).y, 20);
  EXPECT_EQ(chart.box(1).x, 100);
  EXPECT_EQ(chart.box(1).y, 50);
  ASSERT_TRUE(UndoLastStep());  // redo
  EXPECT_EQ(chart.box(1).x, 130);
  EXPECT_EQ(chart.box(1).y, 45);
}

// Each kind that keeps one position or size: change it, undo, redo.
TEST(Undo, PositionAndSizeKindsRoundTrip) {
  ChartDoc chart(1, {{}}, 1);
  ChartDocRef d = chart.doc();
  d.captions() = ListCreate(4, 0, "CAPS");
  d.pictures() = ListCreate(4, 0, "PICT");
  d.events() = ListCreate(4, 0, "EVEN");
  AddRecord(d.captions(), kCaptionFixedSize, [](uint8_t* p) {
    CaptionRecord c(p);
    c.x() = 50;
    c.y() = 60;
    c.pointerMode() = 2;
    c.pointerStart(0) = 55;
    c.pointerStart(1) = 70;
    c.pointerTip(0) = 200;
    c.pointerTip(1) = 210;
  });
  AddRecord(d.pictures(), kPictureFixedSize, [](uint8_t* p) {
    PictureRecord r(p);
    r.x() = 5;
    r.y() = 6;
    r.width() = 70;
    r.height() = 80;
  });
  AddRecord(d.events(), kEventFixedSize, [](uint8_t* p) {
    EventRecord(p).x() = 300;
    EventRecord(p).y() = 310;
  });
  int32_t pointerFor = -1;
  SetPerspectiveSteps({nullptr, [&](int32_t e) { pointerFor = e; }});

  struct Case {
    int16_t kind;
    std::function<void()> change;
    std::function<std::array<int32_t, 2>()> read;
  };
  auto caption = [&] { return At<CaptionRecord>(d.captions(), 0); };
  auto picture = [&] { return At<PictureRecord>(d.pictures(), 0); };
  auto event = [&] { return At<EventRecord>(d.events(), 0); };
  const Case cases[] = {
      {kUndoMoveCaption, [&] { caption().x() = 90, caption().y() = 95; },
       [&] {
         return std::array<int32_t, 2>{caption().x(), caption().y()};
       }},
      {kUndoMoveLine, [&] { caption().pointerTip(0) = 1, caption().pointerTip(1) = 2; },
       [&] {
         return std::array<int32_t, 2>{caption().pointerTip(0), caption().pointerTip(1)};
       }},
      {kUndoMovePicture, [&] { picture().x() = 500, picture().y() = 600; },
       [&] {
         return std::array<int32_t, 2>{picture().x(), picture().y()};
       }},
      {kUndoSizePicture, [&] { picture().width() = 7, picture().height() = 8; },
       [&] {
         return std::array<int32_t, 2>{picture().width(), picture().height()};
       }},
      {kUndoMovePerspective, [&] { event().x() = 1, event().y() = 1; },
       [&] {
         return std::array<int32_t, 2>{event().x(), event().y()};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto before = c.read();
    RecordUndo(0, c.kind);
    c.change();
    const auto after = c.read();
    ASSERT_TRUE(UndoLastStep());
    EXPECT_EQ(c.read(), before);
    ASSERT_TRUE(UndoLastStep());
    EXPECT_EQ(c.read(), after);
  }
  EXPECT_EQ(pointerFor, 0);  // the perspective's pointer follows it
  // A caption whose pointer starts at its edge takes the start along:
  // moved back by (-40, -35) through the two undos above, then redone.
  EXPECT_EQ(caption().pointerStart(0), 55);
  EXPECT_EQ(caption().pointerStart(1), 70);
  RecordUndo(0, kUndoMoveCaption);
  caption().x() = 60;
  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(caption().x(), 90);
  EXPECT_EQ(caption().pointerStart(0), 85);
  SetPerspectiveSteps({});
}

TEST(Undo, ARecordForAMissingObjectChangesNothing) {
  ChartDoc chart(1, {{}}, 1);
  chart.doc().captions() = ListCreate(4, 0, "CAPS");
  RecordUndo(3, kUndoMoveCaption);
  ASSERT_NE(chart.doc().undo(), 0u);
  EXPECT_TRUE(UndoLastStep());
  EXPECT_EQ(ListCount(chart.doc().captions()), 0);
}

TEST(Undo, DeletedCaptionsComeBackAsTheWholeList) {
  ChartDoc chart(1, {{}}, 1);
  ChartDocRef d = chart.doc();
  d.captions() = ListCreate(4, 0, "CAPS");
  AddRecord(d.captions(), kCaptionFixedSize, [](uint8_t* p) { CaptionRecord(p).x() = 1; });
  AddRecord(d.captions(), kCaptionFixedSize, [](uint8_t* p) { CaptionRecord(p).x() = 2; });
  RecordUndo(1, kUndoDeleteCaption);
  ListHandle fewer = ListCreate(4, 0, "CAPS");
  ListDestroy(d.captions());
  d.captions() = fewer;
  ASSERT_TRUE(UndoLastStep());
  ASSERT_EQ(ListCount(d.captions()), 2);
  EXPECT_EQ(At<CaptionRecord>(d.captions(), 1).x(), 2);
  EXPECT_EQ(MenuText(), "Redo Delete Caption");
}

struct TimelineUndoTest : test::TimelineFixture {};

TEST_F(TimelineUndoTest, SizeLegendBringsBackTheAreaAndTheEvents) {
  doc.orientation() = 1;
  AddBar(1900, 1950);
  AddBar(1920, 1990);
  LayoutTimeline(0);
  AddRecord(doc.events(), kEventFixedSize, [](uint8_t* p) { EventRecord(p).year() = 1930; });
  int repositions = 0;
  SetPerspectiveSteps({[&] { ++repositions; }, nullptr});

  RecordUndo(0, kUndoSizeLegend);
  header.width() = 900;
  header.height() = 40;
  ListDestroy(doc.events());
  doc.events() = ListCreate(4, 0, "EVEN");
  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(header.width(), 400);
  EXPECT_EQ(header.height(), 100);
  EXPECT_EQ(ListCount(doc.events()), 1);
  EXPECT_EQ(repositions, 1);
  EXPECT_EQ(MenuText(), "Redo Size Legend");

  RecordUndo(0, kUndoMoveLegend);
  header.x() = 77;
  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(header.x(), 10);
  EXPECT_EQ(header.y(), 20);
  SetPerspectiveSteps({});
}
