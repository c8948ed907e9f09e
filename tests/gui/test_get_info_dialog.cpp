/*
 * Checks the information dialog against a chart document whose figures the fixture sets by hand.
 * The fixture makes that document current, and the dialog, which is given no arguments, reads its
 * figures from there. One test looks at the labels by their number, the other at the two ways of
 * closing and the result each gives.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialogs/get_info_dialog.h"
#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/preferences.h"
#include "foundation/record_list.h"
#include "gui/gui_app.h"

using namespace q;

namespace {

QApplication& App() { return test::GuiApp(); }

struct GetInfoDialogTest : ::testing::Test {
  MemHandle handle = 0;
  void SetUp() override {
    App();
    ApplyPreferenceDefaults(prefs());
    handle = NewChartDoc();
    SetCurrentDoc(handle);
    // CurrentDoc gives the new chart only once its handle has been made current. The figures are
    // set after InitChartDoc so that the defaults cannot overwrite them.
    ChartDocRef doc = CurrentDoc();
    InitChartDoc(doc, prefs());
    doc.chartKind() = kTimelineDescendants;
    doc.pageWidth() = 576;
    doc.pageHeight() = 756;
    doc.pagesAcross() = 2;
    doc.pagesDown() = 1;
  }
  void TearDown() override {
    // The chart stops being current before it is destroyed, so no current handle is left to a
    // freed document.
    SetCurrentDoc(0);
    DestroyChartDoc(handle);
  }
};

}  // namespace

TEST_F(GetInfoDialogTest, ShowsTheFiguresOfTheCurrentChart) {
  SplitPath("/charts/family/weiss.cht", CurrentChartFile());
  GetInfoDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Information");
  EXPECT_EQ(dialog.value(102), nullptr);
  ASSERT_NE(dialog.value(113), nullptr);
  EXPECT_EQ(dialog.value(103)->text(), "2");
  // Page sizes are held in 72nds of an inch: 576 / 72 = 8.00 and 756 / 72 = 10.50.
  EXPECT_EQ(dialog.value(104)->text(), "8.00\" x 10.50\"");
  EXPECT_EQ(dialog.value(105)->text(), "0 x 0");
  EXPECT_EQ(dialog.value(109)->text(), "Timeline/Descendants");
  EXPECT_EQ(dialog.value(111)->text(), "0");
  // A timeline's span is in years; the whole path of the file heads the list.
  auto* form = dialog.findChild<QFormLayout*>();
  ASSERT_NE(form, nullptr);
  auto* label = qobject_cast<QLabel*>(form->labelForField(dialog.value(110)));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Years:");
  auto* file = dialog.findChild<QLabel*>("chartFile");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->text(), "/charts/family/weiss.cht");
}

TEST_F(GetInfoDialogTest, CloseAndEscape) {
  for (bool useClose : {true, false}) {
    GetInfoDialog dialog;
    // run() blocks until the dialog closes, so the closing action is queued first and fires from
    // the dialog's own event loop.
    QTimer::singleShot(0, &dialog, [&] {
      if (useClose)
        dialog.findChild<QPushButton*>("button1")->click();
      else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.run(), useClose ? 1 : 2);
  }
}
