#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "controls/number_field.h"
#include "dialogs/bar_dialog.h"
#include "dialogs/dialog_host.h"
#include "dialogs/legend_grid_dialog.h"
#include "dialogs/perspective_dialog.h"
#include "dialogs/timeline_fonts_dialog.h"
#include "gui/dialog_steps.h"
#include "gui/gui_app.h"
#include "support/test_ports.h"
#include "textctl/styled_edit.h"
#include "timeline/perspectives.h"
#include "timeline/timeline_fixture.h"

using namespace q;

namespace {

QApplication& App() { return test::GuiApp(); }

using test::WhenShown;

void SetNumberText(DialogHost& d, int id, long v) {
  auto* f = qobject_cast<NumberField*>(d.control(id));
  ASSERT_NE(f, nullptr);
  f->line()->setText(QString::number(v));
}

struct TimelineDialogTest : test::TimelineFixture {
  void SetUp() override {
    App();
    test::TimelineFixture::SetUp();
  }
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
        SetNumberText(d, 105, 1960);
        d.setChecked(115, true);
        qobject_cast<StyledEdit*>(d.control(104))->setStyledText("New\rtext");
      },
      [](DialogHost& d) { d.command(1); },
  });
  EXPECT_EQ(PerspectiveEventDialog(i), 1);
  ASSERT_EQ(scopedUi.ui.messages.size(), 1u);
  EXPECT_EQ(Event(i).year(), 1960);
  EXPECT_EQ(Event(i).textStyle().firstLineBold(), 1u);
  EXPECT_EQ(Event(i).textStyle().fillColor(), 102);
  EXPECT_EQ(ListRecordText(doc.events(), i, kEventFixedSize), "New\rtext");
  EXPECT_EQ(doc.eventDefaults(2), 1);  // the choice becomes the default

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
    EXPECT_GT(Event(i).width(), 10);  // measured again
  }
  EXPECT_EQ(doc.modified(), 1);
}

TEST_F(TimelineDialogTest, LegendGridChecksItsRangesAndDropsPerspectivesBeforeTheSpan) {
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

  WhenShown(
      {[](DialogHost& d) { SetNumberText(d, 105, 1915); }, [](DialogHost& d) { d.command(2); }});
  EXPECT_FALSE(RunLegendGridCommand(nullptr));
  EXPECT_EQ(header.firstYear(), 1910);
}

TEST_F(TimelineDialogTest, BarDialogSavesTheCopyWithItsChecks) {
  AddBar(1920, 1980, "Ann Smith");
  WhenShown({
      [](DialogHost& d) {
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
  WhenShown({[](DialogHost& d) { d.setCurrentItem(103, 1); }, [](DialogHost& d) { d.command(1); }});
  EXPECT_TRUE(RunTimelineFontsCommand(nullptr));
  EXPECT_EQ(header.textFontNumber(), FontNumberOf(fonts[1]));
  EXPECT_EQ(Bar(0).fontNumber(), header.textFontNumber());
  EXPECT_EQ(doc.modified(), 1);
}

}  // namespace
