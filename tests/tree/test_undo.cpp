// The pending undo step: taking it, undoing and redoing, and its menu text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "document/build_doc.h"
#include "document/chart_file.h"
#include "render/render_pass.h"
#include "render/surface.h"
#include "support/fixed_metrics_context.h"
#include "support/test_ports.h"
#include "timeline/legend.h"
#include "timeline/perspectives_mouse.h"
#include "timeline/timeline_fixture.h"
#include "tree/box_edit.h"
#include "tree/chart_commands.h"
#include "tree/random_charts.h"
#include "tree/start_commands.h"
#include "tree/tree_fixture.h"
#include "tree/undo.h"

using namespace q;
using q::test::ChartDoc;

namespace {

// Checks the one pending undo step a chart document holds, from taking the record to undoing,
// redoing and naming it in the menu. The tests follow one pattern: RecordUndo or a command takes
// the step, the document is changed, and UndoLastStep is called once to undo and again to redo.
// The first group works on small charts built by hand and looks at single fields or the box list's
// bytes. The second loads sample charts through SampleChart and compares whole DocState snapshots
// in ExpectUndoRedo. Nearly everything goes through the global current document, so a chart object
// has to stay alive and current while its test reads it.
std::string MenuText() {
  std::string t;
  UndoMenuText(CurrentDoc(), t);
  return t;
}

// The fixed seed makes the random chart the same on each run, so a failure can be repeated.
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
  // The first two bytes hold the record's length, which Records() below relies on to know how much
  // to copy. `fill` runs after this and must leave them alone.
  wrU16(buf.data(), 0, static_cast<uint16_t>(size));
  fill(buf.data());
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(ListPut(list, ListCount(list), buf.data(), size, "text"));
}

// Gives a view into the list's own storage, not a copy: writing through it changes the document.
// The binding ends on return, so fetch the record anew for each use and don't keep it across
// anything that changes or replaces the list.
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
  // Cleared before the layout takes its record, so that undo has a 0 to bring back and redo a 1.
  chart.doc().modified() = 0;
  const std::vector<uint8_t> waterfall = chart.listBytes();

  ASSERT_EQ(RunLayoutCommand(kTopToBottom, false, false), 1);
  const std::vector<uint8_t> rows = chart.listBytes();
  // If both layouts gave the same bytes, the comparisons below would pass without undo doing
  // anything.
  ASSERT_NE(rows, waterfall);
  EXPECT_EQ(MenuText(), "Undo Redraw Chart");
  EXPECT_EQ(chart.doc().modified(), 1);

  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(chart.listBytes(), waterfall);
  EXPECT_EQ(chart.doc().orientation(), 2);  // and so the check marks
  EXPECT_EQ(chart.doc().modified(), 0);     // as when the record was taken
  EXPECT_EQ(MenuText(), "Redo Redraw Chart");

  // The same call now redoes: each use swaps the document with the record and flips the menu text
  // between Undo and Redo.
  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(chart.listBytes(), rows);
  EXPECT_EQ(chart.doc().orientation(), 1);
  EXPECT_EQ(chart.doc().modified(), 1);
  EXPECT_EQ(MenuText(), "Undo Redraw Chart");
}

TEST(Undo, NothingToUndoWithoutOrientationOrAfterAClear) {
  ChartDoc chart(1, {{}, {}}, 0);
  // Orientation is 0 here, so the request is ignored and no record is made.
  RecordUndo(0, kUndoMoveBox);
  EXPECT_EQ(chart.doc().undo(), 0u);  // a chart not laid out never has a record
  std::string text;
  EXPECT_EQ(UndoMenuText(chart.doc(), text), 0);
  EXPECT_EQ(text, "Can't Undo");
  EXPECT_FALSE(UndoLastStep());

  // Setting the orientation is enough to allow a record; no layout has to run.
  chart.doc().orientation() = 1;
  RecordUndo(0, kUndoDeleteBox);
  EXPECT_EQ(UndoMenuText(chart.doc(), text), 1);
  EXPECT_EQ(text, "Undo Delete Box");
  // Recording kUndoNone drops the pending step and puts nothing in its place.
  RecordUndo(0, kUndoNone);
  EXPECT_EQ(chart.doc().undo(), 0u);
  EXPECT_EQ(MenuText(), "Can't Undo");
}

