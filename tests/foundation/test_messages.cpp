/*
 * Follows a message from its compact table entry to the box the user sees. An entry is decoded
 * into icon, buttons, label and text, placeholders are filled in, and the result goes to the user
 * interface port or comes back as plain text. The scripted port hands out its answers in order and
 * records each message shown, so tests check both the return value and the record. Some texts also
 * depend on the current chart, and the last icon shown carries over to a message without an entry.
 */
#include <gtest/gtest.h>

#include "document/chart_doc.h"
#include "foundation/messages.h"
#include "support/test_ports.h"

using namespace q;

namespace {

// A current chart of a given kind stored under a given path.
struct CurrentChart {
  // The scope has to be opened before the kind is set, because CurrentDoc() reaches the new chart
  // only once it is current.
  explicit CurrentChart(uint16_t kind, const char* path = nullptr) : handle(NewChartDoc()) {
    scope.emplace(handle);
    CurrentDoc().chartKind() = kind;
    if (path) SplitPath(path, ChartFileOf(handle));
  }
  // The scope is ended by hand because members are destroyed after this body runs; otherwise the
  // chart would be destroyed while still current.
  ~CurrentChart() {
    scope.reset();
    DestroyChartDoc(handle);
  }
  MemHandle handle;
  std::optional<CurrentDocScope> scope;
};

}  // namespace

TEST(MessageGrammar, DecodesIconButtonsLabelAndText) {
  struct Case {
    const char* entry;
    char icon;
    bool twoButtons;
    const char* label;
    const char* text;
  };
  // The first character is the icon, the second the buttons, then the label runs to the first bar
  // and the rest is text, where further bars become carriage returns. "Q2Delete|Delete it?" gives
  // Q, two buttons, "Delete" and the question. In "S|Plain" the bar sits in the place of the
  // buttons character, so it does not end a label and turns up as the leading return.
  const Case cases[] = {
      {"Q2Delete|Delete it?", 'Q', true, "Delete", "Delete it?"},
      {"S^|Two lines|here", 'S', true, "", "Two lines\rhere"},
      {"I&Go|Text", 'I', false, "Go", "Text"},
      {"S1|One\rline break", 'S', false, "", "One\rline break"},
      {"S10K|Low", 'S', false, "0K", "Low"},    // the label is the entry's own "0K"
      {"SxOK|Fine", 'S', false, "OK", "Fine"},  // no buttons character, label "OK..."
      {"S|Plain", 'S', false, "", "\rPlain"},   // no buttons character at all
      {"Z1|No icon", 0, false, "", "No icon"},
      {"S1 no bar", 'S', false, "", " no bar"},
      {"", 0, false, "", ""},
      {"S", 'S', false, "", ""},
  };
  for (const Case& c : cases) {
    MessageSpec m = DecodeMessageEntry(c.entry);
    EXPECT_EQ(m.icon, c.icon) << c.entry;
    EXPECT_EQ(m.twoButtons, c.twoButtons) << c.entry;
    EXPECT_EQ(m.okLabel, c.label) << c.entry;
    EXPECT_EQ(m.text, c.text) << c.entry;
  }
}

TEST(MessageGrammar, Formatting) {
  const int32_t bounds[] = {1, -99};
  EXPECT_EQ(FormatMessageText("Delete %s?", "x"), "Delete x?");
  EXPECT_EQ(FormatMessageText("from %ld to %ld", "", bounds, 2), "from 1 to -99");
  EXPECT_EQ(FormatMessageText("%d%% and %ld", "", bounds, 1), "1% and 0");  // missing number: 0
  // An unknown conversion and a lone percent sign at the end are copied through unchanged.
  EXPECT_EQ(FormatMessageText("odd %q and %", "t"), "odd %q and %");
  // The result is cut at 1023 characters, however long the argument is.
  EXPECT_EQ(FormatMessageText("%s", std::string(5000, 'a')).size(), 1023u);
  // A text with a percent sign is put in as it stands, not formatted again.
  EXPECT_EQ(FormatMessageText("\"%s\"", "100%s"), "\"100%s\"");
}

TEST(ShowMessageTest, DeleteBoxNamesTheRelativesOfTheChartKind) {
  struct Case {
    uint16_t kind;
    const char* text;
  };
  const Case cases[] = {{kPedigree, "Delete the box and any ancestors?"},
                        {kPedigreeWithSiblings, "Delete the box and any ancestors?"},
                        {kDescendant, "Delete the box and any descendants?"},
                        {kEnhancedHourglass, "Delete the box and any descendants?"},
                        {kTimeline, "Delete the box?"},
                        {kSinglePagePedigree, "Delete the box?"}};
  for (const Case& c : cases) {
    test::ScopedUi s;
    CurrentChart chart(c.kind);
    // The first answer is for the call without a text argument, the second for the call with one;
    // both must show the same wording, as this message takes its text from the chart kind.
    s.ui.answers = {1, 2};
    EXPECT_EQ(ShowMessage(kMsgDeleteBox), kButtonOk);
    EXPECT_EQ(ShowMessage(kMsgDeleteBox, "ignored"), kButtonCancel);
    ASSERT_EQ(s.ui.messages.size(), 2u);
    for (const MessageSpec& m : s.ui.messages) {
      EXPECT_EQ(m.number, 6);
      EXPECT_EQ(m.text, c.text) << c.kind;
      EXPECT_EQ(m.icon, 'Q');
      EXPECT_TRUE(m.twoButtons);
      EXPECT_EQ(m.okLabel, "Delete");
      EXPECT_FALSE(m.saveDialog);
    }
  }
  // The charts of the loop are gone by now, so no chart is current and the question names no
  // relatives.
  test::ScopedUi s;
  EXPECT_EQ(MessageText(kMsgDeleteBox), "Delete the box?");  // no chart
}

