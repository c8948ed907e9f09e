/*
 * Shows real message dialogs and answers them with simulated clicks and keys, checking their
 * wording, their layout and the button number returned. ShowMessage blocks until its dialog
 * closes, so each test first arms WhenShown with the action to perform and then calls ShowMessage.
 * The fixture installs a GuiUi for the time of a test, and messages that speak of a chart need a
 * current document as well.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "dialogs/gui_ui.h"
#include "dialogs/message_dialog.h"
#include "document/chart_doc.h"
#include "foundation/messages.h"

using namespace q;

namespace {

// QApplication keeps a reference to argc and uses argv for as long as it lives, so both are static
// like the object itself.
QApplication& App() {
  static int argc = 1;
  static char name[] = "test_message_dialog";
  static char* argv[] = {name, nullptr};
  // Another test file may already have made the application object.
  static QApplication* app = [] {
    auto* existing = qobject_cast<QApplication*>(QApplication::instance());
    return existing ? existing : new QApplication(argc, argv);
  }();
  return *app;
}

// Runs `act` on the message dialog as soon as it is on screen.
void WhenShown(std::function<void(MessageDialog&)> act) {
  // Polls every 10 ms from the dialog's own event loop, and must be armed before the call that
  // shows the dialog. If no dialog appears, the timer keeps running and acts on the next one. The
  // action has to close the dialog, or the waiting ShowMessage does not return.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* dialog = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    // Stopped before acting, so that events processed during the action can't trigger it twice.
    // deleteLater leaves the timer and its stored action alive until the handler has returned.
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start();
}

// Finds buttons by object name, "button" plus the button's number. ASSERT_NE needs a void function
// and leaves only this helper, not the test.
void Click(MessageDialog& d, const char* name) {
  auto* b = d.findChild<QPushButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

struct GuiMessages : ::testing::Test {
  void SetUp() override {
    App();
    setUi(&gui);
  }
  // Withdraws the pointer while gui still exists; the member is destroyed after TearDown.
  void TearDown() override { setUi(nullptr); }
  GuiUi gui;
};

}  // namespace

TEST_F(GuiMessages, TwoButtonDialogWithItsLabel) {
  MemHandle doc = NewChartDoc();
  {
    // The scope makes doc current for the messages and ends before the document is destroyed
    // below.
    CurrentDocScope scope(doc);
    // The chart kind is set because the expected question speaks of ancestors, which suits a
    // pedigree.
    CurrentDoc().chartKind() = kPedigree;
    WhenShown([](MessageDialog& d) {
      EXPECT_EQ(d.windowTitle(), "Message");
      EXPECT_EQ(d.textLabel()->text(), "Delete the box and any ancestors?");
      ASSERT_NE(d.button(2), nullptr);
      EXPECT_TRUE(d.button(2)->isVisible());
      EXPECT_EQ(d.button(1)->text(), "Delete");
      Click(d, "button1");
    });
    EXPECT_EQ(ShowMessage(kMsgDeleteBox), kButtonOk);
    WhenShown([](MessageDialog& d) { Click(d, "button2"); });
    EXPECT_EQ(ShowMessage(kMsgDeleteBox), kButtonCancel);
    // Escape must give the same answer as the Cancel button.
    WhenShown([](MessageDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(ShowMessage(kMsgDeleteBox), kButtonCancel);
  }
  DestroyChartDoc(doc);
}

TEST_F(GuiMessages, OneButtonDialogIsCentred) {
  WhenShown([](MessageDialog& d) {
    EXPECT_EQ(d.button(2), nullptr);
    EXPECT_EQ(d.findChild<QPushButton*>("button2"), nullptr);
    QPushButton* ok = d.button(1);
    EXPECT_EQ(ok->text(), "OK");
    // Integer halving and layout rounding can shift the centre slightly, hence the tolerance of 3
    // pixels.
    EXPECT_NEAR(ok->geometry().center().x(), d.width() / 2, 3);
    EXPECT_EQ(d.textLabel()->text(), "File not found.");
    Click(d, "button1");
  });
  EXPECT_EQ(ShowMessage(kMsgFileNotFound), kButtonOk);

  WhenShown([](MessageDialog& d) {
    EXPECT_EQ(d.button(1)->text(), "0K");
    EXPECT_EQ(d.textLabel()->text(), "Number entered must be between 1 and 99");
    QTest::keyClick(&d, Qt::Key_Escape);  // no Cancel: Esc ends with OK
  });
  // The two bounds are placed into the message text, so 1 and 99 must show up in the label above.
  EXPECT_EQ(ShowMessageBounds(kMsgNumberRange, 1, 99), kButtonOk);

  WhenShown([](MessageDialog& d) {
    EXPECT_EQ(d.textLabel()->text(),
              "There is not enough memory to copy the chart.\nTo free up system memory, quit any "
              "programs that you are not using.");
    Click(d, "button1");
  });
  ShowMessage(kMsgCopyMemory);
}

TEST_F(GuiMessages, SaveQuestionHasThreeButtons) {
  MemHandle doc = NewChartDoc();
  {
    CurrentDocScope scope(doc);
    // The question names the file without its folder: "/charts/family.cht" appears as
    // "family.cht".
    SplitPath("/charts/family.cht", ChartFileOf(doc));
    struct Case {
      const char* button;
      int id;
    };
    // Each answer closes the dialog, so every button gets a new dialog and a newly armed action.
    for (Case c : {Case{"button6", kButtonSave}, Case{"button7", kButtonDontSave},
                   Case{"button2", kButtonCancel}}) {
      WhenShown([c](MessageDialog& d) {
        EXPECT_EQ(d.objectName(), "messageDialog135");
        EXPECT_EQ(d.textLabel()->text(), "Save changes to \"family.cht\" before closing?");
        EXPECT_EQ(d.button(6)->text(), "Save");
        EXPECT_EQ(d.button(7)->text(), "Don't Save");
        EXPECT_EQ(d.button(2)->text(), "Cancel");
        EXPECT_EQ(d.button(1), nullptr);
        // Don't Save stands apart at the left.
        EXPECT_LT(d.button(7)->x(), d.button(6)->x());
        // Together with the check above, this fixes the order from left to right as 7, 6, 2.
        EXPECT_LT(d.button(6)->x(), d.button(2)->x());
        Click(d, c.button);
      });
      EXPECT_EQ(ShowMessage(kMsgSaveChanges), c.id) << c.button;
    }
    WhenShown([](MessageDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(ShowMessage(kMsgSaveChanges), kButtonCancel);
  }
  DestroyChartDoc(doc);
}

// A lone carriage return and a CR LF pair each become one line feed, so the pair doesn't turn into
// a blank line. Bytes above 127 are read as Windows-1252, where 0x80 is the euro sign and 0xE9 is
// e with an acute accent.
TEST(MessageQStringTest, Windows1252AndLineBreaks) {
  EXPECT_EQ(MessageQString("a\rb\r\nc"), QString("a\nb\nc"));
  EXPECT_EQ(MessageQString("\x80 \xE9"), QString::fromUtf8("\u20AC \u00E9"));
}