TEST(Undo, MoveChartPutsEveryBoxBackByTheFirstBoxsOffset) {
  ChartDoc chart(1, {{.x0 = 10, .y0 = 20}, {.x0 = 100, .y0 = 50}}, 1);
  RecordUndo(0, kUndoMoveChart);
  {
    ListBinding b(chart.doc().boxes());
    // Both boxes shift by the same (30, -5): box 0 goes from (10, 20) to (40, 15) and box 1 from
    // (100, 50) to (130, 45). Undo has to take the same offset off both.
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

  // `change` alters the two values that `kind` covers, and `read` returns those same two for
  // comparison.
  struct Case {
    int16_t kind;
    std::function<void()> change;
    std::function<std::array<int32_t, 2>()> read;
  };
  // These look the record up on each call, so they still find it after an undo has changed the
  // list.
  auto caption = [&] { return At<CaptionRecord>(d.captions(), 0); };
  auto picture = [&] { return At<PictureRecord>(d.pictures(), 0); };
  auto event = [&] { return At<EventRecord>(d.events(), 0); };
  // The cases share one document and each ends in its redone state. The caption is therefore left
  // at (90, 95), which the checks after the loop count on.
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
    // The record has to be taken before the change, since it keeps the values to go back to.
    RecordUndo(0, c.kind);
    c.change();
    const auto after = c.read();
    ASSERT_TRUE(UndoLastStep());
    EXPECT_EQ(c.read(), before);
    ASSERT_TRUE(UndoLastStep());
    EXPECT_EQ(c.read(), after);
  }
  // The perspective's pointer follows it.
  EXPECT_GE(event().pointer().pointCount(), 2);
  // A caption whose pointer starts at its edge takes the start along:
  // moved back by (-40, -35) through the two undos above, then redone.
  EXPECT_EQ(caption().pointerStart(0), 55);
  // The change itself moved only the caption, by (40, 35). Undo took the start from (55, 70) to
  // (15, 35), and redo brought it back to (55, 70).
  EXPECT_EQ(caption().pointerStart(1), 70);
  // The caption stands at x = 90 and is set to 60, so undo moves it by +30. The pointer's start
  // goes along, from 55 to 85.
  RecordUndo(0, kUndoMoveCaption);
  caption().x() = 60;
  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(caption().x(), 90);
  EXPECT_EQ(caption().pointerStart(0), 85);
}

TEST(Undo, ARecordForAMissingObjectChangesNothing) {
  ChartDoc chart(1, {{}}, 1);
  chart.doc().captions() = ListCreate(4, 0, "CAPS");
  // There is no caption 3 in the empty list, yet a record is taken and undoing it still reports
  // success.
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
  // The list that was current when the record was taken is destroyed here, so undo can succeed
  // only from a copy of its own. The record names caption 1, but both must return.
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

  RecordUndo(0, kUndoSizeLegend);
  header.width() = 900;
  header.height() = 40;
  // The events are emptied as well, because undoing a legend resize must bring back the event list
  // along with the header's size.
  ListDestroy(doc.events());
  doc.events() = ListCreate(4, 0, "EVEN");
  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(header.width(), 400);
  EXPECT_EQ(header.height(), 100);
  EXPECT_EQ(ListCount(doc.events()), 1);
  // The restored perspective points at its year on the restored area.
  EXPECT_GE(At<EventRecord>(doc.events(), 0).pointer().pointCount(), 2);
  EXPECT_EQ(MenuText(), "Redo Size Legend");

  // Taken while the size step is waiting to be redone. The new record replaces it, so the next
  // call undoes the move.
  RecordUndo(0, kUndoMoveLegend);
  header.x() = 77;
  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(header.x(), 10);
  EXPECT_EQ(header.y(), 20);
}

// --- whole charts built from the samples ---------------------------------

