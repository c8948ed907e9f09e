/*
 * Runs the timeline dialogs on a small chart and checks what they store, refuse, measure again and
 * leave open to undo. The dialogs are modal, so a test first hands WhenShown a list of steps and
 * then calls the dialog, which returns once a step has ended it. Command 1 confirms and can be
 * refused with a message that keeps the dialog open; command 2 leaves without storing. The results
 * are read from the document, its header and the messages gathered by the fixture, which the tests
 * share. A second fixture repeats this on a harder chart with years before Christ.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "controls/number_field.h"
#include "controls/sample_controls.h"
#include "dialogs/bar_dialog.h"
#include "dialogs/dialog_host.h"
#include "dialogs/legend_grid_dialog.h"
#include "dialogs/perspective_dialog.h"
#include "dialogs/timeline_fonts_dialog.h"
#include "gui/dialog_steps.h"
#include "gui/gui_app.h"
#include "support/test_ports.h"
#include "textctl/styled_edit.h"
#include "timeline/bar_edit.h"
#include "timeline/perspectives.h"
#include "timeline/timeline_fixture.h"
#include "tree/undo.h"

using namespace q;

namespace {

QApplication& App() { return test::GuiApp(); }

using test::WhenShown;

// Sets the text directly and so passes by the checks made while typing. A year out of range can
// get into the field this way and is left for command 1 to refuse.
void SetNumberText(DialogHost& d, int id, long v) {
  auto* f = qobject_cast<NumberField*>(d.control(id));
  ASSERT_NE(f, nullptr);
  f->line()->setText(QString::number(v));
}

// Adds the application and a collector for messages and beeps to the timeline fixture, which
// supplies the document and its header.
struct TimelineDialogTest : test::TimelineFixture {
  void SetUp() override {
    // The application has to exist before the fixture sets up a chart, because Qt cannot use fonts
    // or widgets without it.
    App();
    test::TimelineFixture::SetUp();
  }
  // Looks the event up at each call, so it shows what the last dialog stored. The index counts the
  // events that are left, so it shifts once one has been dropped.
  EventRecord Event(int32_t i) {
    ListBinding list(doc.events());
    return EventRecord(list[i]);
  }
  test::ScopedUi scopedUi;
};

TEST_F(TimelineDialogTest, PerspectiveEventRefusesAYearOutsideTheSpanThenStores) {
  const int32_t i = AddPerspective(1950, "Old text", 10, 10);
  WhenShown({
      [](DialogHost& d) { SetNumberText(d, 105, 1850); },
      [](DialogHost& d) { d.command(1); },  // refused: stays open
      [](DialogHost& d) {
        // The dialog stayed open after the refusal, so the same field can be corrected here before
        // confirming again.
        SetNumberText(d, 105, 1960);
        d.setChecked(115, true);
        qobject_cast<StyledEdit*>(d.control(104))->setStyledText("New\rtext");
      },
      [](DialogHost& d) { d.command(1); },
  });
  EXPECT_EQ(PerspectiveEventDialog(i), 1);
  // One message for the refused 1850 and none for the second attempt, which went through.
  ASSERT_EQ(scopedUi.ui.messages.size(), 1u);
  EXPECT_EQ(Event(i).year(), 1960);
  EXPECT_EQ(Event(i).textStyle().firstLineBold(), 1u);
  EXPECT_EQ(Event(i).textStyle().fillColor(), 102);
  EXPECT_EQ(ListRecordText(doc.events(), i, kEventFixedSize), "New\rtext");
  EXPECT_EQ(doc.eventDefaults(2), 1);  // the choice becomes the default

  // Command 103 ends the dialog as well, and its number is handed to the caller, which has to act
  // on it. The dialog itself leaves the event as it was.
  WhenShown({[](DialogHost& d) { d.command(103); }});
  EXPECT_EQ(PerspectiveEventDialog(i), 103);
  EXPECT_EQ(Event(i).year(), 1960);
}

TEST_F(TimelineDialogTest, PerspectivesDialogAppliesTheDefaultsToEveryLabel) {
  AddPerspective(1950, "A", 10, 10);
  AddPerspective(1960, "B", 10, 40);
  WhenShown({[](DialogHost& d) { d.setChecked(107, true); }, [](DialogHost& d) { d.command(1); }});
  EXPECT_TRUE(RunEditAllPerspectivesCommand(nullptr));
  EXPECT_EQ(doc.eventDefaults(2), 1);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Event(i).textStyle().firstLineBold(), 1u);
    // A bold first line needs more room, so a new style without a new measurement would leave the
    // old box around the label.
    EXPECT_GT(Event(i).width(), 10);  // measured again
  }
  // Changing both labels counts as one modification of the document.
  EXPECT_EQ(doc.modified(), 1);
}

TEST_F(TimelineDialogTest, LegendGridChecksItsRangesAndDropsPerspectivesBeforeTheSpan) {
  // The bar sets the latest first year that is allowed: 1930 would cut off the birth in 1920 and
  // is refused, while 1910 is accepted. The label of 1905 then lies before the span and is
  // dropped, and the one of 1950 moves up to index 0.
  AddBar(1920, 1990);
  AddPerspective(1905, "Early", 10, 10);
  AddPerspective(1950, "Kept", 10, 10);
  WhenShown({
      [](DialogHost& d) { SetNumberText(d, 105, 1930); },  // after the first birth
      [](DialogHost& d) { d.command(1); },
      [](DialogHost& d) { SetNumberText(d, 105, 1910); },
      [](DialogHost& d) { d.command(1); },
  });
  EXPECT_TRUE(RunLegendGridCommand(nullptr));
  EXPECT_EQ(scopedUi.ui.messages.size(), 1u);
  EXPECT_EQ(header.firstYear(), 1910);
  ASSERT_EQ(PerspectiveCount(), 1);
  EXPECT_EQ(Event(0).year(), 1950);

  // 1915 would be a valid first year, so it is command 2 alone that keeps it from being stored.
  WhenShown(
      {[](DialogHost& d) { SetNumberText(d, 105, 1915); }, [](DialogHost& d) { d.command(2); }});
  EXPECT_FALSE(RunLegendGridCommand(nullptr));
  EXPECT_EQ(header.firstYear(), 1910);
}

TEST_F(TimelineDialogTest, BarDialogSavesTheCopyWithItsChecks) {
  AddBar(1920, 1980, "Ann Smith");
  WhenShown({
      [](DialogHost& d) {
        // The checks turn into stored values: 108 switched on gives nod 1, and 119 switched off
        // gives border colour 0.
        SetNumberText(d, 109, 1985);
        d.setChecked(108, true);
        d.setChecked(119, false);
      },
      [](DialogHost& d) { d.command(1); },
  });
  EXPECT_EQ(TimelineBarDialog(0), 1);
  EXPECT_EQ(Bar(0).stopYear(), 1985);
  EXPECT_EQ(Bar(0).nod(), 1);
  EXPECT_EQ(Bar(0).barBorderColor(), 0);
  EXPECT_EQ(Bar(0).pointSize(), 9);
  EXPECT_EQ(Name(0), "Ann Smith");

  // A start in 1800 is refused, so the dialog is still open for the third step. Leaving it then
  // drops the changed copy, and the bar keeps 1920.
  WhenShown({[](DialogHost& d) { SetNumberText(d, 106, 1800); },
             [](DialogHost& d) { d.command(1); }, [](DialogHost& d) { d.command(2); }});
  EXPECT_EQ(TimelineBarDialog(0), 2);
  EXPECT_EQ(scopedUi.ui.messages.size(), 1u);
  EXPECT_EQ(Bar(0).startYear(), 1920);
}

TEST_F(TimelineDialogTest, FontsDialogStoresTheChosenFontAndLaysTheNamesOut) {
  AddBar(1920, 1980, "Ann Smith");
  const auto fonts = FontNames();
  ASSERT_GE(fonts.size(), 2u);
  // Item 1 is the second font in the list, hence the check for at least two. The list position is
  // not what is stored: the name is turned into a font number.
  WhenShown({[](DialogHost& d) { d.setCurrentItem(103, 1); }, [](DialogHost& d) { d.command(1); }});
  EXPECT_TRUE(RunTimelineFontsCommand(nullptr));
  EXPECT_EQ(header.textFontNumber(), FontNumberOf(fonts[1]));
  // The bars carry a font number of their own, so changing the header alone would leave the names
  // in the old font.
  EXPECT_EQ(Bar(0).fontNumber(), header.textFontNumber());
  EXPECT_EQ(doc.modified(), 1);
}

}  // namespace

namespace {

// A chart reaching back before Christ, with a person of no years, a
// perspective before the first birth but one, a grid step above the number
// of bars, laid out and measured as the program leaves it.
struct RealChartTest : TimelineDialogTest {
  void SetUp() override {
    TimelineDialogTest::SetUp();
    doc.orientation() = 1;
    AddBar(-500, -430, "Founder");
    AddBar(0, 0, "Undated");
    AddBar(1900, 1980, "Last");
    AddPerspective(-300, "Early", 100, 0);
    AddPerspective(1950, "Late", 300, 0);
    header.gridEveryBars() = 5;
    // The layout comes first because a label's pointer ends at the x of its year, which depends on
    // the span in the header.
    RefitTimeline(true);
    RemeasureAllPerspectives();
  }
  TimelineMouse BarMouseWithDialog() {
    TimelineMouse m;
    // With this hook in place a double click opens the real dialog, so the test covers the way
    // from the mouse to the stored bar.
    m.barDialog = [](int32_t i) { return TimelineBarDialog(i); };
    return m;
  }
  int DoubleClickBar(int32_t i) {
    const TimelineBarRecord b = Bar(i);
    // The click lands one unit inside the corner of the bar's name, and the result of the dialog
    // comes back as the result of the click.
    return BarMouse(i, b.nameX() + 1, b.y() + 1, true, BarMouseWithDialog());
  }
};

TEST_F(RealChartTest, EveryDialogConfirmedUnchangedLeavesTheChartAsItWas) {
  ASSERT_EQ(header.firstYear(), -500);
  ASSERT_EQ(header.lastYear(), 1980);
  // Comparing whole snapshots also catches values that no field shows, such as positions changed
  // by a layout that should have ended where it began.
  const State before = Snapshot();
  // The second bar has 0 for both years, so confirming it also checks that missing years are
  // accepted and stay missing.
  for (int32_t i = 0; i < 3; ++i) {
    WhenShown({[](DialogHost& d) { d.command(1); }});
    ASSERT_EQ(DoubleClickBar(i), 1);
    EXPECT_TRUE(Snapshot() == before) << "Timeline Bar " << i;
  }
  for (int32_t i = 0; i < 2; ++i) {
    WhenShown({[](DialogHost& d) { d.command(1); }});
    ASSERT_EQ(PerspectiveEventDialog(i), 1);
    // The dialog function is called directly here and does not measure the label itself. Measuring
    // it now has to give the old size and pointer again.
    MeasurePerspective(Event(i));
    EXPECT_TRUE(Snapshot() == before) << "Perspective Event " << i;
  }
  WhenShown({[](DialogHost& d) { d.command(1); }});
  ASSERT_TRUE(RunLegendGridCommand(nullptr));
  EXPECT_TRUE(Snapshot() == before) << "Legend/Grid";
  // No value already in the chart may be refused, not even the grid step of 5 with 3 bars.
  EXPECT_TRUE(scopedUi.ui.messages.empty());
}

TEST_F(RealChartTest, NegativeYearsAreTypedAndABarEditKeepsThePerspectives) {
  // The founder is given a later birth: the bars alone would now start at
  // -200, but the perspective at -300 keeps the span open.
  WhenShown({[](DialogHost& d) {
               auto* f = qobject_cast<NumberField*>(d.control(106));
               f->line()->setFocus();
               f->line()->selectAll();
               // Typed key by key, unlike in SetNumberText, so that the field's own handling of
               // the minus sign is tested. The old number is selected first, so the keys replace
               // it.
               QTest::keyClicks(f->line(), "-200");
               EXPECT_EQ(f->value(), -200);
             },
             [](DialogHost& d) { d.command(1); }});
  ASSERT_EQ(DoubleClickBar(0), 1);
  EXPECT_EQ(Bar(0).startYear(), -200);
  EXPECT_EQ(header.firstYear(), -300);
  ASSERT_EQ(PerspectiveCount(), 2);
  EXPECT_EQ(Event(0).year(), -300);
  const EventRecord e = Event(0);
  // The span now starts at -300 instead of -500, so the x of each year has moved. The last point
  // of the pointer has to have followed.
  EXPECT_EQ(e.pointer().pointX(e.pointer().pointCount() - 1), YearToX(header, -300));
  // A minus sign goes only at the start of a field that takes negatives.
  WhenShown({[](DialogHost& d) {
               auto* f = qobject_cast<NumberField*>(d.control(112));  // grid: 0 .. bars
               f->line()->setFocus();
               f->line()->selectAll();
               // The grid field starts at 0, so the minus is refused with a beep and the 2 that
               // follows is taken.
               QTest::keyClicks(f->line(), "-2");
               EXPECT_EQ(f->value(), 2);
             },
             [](DialogHost& d) { d.command(2); }});
  EXPECT_FALSE(RunLegendGridCommand(nullptr));
  EXPECT_FALSE(scopedUi.ui.beeps.empty());
}

TEST_F(TimelineDialogTest, ALegendSpanThatDropsPerspectivesCanBeUndone) {
  doc.orientation() = 1;
  AddBar(1920, 1990);
  AddPerspective(1905, "Early", 10, 10);
  AddPerspective(1950, "Kept", 10, 10);
  LayoutTimeline(WidestBarName());
  RemeasureAllPerspectives();
  // Taken after layout and measuring, so that undo has a settled chart to return to.
  const State before = Snapshot();
  // 1910 lies after the label of 1905 and before the bar of 1920, so the span is accepted and one
  // label is dropped.
  WhenShown(
      {[](DialogHost& d) { SetNumberText(d, 105, 1910); }, [](DialogHost& d) { d.command(1); }});
  ASSERT_TRUE(RunLegendGridCommand(nullptr));
  ASSERT_EQ(PerspectiveCount(), 1);
  ASSERT_TRUE(UndoLastStep());
  EXPECT_TRUE(Snapshot() == before);
  // The span has to come back along with the label, or the label would lie outside it.
  EXPECT_EQ(header.firstYear(), 1900);
  // A change that drops nothing cannot be undone (the dialog's settings
  // are not kept in an undo step).
  WhenShown(
      {[](DialogHost& d) { SetNumberText(d, 107, 1995); }, [](DialogHost& d) { d.command(1); }});
  ASSERT_TRUE(RunLegendGridCommand(nullptr));
  EXPECT_EQ(doc.undo(), 0u);
  EXPECT_EQ(PerspectiveCount(), 2);
}

// Picks `path` in the next file dialog.
void ChooseFile(const std::string& path) {
  // Allocated on the heap because this function returns before the dialog opens. The path is
  // captured by value for the same reason.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, path] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    timer->stop();
    // Deleted later and not at once, since this code runs inside the timer's own signal.
    timer->deleteLater();
    d->selectFile(QString::fromStdString(path));
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(d)->accept();
  });
  timer->start();
}

TEST_F(TimelineDialogTest, SaveSetThenOpenSetGivesTheSameLabels) {
  doc.orientation() = 1;
  const test::TempDir dir;
  const std::string path = dir.file("labels.tlp");
  AddPerspective(1910, "Great War\rbegins", 10, 10);
  // The tab is there to be lost: the set gives it back as a space, while the carriage return in
  // the first label survives.
  AddPerspective(1969, "Moon\tlanding", 10, 10);
  ChooseFile(path);
  RunSavePerspectiveSetCommand(nullptr);
  ASSERT_TRUE(std::filesystem::exists(path));
  // The higher index goes first, because removing label 0 would move the other one down to its
  // place.
  RemovePerspective(1);
  RemovePerspective(0);
  ChooseFile(path);
  ASSERT_TRUE(RunOpenPerspectiveSetCommand(nullptr));
  ASSERT_EQ(PerspectiveCount(), 2);
  EXPECT_EQ(ListRecordText(doc.events(), 0, kEventFixedSize), "Great War\rbegins");
  EXPECT_EQ(ListRecordText(doc.events(), 1, kEventFixedSize), "Moon landing");
  EXPECT_GT(Event(0).height(), Event(1).height());  // two lines, measured so
  EXPECT_TRUE(scopedUi.ui.messages.empty());
}

TEST_F(TimelineDialogTest, TimelineFontsFitTheHeightAndCannotBeUndone) {
  doc.orientation() = 1;
  AddBar(1920, 1980, "Ann Smith");
  AddBar(1930, 1990, "Bob Smith");
  // Puts an undo step in place first, so the 0 at the end shows that the command dropped it and
  // not that there was none.
  RecordUndo(0, kUndoCleanUp);
  WhenShown({[](DialogHost& d) { d.command(1); }});
  // With two bars the expected height is 2 * 16 + 14 = 46.
  ASSERT_TRUE(RunTimelineFontsCommand(nullptr));
  // Optimize Height: one row per bar of max(bar height, text size) + shadow + 4.
  EXPECT_EQ(header.height(), 2 * (10 + 2 + 4) + 10 + 4);
  EXPECT_EQ(doc.undo(), 0u);
}

}  // namespace

namespace {

// The value samples of a dialog, by control id: (kind, value).
std::map<int, std::pair<SampleKind, int>> Samples(DialogHost& d, std::vector<int> ids) {
  // An id whose control is missing or is no value sample is left out of the map, so comparing the
  // map also shows that the controls exist.
  std::map<int, std::pair<SampleKind, int>> out;
  for (int id : ids)
    if (auto* s = qobject_cast<ValueSample*>(d.control(id))) out[id] = {s->kind(), s->value()};
  return out;
}

// The font box covers no other control.
void ExpectFontBoxClear(DialogHost& d, int comboId) {
  QWidget* combo = d.control(comboId);
  ASSERT_NE(combo, nullptr);
  // Direct children only, since the box's own inner widgets lie within its area and would count as
  // covered. Hidden controls are skipped, so this has to run while the dialog is shown.
  for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w == combo || !w->isVisible()) continue;
    EXPECT_FALSE(combo->geometry().intersects(w->geometry()))
        << "font box " << comboId << " covers " << w->metaObject()->className() << " at " << w->x()
        << "," << w->y();
  }
}

TEST_F(TimelineDialogTest, ColourPatternAndEndSamplesShowTheirValues) {
  AddBar(1920, 1980, "Ann");
  {
    ListBinding bars(doc.boxes());
    // Set straight in the record to a value of its own, so the sample is seen to read the bar.
    TimelineBarRecord(bars[0]).barShadowColor() = 33;
  }
  // Filled by the steps while a dialog is open and compared after it has closed, when its controls
  // may be gone.
  std::map<int, std::pair<SampleKind, int>> bar, event, all;
  WhenShown({[&](DialogHost& d) {
               bar = Samples(d, {113, 115, 117});
             },
             [](DialogHost& d) { d.command(2); }});
  TimelineBarDialog(0);
  EXPECT_EQ(bar, (std::map<int, std::pair<SampleKind, int>>{{113, {SampleKind::Fill, 40}},
                                                            {115, {SampleKind::ShadowColor, 33}},
                                                            {117, {SampleKind::TextColor, 117}}}));
  // Both defaults are set before the label is added, because a new label takes its line pattern
  // and pointer end from them.
  doc.eventDefaults(4) = 2;  // dashed
  doc.eventDefaults(5) = 1;  // arrow
  const int32_t i = AddPerspective(1950, "War", 10, 10);
  WhenShown({[&](DialogHost& d) {
               event = Samples(d, {108, 110, 112, 114});
             },
             [](DialogHost& d) { d.command(2); }});
  PerspectiveEventDialog(i);
  EXPECT_EQ(event[108].first, SampleKind::BorderColor);
  EXPECT_EQ(event[110], (std::pair<SampleKind, int>{SampleKind::LinePattern, 2}));
  EXPECT_EQ(event[112].first, SampleKind::TextColor);
  EXPECT_EQ(event[114].first, SampleKind::PenWidth);
  WhenShown({[&](DialogHost& d) {
               all = Samples(d, {104, 106, 110, 112, 114});
               ExpectFontBoxClear(d, 108);
             },
             [](DialogHost& d) { d.command(2); }});
  PerspectivesDialog();
  // This dialog shows the defaults themselves and not one label, so it has to give the 2 and the 1
  // set above.
  EXPECT_EQ(all[112], (std::pair<SampleKind, int>{SampleKind::LinePattern, 2}));
  EXPECT_EQ(all[114], (std::pair<SampleKind, int>{SampleKind::PointerTip, 1}));
  EXPECT_EQ(all.size(), 5u);

  // These two dialogs are opened just to look at the place of their font box, and command 2 leaves
  // the chart unchanged.
  WhenShown(
      {[](DialogHost& d) { ExpectFontBoxClear(d, 103); }, [](DialogHost& d) { d.command(2); }});
  LegendGridDialog();
  WhenShown(
      {[](DialogHost& d) { ExpectFontBoxClear(d, 103); }, [](DialogHost& d) { d.command(2); }});
  TimelineFontsDialog();
}

}  // namespace
