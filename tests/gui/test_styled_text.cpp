/*
 * Checks the two text controls whose markup has the form "text°options", where letters and numbers
 * after the degree sign choose the look, the kind of input and the limits. The static control is
 * judged by its options and by the pixels it paints. The edit control is driven by key presses,
 * mouse clicks and the clipboard, and is read back both as plain text and as styled text with its
 * codes. Refused input is seen through the beeps that a ScopedUi collects.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>

#include "gui/gui_app.h"
#include "support/test_ports.h"
#include "textctl/styled_edit.h"
#include "textctl/styled_static.h"

using namespace q;

namespace {

QApplication& App() { return test::GuiApp(); }

// Read as UTF-8, the degree sign becomes one character; read byte by byte it would become two, and
// the options would not be found.
QString Deg(const char* text) { return QString::fromUtf8(text); }

QImage Render(QWidget& w) { return w.grab().toImage(); }

bool IsFrameGrey(QRgb c) { return qRed(c) == 128 && qGreen(c) == 128 && qBlue(c) == 128; }

// Sends one key click per byte, so the text has to be plain ASCII.
void Type(QWidget& w, const char* text) {
  for (const char* p = text; *p; ++p) QTest::keyClick(&w, *p);
}

TEST(StyledStatic, FrameSeparatorAndAlignmentFromTheMarkup) {
  App();
  StyledStatic box(Deg("Box°BF"));
  box.resize(120, 60);
  EXPECT_EQ(box.text(), "Box");
  EXPECT_TRUE(box.options().bold && box.options().frame);
  // A frame never takes the mouse.
  EXPECT_FALSE(box.isEnabled());
  QImage framed = Render(box);
  // The left edge runs down the side; the title interrupts the top edge.
  EXPECT_TRUE(IsFrameGrey(framed.pixel(0, 40)));
  EXPECT_TRUE(IsFrameGrey(framed.pixel(117, 40)));
  // The row of the top edge depends on the font, so it is searched for down column 100, well to
  // the right of the short title. The same row is then looked at in column 14, where the title
  // stands.
  int top = -1;
  for (int y = 0; y < 30 && top < 0; ++y)
    if (IsFrameGrey(framed.pixel(100, y))) top = y;
  ASSERT_GE(top, 0);
  EXPECT_FALSE(IsFrameGrey(framed.pixel(14, top)));  // under the title

  StyledStatic untitled(Deg("°BF"));
  untitled.resize(120, 60);
  QImage closed = Render(untitled);
  // Same size and same options as the titled box, so the top edge lies on the same row; without a
  // title it runs through column 14.
  EXPECT_TRUE(IsFrameGrey(closed.pixel(14, top)));

  StyledStatic right(Deg("Font:°BR"));
  right.resize(150, 20);
  EXPECT_TRUE(right.isEnabled());
  QImage r = Render(right);
  // The corner pixel stands for the background. The first column with a different pixel is then
  // where the text begins.
  QRgb bg = r.pixel(0, 0);
  int leftmost = r.width();
  for (int x = 0; x < r.width(); ++x)
    for (int y = 0; y < r.height(); ++y)
      if (r.pixel(x, y) != bg) leftmost = std::min(leftmost, x);
  EXPECT_GT(leftmost, 100);  // the text sits against the right edge

  // The control keeps at most 512 characters.
  StyledStatic longText(QString(600, QChar('x')));
  EXPECT_EQ(longText.markup().size(), 512);
}

TEST(StyledEdit, InputKindsQuotesAndLimits) {
  App();
  test::ScopedUi ui;
  StyledEdit digits(Deg("°N"));
  Type(digits, "a5");
  EXPECT_EQ(digits.text(), "5");
  // The beeps are counted across the whole test, so the expected number goes up by one with each
  // refused key.
  EXPECT_EQ(ui.ui.beeps.size(), 1u);

  StyledEdit quotes(Deg("°q1"));
  // The same straight key gives an opening quote before the letter and a closing one after it, so
  // the result depends on what stands before the caret.
  Type(quotes, "\"a\"");
  EXPECT_EQ(quotes.text(), QString::fromUtf8("\u201Ca\u201D"));

  StyledEdit shortEdit(Deg("°L3"));
  Type(shortEdit, "abcd");
  EXPECT_EQ(shortEdit.text(), "abc");
  EXPECT_EQ(ui.ui.beeps.size(), 2u);

  StyledEdit twoLines(Deg("°SF2"));
  twoLines.resize(200, 60);
  Type(twoLines, "a");
  QTest::keyClick(&twoLines, Qt::Key_Return);
  Type(twoLines, "b");
  QTest::keyClick(&twoLines, Qt::Key_Return);  // a third line is refused
  EXPECT_EQ(twoLines.styledText(), "a\rb");
  EXPECT_EQ(ui.ui.beeps.size(), 3u);

  // Return is the dialog's in a single-line edit.
  StyledEdit single(Deg("°L300"));
  // Built and sent by hand because its accepted flag is needed afterwards. An event left
  // unaccepted travels on to the parent, where a dialog can use Return for its default button.
  QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(&single, &ret);
  EXPECT_FALSE(ret.isAccepted());
  EXPECT_EQ(single.text(), "");
}

TEST(StyledEdit, EditingUndoAndStyles) {
  App();
  test::ScopedUi ui;
  StyledEdit edit(Deg("Hello°L100"));
  int changes = 0;
  QObject::connect(&edit, &StyledEdit::changed, [&] { ++changes; });
  // A selection of -1, -1 puts the caret at the end, so Backspace takes the "o".
  edit.setSelection(-1, -1);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "Hell");
  EXPECT_EQ(changes, 1);
  // Undo swaps the text with the state before the edit. A second Control+Z therefore brings the
  // edit back.
  QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "Hello");
  QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);  // and redone
  EXPECT_EQ(edit.text(), "Hell");

  // Without R, Control+B changes nothing.
  edit.setSelection(0, 2);
  QTest::keyClick(&edit, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(edit.styledText(), "Hell");

  StyledEdit styled(Deg("Bold plain°RL100"));
  styled.setSelection(0, 4);
  QTest::keyClick(&styled, Qt::Key_B, Qt::ControlModifier);
  // The literal is split after the hex escapes because "b" and "B" are hex digits too: written
  // together, they would be read as part of the escape.
  const std::string bold =
      "\xAB"
      "b\xBB"
      "Bold\xAB"
      "b0\xBB"
      " plain";
  EXPECT_EQ(styled.styledText(), bold);
  // Typing over the bold word keeps the rest plain.
  styled.setSelection(0, 4);
  Type(styled, "X");
  EXPECT_EQ(styled.text(), "X plain");
  EXPECT_EQ(styled.styledText(),
            "\xAB"
            "b\xBB"
            "X\xAB"
            "b0\xBB"
            " plain");
  // The caret counts characters, not code bytes.
  StyledEdit shown(Deg("°RL100"));
  shown.setStyledText(bold);
  shown.setSelection(-1, -1);
  // "Bold plain" has 10 characters, while the styled text has 17 bytes: the two style codes add 3
  // and 4.
  EXPECT_EQ(shown.caret(), 10);
}

TEST(StyledEdit, ClipboardKeepsStylesOnlyWithR) {
  App();
  StyledEdit source(Deg("°RSL100"));
  source.setStyledText(
      "\xAB"
      "b\xBB"
      "Bold\xAB"
      "b0\xBB"
      " plain");
  source.setSelection(0, 4);
  // Copying puts the plain text on the clipboard along with the styles, so other programs and
  // edits without R get the words without codes.
  source.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), "Bold");
  StyledEdit target(Deg("°RL100"));
  target.paste();
  // The pasted text ends while still bold, so there is no closing code.
  EXPECT_EQ(target.styledText(),
            "\xAB"
            "b\xBB"
            "Bold");
  StyledEdit plain(Deg("°L100"));
  plain.paste();
  EXPECT_EQ(plain.styledText(), "Bold");

  // A single line takes the first line of what is pasted.
  QApplication::clipboard()->setText("\n\nfirst\nsecond");
  StyledEdit single(Deg("°L100"));
  single.paste();
  EXPECT_EQ(single.text(), "first");
  StyledEdit multi(Deg("°SL100"));
  multi.paste();
  EXPECT_EQ(multi.styledText(), "\r\rfirst\rsecond");
}

TEST(StyledEdit, MultiClicksSelectWordsAndLinesUpToTheEditsLevel) {
  App();
  StyledEdit lines(Deg("°SF50L2000"));
  lines.resize(300, 100);
  lines.setStyledText("one two\rthree four");
  lines.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&lines));
  // The point has to fall on the word "two", characters 4 to 6 of the first line, in the font of
  // the edit.
  QPoint inTwo(40, 8);
  QTest::mouseClick(&lines, Qt::LeftButton, {}, inTwo);
  QTest::mouseDClick(&lines, Qt::LeftButton, {}, inTwo);
  EXPECT_EQ(lines.selectionStart(), 4);
  EXPECT_EQ(lines.selectionEnd(), 7);
  // Coming straight after the double click, this press counts as the third of a series and widens
  // the selection from the word to the line.
  QTest::mouseClick(&lines, Qt::LeftButton, {}, inTwo);
  EXPECT_EQ(lines.selectionStart(), 0);
  EXPECT_EQ(lines.selectionEnd(), 8);  // the line with its carriage return

  // A single-line edit without F stops at the double click: a third press
  // starts again.
  StyledEdit single(Deg("one two°L100"));
  single.resize(300, 24);
  single.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&single));
  QTest::mouseClick(&single, Qt::LeftButton, {}, inTwo);
  QTest::mouseDClick(&single, Qt::LeftButton, {}, inTwo);
  EXPECT_EQ(single.selectionEnd() - single.selectionStart(), 3);
  QTest::mouseClick(&single, Qt::LeftButton, {}, inTwo);
  EXPECT_EQ(single.selectionStart(), single.selectionEnd());
}

}  // namespace