namespace {

// Every record's bytes (fixed part and text), in list order.
std::vector<uint8_t> Records(ListHandle list) {
  std::vector<uint8_t> out;
  // A chart without this kind of list compares as empty.
  if (!list) return out;
  ListBinding b(list);
  for (int32_t i = 0; i < b.count(); ++i)
    if (uint8_t* p = b[i]) out.insert(out.end(), p, p + rdI16(p, 0));
  return out;
}

// Everything a command may move, renumber or mark, compared as a whole.
struct DocState {
  std::vector<uint8_t> boxes, captions, pictures, events, header;
  int64_t sourceBox = 0;
  int maxGeneration = 0, modified = 0, trimMode = 0, orientation = 0;
  // Compares member by member, so a field added above takes part at once, but StateOf must fill it
  // in.
  bool operator==(const DocState&) const = default;
};

// Copies everything out, so a snapshot stays valid after the lists are changed or replaced.
DocState StateOf(ChartDocRef d) {
  DocState s;
  s.boxes = Records(d.boxes());
  s.captions = Records(d.captions());
  s.pictures = Records(d.pictures());
  s.events = Records(d.events());
  // Charts without a timeline leave `header` empty. The bytes are copied before the unlock, while
  // the pointer is still good.
  if (MemHandle t = d.timeline()) {
    uint8_t* p = MemLock(t);
    s.header.assign(p, p + TimelineHeader::kSize);
    MemUnlock(t);
  }
  s.sourceBox = d.sourceBox();
  s.maxGeneration = d.maxGeneration();
  s.modified = d.modified();
  s.trimMode = d.trimMode();
  s.orientation = d.orientation();
  return s;
}

// A sample laid out as a new chart, with a caption (pointing at the chart)
// and a picture near its top left, at 1:1.
class SampleChart {
 public:
  // The order matters: fixed fonts and the context factory come before anything is measured, the
  // page size before the reference context is made, and measuring before the layout. The caption
  // and picture are added after the layout, so their starting places are known.
  explicit SampleChart(const std::string& name) {
    test::UseFixedFonts();
    ApplyPreferenceDefaults(prefs());
    SetReferenceContextFactory(
        [](ChartDocRef) { return std::make_unique<test::FixedMetricsContext>(); });
    // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
    // hence EXPECT.
    EXPECT_EQ(BuildDocumentFromHandoff(test::SourceDir() + "/samples/" + name, handle_), 0);
    ChartDocRef d = CurrentDoc();
    d.pageWidth() = 540;
    d.pageHeight() = 720;
    CreateReferenceContext(d);
    MeasureChart();
    // Timelines are laid out by a chart command, tree charts by the start command that belongs to
    // their kind.
    if (IsTimelineKind(d.chartKind()))
      ChartCommand(606);
    else
      RunStartCommand(StartCommandForKind(d.chartKind()));
    d.zoom() = 1;
    if (!d.captions()) d.captions() = ListCreate(4, 0, "CAPS");
    if (!d.pictures()) d.pictures() = ListCreate(4, 0, "PICT");
    AddRecord(d.captions(), kCaptionFixedSize, [](uint8_t* p) {
      CaptionRecord c(p);
      c.x() = 30, c.y() = 40, c.width() = 50, c.height() = 20;
      c.pointerMode() = 2;
      c.pointerStart(0) = 55, c.pointerStart(1) = 60;
      c.pointerTip(0) = 200, c.pointerTip(1) = 210;
    });
    AddRecord(d.pictures(), kPictureFixedSize, [](uint8_t* p) {
      PictureRecord r(p);
      r.x() = 20, r.y() = 25, r.width() = 40, r.height() = 30;
    });
    // Last, so that the setup above doesn't count as a change and a test's first command shows up
    // in the flag.
    d.modified() = 0;
  }
  ~SampleChart() {
    // The document is taken out of use before it is destroyed. The factory and font table are
    // global and are reset for the next sample.
    SetCurrentDoc(0);
    DestroyChartDoc(handle_);
    SetReferenceContextFactory({});
    ClearFontTable();
  }
  // Returns whichever document is current, which is this chart only while no other has been made
  // current.
  ChartDocRef doc() const { return CurrentDoc(); }
  int32_t captionX() const { return At<CaptionRecord>(doc().captions(), 0).x(); }

 private:
  MemHandle handle_ = 0;
};

// Undo gives back `before` exactly, Redo `after`.
void ExpectUndoRedo(const DocState& before, const DocState& after) {
  // Guards against a command that did nothing, for which undo and redo would pass trivially.
  ASSERT_NE(after, before);
  ASSERT_TRUE(UndoLastStep());
  EXPECT_TRUE(StateOf(CurrentDoc()) == before) << "undo";
  ASSERT_TRUE(UndoLastStep());
  EXPECT_TRUE(StateOf(CurrentDoc()) == after) << "redo";
}

const char* const kTreeSamples[] = {"descendant.txt", "pedigree.txt", "single_page_pedigree.txt",
                                    "hourglass.txt",  "siblings.txt", "pictures.txt"};

}  // namespace

