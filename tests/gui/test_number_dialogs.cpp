/*
 * Drives the number, font size and missing font dialogs step by step and checks the values they
 * hand back. Each test queues its steps with WhenShown before making the Ask call, because that
 * call blocks until a step presses command 1, OK, or command 2, Cancel. Refusals are read from
 * scoped.ui, where the messages are collected.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "controls/number_field.h"
#include "dialogs/dialog_host.h"
#include "dialogs/gui_ui.h"
#include "dialogs/missing_font_dialog.h"
#include "dialogs/number_dialog.h"
#include "foundation/messages.h"
#include "gui/dialog_steps.h"
#include "gui/gui_app.h"
#include "render/font_table.h"
#include "support/test_ports.h"
#include "textctl/styled_static.h"

using namespace q;

namespace {

QApplication& App() { return test::GuiApp(); }

using test::WhenShown;

// With QUORREL_GRAB_DIR set, the dialog's picture is kept for a look.
void Grab(DialogHost& d, const char* name) {
  if (const char* dir = std::getenv("QUORREL_GRAB_DIR"))
    d.grab().save(QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(dir), name));
}

// Null unless control 100 is a NumberField; the missing font dialog uses the same id for its
// message text, so this serves only the number dialogs.
NumberField* Field(DialogHost& d) { return qobject_cast<NumberField*>(d.control(100)); }

// Replaces the whole text, so typing 7 over a shown 3 leaves 7 and not 37.
void Type(DialogHost& d, const char* digits) { Field(d)->line()->setText(digits); }

struct NumberDialogs : ::testing::Test {
  test::ScopedUi scoped;
  void SetUp() override { App(); }
};

}  // namespace

TEST_F(NumberDialogs, OkStoresTheNumberAndCancelLeavesIt) {
  uint16_t pages = 3;
  QString shown;
  WhenShown({[&](DialogHost& d) {
               shown = Field(d)->line()->text();
               EXPECT_EQ(d.windowTitle(), "Set Width");
               Grab(d, "set_width");
               Type(d, "7");
             },
             [](DialogHost& d) { d.command(1); }});
  EXPECT_EQ(AskNumber(pages, kSetWidthDialog), 1);
  EXPECT_EQ(shown, "3");
  EXPECT_EQ(pages, 7);

  // 30 lies within the bar height's bounds of 1 to 50, so the 12 survives because of Cancel and
  // not because of a refusal.
  uint16_t height = 12;
  WhenShown({[](DialogHost& d) { Type(d, "30"); }, [](DialogHost& d) { d.command(2); }});
  EXPECT_EQ(AskNumber(height, kBarHeightDialog), 2);
  EXPECT_EQ(height, 12);
  EXPECT_TRUE(scoped.ui.messages.empty());
}

TEST_F(NumberDialogs, OutOfRangeNumbersAreRefusedWithTheirBounds) {
  struct Case {
    int dialog;
    const char* typed;
    const char* bounds;
  } cases[] = {
      {kSetWidthDialog, "0", "between 1 and 100"},
      {kBarHeightDialog, "60", "between 1 and 50"},
      {kFontSizeDialog, "80", "between 6 and 72"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // One scoped.ui serves all three cases, and each expects exactly one message.
    scoped.ui.messages.clear();
    bool stayed = false;
    // The third step runs after OK was refused: it notes that the dialog is still up, then
    // cancels, without which the Ask call would not return.
    WhenShown({[&](DialogHost& d) { Type(d, c.typed); }, [](DialogHost& d) { d.command(1); },
               [&](DialogHost& d) {
                 stayed = d.isVisible();
                 d.command(2);
               }});
    // AskFontSize returns the size itself, while AskNumber writes through its reference and
    // returns the command, so Cancel gives 12 here and 2 below.
    if (c.dialog == kFontSizeDialog) {
      EXPECT_EQ(AskFontSize(12), 12);
    } else {
      uint16_t value = 5;
      EXPECT_EQ(AskNumber(value, c.dialog), 2);
      EXPECT_EQ(value, 5);
    }
    EXPECT_TRUE(stayed);
    ASSERT_EQ(scoped.ui.messages.size(), 1u);
    EXPECT_EQ(scoped.ui.messages[0].number, kMsgNumberRange);
    EXPECT_NE(scoped.ui.messages[0].text.find(c.bounds), std::string::npos)
        << scoped.ui.messages[0].text;
  }
}

TEST_F(NumberDialogs, FontSizeClampsWhatItShowsAndCancelGivesBackTheSizePassed) {
  QString shown;
  WhenShown({[&](DialogHost& d) {
               shown = Field(d)->line()->text();
               Grab(d, "font_size");
             },
             [](DialogHost& d) { d.command(2); }});
  // The field shows 4 raised to the lower bound 6, yet Cancel returns the 4 passed in.
  EXPECT_EQ(AskFontSize(4), 4);
  EXPECT_EQ(shown, "6");

  WhenShown({[](DialogHost& d) { Type(d, "24"); }, [](DialogHost& d) { d.command(1); }});
  EXPECT_EQ(AskFontSize(10), 24);
}

TEST_F(NumberDialogs, MissingFontNamesTheFontAndReturnsTheChoice) {
  test::UseFixedFonts();
  ASSERT_GE(FontCount(), 3);
  // Font numbers count from 1 and list items from 0: font 3 preselects item 2, and choosing item 1
  // stores 2.
  uint16_t number = 3;
  int preselected = -1;
  QString message;
  WhenShown({[&](DialogHost& d) {
               preselected = d.currentItem(101);
               message = qobject_cast<StyledStatic*>(d.control(100))->text();
               Grab(d, "missing_font");
               d.setCurrentItem(101, 1);
             },
             [](DialogHost& d) { d.command(1); }});
  EXPECT_EQ(AskMissingFont("Gar\xE7on Sans", number), 1);
  EXPECT_EQ(preselected, 2);
  EXPECT_EQ(message,
            QString::fromUtf8("The font \" Gar\u00E7on Sans \" can't be found on this system."));
  EXPECT_EQ(number, 2);

  // Escape still hands over the selected font; the desktop port answers it.
  WhenShown({[](DialogHost& d) { d.setCurrentItem(101, 3); }, [](DialogHost& d) { d.command(2); }});
  GuiUi gui;
  EXPECT_EQ(gui.askMissingFont("Nowhere", FontNames()), 4);
}
