/*
 * Runs DialogHost with a small dialog and a recording callback, then checks how the progress
 * window handles input. The dialog tests queue their user actions with WhenShown before run(),
 * which blocks until the callback's answer closes the dialog, and then compare the complete order
 * of commands. The progress window is shared by the whole process, so each one opened is closed
 * again within the test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "dialogs/dialog_host.h"
#include "dialogs/progress_window.h"
#include "gui/dialog_steps.h"
#include "gui/gui_app.h"

using namespace q;

namespace {

QApplication& App() { return test::GuiApp(); }

using test::WhenShown;

// Each entry gives id, kind, text, position and size. The check box text is split into two
// literals because B and F are hex digits, and a single literal would take them into the \xB0
// escape.
const DialogSpec kSpec{150,
                       "Test",
                       200,
                       120,
                       {
                           {100, ControlKind::Label, "Name:", 5, 5, 40, 10},
                           {101, ControlKind::Edit, "", 50, 5, 100, 12},
                           {102, ControlKind::CheckBox,
                            "&Bold\xC2\xB0"
                            "BF",
                            5, 25, 80, 10},
                           {103, ControlKind::List, "", 5, 40, 100, 40},
                           {1, ControlKind::DefaultButton, "OK", 150, 90, 40, 14},
                           {2, ControlKind::Button, "Cancel", 100, 90, 40, 14},
                       }};

// Plays the dialog's logic and notes every command it gets. Tests pass it by std::ref so that the
// host fills the recorder they inspect afterwards, not a copy.
struct Recorder {
  std::vector<int> calls;
  int okAnswers = 0;  // OK is refused this many times first
  int operator()(DialogHost& d, int command) {
    calls.push_back(command);
    switch (command) {
      case kDialogInit: d.setItems(103, {"one", "two", "three"}); return 7;  // closes nothing
      case kDialogRefresh: return 1;  // closes nothing either
      // Asks the host for another refresh, which shows up as its own call right after 102.
      case 102: return kDialogRefresh;
      // An answer of 0 keeps the dialog open. With okAnswers at 1 the first OK gives 0 and the
      // second gives 1, which closes it.
      case 1: return okAnswers-- > 0 ? 0 : 1;
      case 2: return 2;
      default: return 0;
    }
  }
};

}  // namespace

TEST(DialogHost, UserActionsReachTheLogicOnceEach) {
  App();
  Recorder rec;
  rec.okAnswers = 1;
  DialogHost dialog(kSpec, std::ref(rec));
  EXPECT_EQ(dialog.text(102), "&Bold");
  EXPECT_EQ(dialog.options(102), "BF");
  WhenShown({
      [](DialogHost& d) { QTest::mouseClick(d.control(102), Qt::LeftButton, {}, QPoint(4, 4)); },
      [](DialogHost& d) {
        auto* list = static_cast<QListWidget*>(d.control(103));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
      },
      [](DialogHost& d) {
        d.control(101)->setFocus();
        QTest::keyClicks(d.control(101), "Ann");
        QTest::keyClick(d.control(101), Qt::Key_Return);  // confirms the text, then OK
      },
      [](DialogHost& d) { QTest::mouseClick(d.control(1), Qt::LeftButton); },
  });
  EXPECT_EQ(dialog.run(), 1);
  // The second refresh was asked for by 102. Typing "Ann" reports nothing until Return, which
  // sends 101 and then the OK that is refused; the click on OK sends the last 1.
  EXPECT_EQ(rec.calls, (std::vector<int>{kDialogInit, kDialogRefresh, 102, kDialogRefresh, 103, 101,
                                         1, 1, kDialogTearDown}));
  EXPECT_EQ(dialog.currentItem(103), 1);
  EXPECT_EQ(dialog.text(101), "Ann");
}

TEST(DialogHost, EscapeAndTheCloseBoxSendCancel) {
  App();
  for (bool closeBox : {false, true}) {
    Recorder rec;
    DialogHost dialog(kSpec, std::ref(rec));
    WhenShown({[closeBox](DialogHost& d) {
      if (closeBox)
        d.close();
      else
        QTest::keyClick(&d, Qt::Key_Escape);
    }});
    EXPECT_EQ(dialog.run(), 2);
    // Both ways out pass through the logic as command 2, so the callback can still act before the
    // dialog closes.
    EXPECT_EQ(rec.calls, (std::vector<int>{kDialogInit, kDialogRefresh, 2, kDialogTearDown}));
  }
}

TEST(ProgressWindowGui, EscCancelsAndOtherInputIsSwallowed) {
  App();
  // A separate window that shows whether input to the rest of the program is held back.
  QPushButton other("elsewhere");
  int clicks = 0;
  QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
  other.show();
  OpenProgressWindow("Drawing boxes...", 10, true);
  ProgressWindow* w = CurrentProgressWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->hint()->text(), "Press Esc to cancel");
  QTest::mouseClick(&other, Qt::LeftButton);
  EXPECT_EQ(clicks, 0);
  QTest::keyClick(&other, Qt::Key_Escape);
  QTest::qWait(40);
  EXPECT_TRUE(StepProgressWindow(5));
  // The step that reports the cancel also uses it up, so one Esc stops the work only once.
  EXPECT_FALSE(StepProgressWindow(6));  // answered once
  // Step 6 of 10 fills six tenths of the bar's width less two pixels, rounded down.
  EXPECT_EQ(w->bar()->fillWidth(), (w->bar()->width() - 2) * 6 / 10);
  CloseProgressWindow();
  EXPECT_EQ(CurrentProgressWindow(), nullptr);
  QTest::mouseClick(&other, Qt::LeftButton);
  // A count of 1 shows that input flows again and that the earlier click was dropped, not
  // delivered late.
  EXPECT_EQ(clicks, 1);

  // Without a cancel the hint is empty and Esc is not answered.
  OpenProgressWindow("Opening chart...", 0, false);
  EXPECT_TRUE(CurrentProgressWindow()->hint()->text().isEmpty());
  QTest::keyClick(&other, Qt::Key_Escape);
  EXPECT_FALSE(StepProgressWindow(-1));
  CloseProgressWindow();
}