TEST(UndoOnSamples, ADragPastTheEdgeTakesEverythingBack) {
  test::ScopedUi ui;
  for (const char* name : kTreeSamples) {
    SCOPED_TRACE(name);
    SampleChart chart(name);
    ChartDocRef d = chart.doc();
    d.dragMode() = kDragSingle;
    const int32_t last = ListCount(d.boxes()) - 1;
    const BoxRecord b = At<BoxRecord>(d.boxes(), last);
    // Puts the box's corner at (-80, -60) wherever it started. From (200, 150), for example, dx is
    // -280 and dy is -210.
    const int32_t dx = -(b.x() + 80), dy = -(b.y() + 60);
    const DocState before = StateOf(d);
    const int32_t captionX = chart.captionX();
    // Ctrl: the place is taken whatever it overlaps; the whole chart then
    // moves right and down to keep the box on the chart.
    ASSERT_EQ(DragBox(last, dx, dy, true, false), DragResult::Moved);
    // The caption was not dragged, so its move to the right shows that the whole chart was
    // shifted. The undo below must take back that shift too.
    ASSERT_GT(chart.captionX(), captionX);
    EXPECT_EQ(MenuText(), "Undo Move Box");
    ExpectUndoRedo(before, StateOf(d));
  }
}

TEST(UndoOnSamples, GlobalDragOfTheTopBoxMovesTheChartAndComesBack) {
  test::ScopedUi ui;
  for (const char* name : kTreeSamples) {
    SCOPED_TRACE(name);
    SampleChart chart(name);
    ChartDocRef d = chart.doc();
    d.dragMode() = kDragGlobal;
    // The top box: the first, or in an Enhanced Hourglass one on the top level.
    int32_t top = 0;
    if (d.chartKind() == kEnhancedHourglass) {
      // Searches from the end for a box on the highest generation. The binding is confined to this
      // block, so it is gone before the drag changes the list.
      ListBinding bound(d.boxes());
      top = bound.count() - 1;
      while (top > 0 && BoxRecord(bound[top]).generation() != d.maxGeneration()) --top;
      ASSERT_GT(top, 0);
    }
    const DocState before = StateOf(d);
    const int32_t captionX = chart.captionX();
    ASSERT_EQ(DragBox(top, 40, 24, false, false), DragResult::Moved);
    EXPECT_EQ(chart.captionX(), captionX + 40);  // the chart moved, it was not spread
    EXPECT_EQ(MenuText(), "Undo Move Chart");
    ExpectUndoRedo(before, StateOf(d));
  }
}

TEST(UndoOnSamples, DeleteBoxKeepsTheSourcePersonThroughUndo) {
  test::ScopedUi ui;
  for (const char* name : kTreeSamples) {
    SCOPED_TRACE(name);
    SampleChart chart(name);
    ChartDocRef d = chart.doc();
    // A box whose deletion renumbers a later box that stays: that one
    // becomes the source person.
    const int32_t n = ListCount(d.boxes());
    int32_t victim = -1, source = -1;
    // Box 0 is not tried. For each deletable box, the inner loop looks for the last later box that
    // would stay. With six boxes, i = 2 and {2, 3, 5} going, s = 5 is passed over and 4 becomes
    // the source; it ends up as box 2 once 2 and 3 are gone.
    for (int32_t i = 1; i < n && victim < 0; ++i) {
      if (!CanDeleteBox(i, false)) continue;
      std::vector<int32_t> gone = BoxesToDelete(i);
      for (int32_t s = n - 1; s > i; --s)
        if (std::find(gone.begin(), gone.end(), s) == gone.end()) {
          victim = i, source = s;
          break;
        }
    }
    ASSERT_GE(victim, 0);
    // Set before the snapshot, so undo is also checked for putting this index back.
    d.sourceBox() = source;
    const DocState before = StateOf(d);
    // The person is remembered by text, because the index changes with the deletion.
    const std::string person = ListRecordText(d.boxes(), source, kBoxFixedSize);
    ASSERT_TRUE(DeleteBoxCommand(victim));
    EXPECT_EQ(ListRecordText(d.boxes(), d.sourceBox(), kBoxFixedSize), person);
    ExpectUndoRedo(before, StateOf(d));
    EXPECT_EQ(ListRecordText(d.boxes(), d.sourceBox(), kBoxFixedSize), person);
  }
}