TEST(ShowMessageTest, SaveChangesNamesTheChartFile) {
  test::ScopedUi s;
  // One answer for each pass of the loop below; this box returns the save dialog's own button
  // values.
  s.ui.answers = {kButtonSave, kButtonDontSave, kButtonCancel};
  {
    CurrentChart chart(kPedigree, "/somewhere/else/family.cht");
    for (int expected : {kButtonSave, kButtonDontSave, kButtonCancel})
      EXPECT_EQ(ShowMessage(kMsgSaveChanges, "ignored"), expected);
  }
  ASSERT_EQ(s.ui.messages.size(), 3u);
  // The recorded message holds the finished text, so it can be checked after its chart has been
  // destroyed.
  const MessageSpec& m = s.ui.messages[0];
  EXPECT_TRUE(m.saveDialog);
  EXPECT_EQ(m.text, "Save changes to \"family.cht\" before closing?");
  {
    // Backslashes separate folders just as slashes do, so only the file name is left in the text.
    CurrentChart windows(kPedigree, "C:\\charts\\family.cht");
    EXPECT_EQ(MessageText(kMsgSaveChanges), "Save changes to \"family.cht\" before closing?");
  }
  CurrentChart unsaved(kPedigree);
  EXPECT_EQ(MessageText(kMsgSaveChanges), "Save changes to \"Untitled\" before closing?");
}

TEST(ShowMessageTest, OneButtonMessages) {
  test::ScopedUi s;
  EXPECT_EQ(ShowMessageBounds(kMsgNumberRange, 1, 99), kButtonOk);
  EXPECT_EQ(ShowMessage(kMsgFileNotFound), kButtonOk);
  EXPECT_EQ(ShowMessage(kMsgLowMemory), kButtonOk);
  ASSERT_EQ(s.ui.messages.size(), 3u);

  const MessageSpec& range = s.ui.messages[0];
  EXPECT_EQ(range.text, "Number entered must be between 1 and 99");
  EXPECT_EQ(range.icon, 'I');
  EXPECT_FALSE(range.twoButtons);
  EXPECT_EQ(range.okLabel, "0K");

  const MessageSpec& missing = s.ui.messages[1];
  EXPECT_EQ(missing.text, "File not found.");
  EXPECT_EQ(missing.icon, 'S');
  EXPECT_FALSE(missing.twoButtons);
  EXPECT_EQ(missing.okLabel, "");

  const MessageSpec& low = s.ui.messages[2];
  EXPECT_EQ(low.okLabel, "0K");
  EXPECT_EQ(low.text,
            "The system memory is running low.  To free up system memory, quit any programs that "
            "you are not using.");

  // Without its bounds the range message shows its text as it stands.
  EXPECT_EQ(MessageText(kMsgNumberRange), "Number entered must be between %ld and %ld");
  // The second bound is the largest 32-bit value, which must print in full and without a sign
  // change.
  EXPECT_EQ(MessageTextBounds(kMsgNumberRange, -5, 2147483647),
            "Number entered must be between -5 and 2147483647");
}

TEST(ShowMessageTest, TextArgumentsLineBreaksAndMissingEntries) {
  test::ScopedUi s;
  // A text argument for a message without a placeholder changes nothing,
  // except that the two messages about a file name it on a line of its own.
  EXPECT_EQ(MessageText(kMsgNoPrinter, "x.cht"), "No printer is selected.");
  EXPECT_EQ(MessageText(kMsgCannotOpen, "x.cht"), "Quorrel is unable to open this file.\nx.cht");
  EXPECT_EQ(MessageText(kMsgFileNotFound, "/a b/x.cht"), "File not found.\n/a b/x.cht");
  EXPECT_EQ(MessageText(kMsgFileNotFound), "File not found.");
  // The carriage return in the entry is a line break; the command line gets '\n'.
  EXPECT_EQ(MessageText(kMsgCopyMemory),
            "There is not enough memory to copy the chart.\nTo free up system memory, quit any "
            "programs that you are not using.");
  ShowMessage(kMsgCopyMemory);
  // The shown message keeps the carriage return, while MessageText turned the same one into a
  // newline.
  EXPECT_NE(s.ui.messages.back().text.find('\r'), std::string::npos);

  // Numbers 10 and 12 have no entry: empty text, one button, the last icon.
  ShowMessageBounds(kMsgNumberRange, 1, 2);  // icon I
  EXPECT_EQ(ShowMessage(10), kButtonOk);
  EXPECT_EQ(s.ui.messages.back().text, "");
  EXPECT_FALSE(s.ui.messages.back().twoButtons);
  EXPECT_EQ(s.ui.messages.back().icon, 'I');
  // This call replaces the remembered icon, so the next check proves that a message without an
  // entry follows its predecessor and not a fixed default. The order of these calls matters.
  ShowMessage(kMsgDeleteAllPerspectives);  // icon Q
  ShowMessage(12);
  EXPECT_EQ(s.ui.messages.back().icon, 'Q');
}