TEST(UndoOnSamples, ALegendDraggedPastTheOriginComesBackWithEverything) {
  test::ScopedUi ui;
  for (const char* name : {"timeline.txt", "timeline_descendants.txt"}) {
    SCOPED_TRACE(name);
    SampleChart chart(name);
    ChartDocRef d = chart.doc();
    int32_t legendX = 0, legendY = 0;
    {
      TimelineHeader t(MemLock(d.timeline()));
      legendX = t.x(), legendY = t.y();
      MemUnlock(d.timeline());
    }
    TimelineMouse m;
    // As the view does: the whole chart is moved clear of the edges.
    m.normalizePositions = [](int32_t event) {
      if (event < 0) NormalizeChartPositions(CurrentDoc().undo());
    };
    const DocState before = StateOf(d);
    const int32_t captionX = chart.captionX();
    // Aims the legend at (-90, -70), so it can end at 1 or more only if the chart is moved back
    // afterwards.
    ASSERT_TRUE(MoveLegend(-(legendX + 90), -(legendY + 70), m));
    {
      TimelineHeader t(MemLock(d.timeline()));
      EXPECT_GE(t.x(), 1);
      EXPECT_GE(t.y(), 1);
      MemUnlock(d.timeline());
    }
    EXPECT_GT(chart.captionX(), captionX);  // moved along with the legend
    EXPECT_EQ(MenuText(), "Undo Move Legend");
    ExpectUndoRedo(before, StateOf(d));
  }
}

TEST(UndoOnSamples, ChangesWithoutAStepOfTheirOwnClearThePendingOne) {
  test::ScopedUi ui;
  SampleChart chart("descendant.txt");
  ChartDocRef d = chart.doc();
  for (int command : {253, 251, 263, 261}) {  // Border Hairline, None; Shadow 1, None
    SCOPED_TRACE(command);
    // Taken anew each round, since the command before it cleared the pending step.
    RecordUndo(0, kUndoMoveBox);
    ASSERT_EQ(ChartCommand(command), 1);
    EXPECT_EQ(MenuText(), "Can't Undo");
    EXPECT_EQ(d.modified(), 1);
  }
}

TEST(UndoOnSamples, TheTopLevelIsReadOffTheBoxesWhenAChartIsOpened) {
  test::ScopedUi ui;
  test::TempDir dir;
  uint16_t built = 0;
  FileSpec file;
  ASSERT_TRUE(SplitPath(dir.file("hourglass.cht"), file));
  {
    // The sample lives only in this block; it is saved while current and destroyed before the
    // second document is made.
    SampleChart chart("hourglass.txt");
    built = chart.doc().maxGeneration();
    // A level above zero means a value left at zero after opening cannot pass for the right one.
    ASSERT_GT(built, 0);
    ASSERT_TRUE(SaveChartFile(file));
  }
  MemHandle opened = NewChartDoc();
  // ReadChartFile is given only the file and fills the current document, so the new one must be
  // made current and initialized first.
  SetCurrentDoc(opened);
  InitChartDoc(CurrentDoc(), prefs());
  ASSERT_EQ(ReadChartFile(file), 0);
  EXPECT_EQ(CurrentDoc().maxGeneration(), built);
  SetCurrentDoc(0);
  DestroyChartDoc(opened);
}

TEST(UndoOnSamples, LayoutsTrimsAndSqueezeComeBackWhole) {
  test::ScopedUi ui;
  for (const char* name : kTreeSamples) {
    SCOPED_TRACE(name);
    SampleChart chart(name);
    // The commands build on each other: each starts from the redone result of the one before.
    for (int command : {201, 203, 232, 212, 155}) {  // layouts, Trim, Squeeze, Center
      SCOPED_TRACE(command);
      chart.doc().modified() = 0;
      const DocState before = StateOf(chart.doc());
      ASSERT_EQ(ChartCommand(command), 1);
      const DocState after = StateOf(chart.doc());
      // The state includes the modified flag, so only a command that left that alone too is
      // skipped. ExpectUndoRedo would fail on equal states.
      if (after == before) continue;  // already so
      ExpectUndoRedo(before, after);
    }
  }
}
