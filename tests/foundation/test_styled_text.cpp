#include <gtest/gtest.h>

#include "foundation/styled_text.h"

namespace q {
namespace {

// «b»Bold«b0» plain
const std::string kBoldPlain =
    "\xAB"
    "b\xBB"
    "Bold\xAB"
    "b0\xBB"
    " plain";

// Every character 10 wide, bold ones 12, so line breaks are easy to follow.
int Measure(std::string_view run, const RunStyle& s) {
  return static_cast<int>(run.size()) * ((s.bits & kStyleBold) ? 12 : 10);
}

TEST(StyledText, ReadsCodes) {
  struct Case {
    std::string text;
    char letter;
    bool off;
    bool hasNumber;
    int64_t number;
    size_t end;
  };
  const Case cases[] = {
      {"\xAB"
       "b\xBB"
       "x",
       'b', false, false, 0, 3},
      {"\xAB"
       "b0\xBB",
       'b', true, true, 0, 4},
      {"\xAB"
       "c  80\xBB",
       'c', false, true, 80, 7},
      {"\xAB"
       "p12345678901\xBB",
       'p', false, true, 1234567890, 14},  // ten digits at most
      {"\xAB"
       "i",
       'i', false, false, 0, 2},  // runs to the end
      {"\xAB"
       "c4\xAB"
       "b\xBB",
       'c', false, true, 4, 3},  // a new code ends it
      {"\xAB\xBB", 0, false, false, 0, 2},
  };
  for (const auto& c : cases) {
    StyledCode code = ReadCode(c.text, 0);
    EXPECT_EQ(code.letter, c.letter) << c.text;
    EXPECT_EQ(code.off, c.off) << c.text;
    EXPECT_EQ(code.hasNumber, c.hasNumber) << c.text;
    EXPECT_EQ(code.number, c.number) << c.text;
    EXPECT_EQ(code.end, c.end) << c.text;
  }
  StyledCode e = ReadCode(
      "\xAB"
      "eTM\xBB",
      0);
  EXPECT_TRUE(IsRaisedCode(e));
  EXPECT_EQ(RaisedText(e), "TM");
}

TEST(StyledText, AppliesStylesAndCountsCaretPositions) {
  EXPECT_EQ(StyledLength(kBoldPlain), 10);
  EXPECT_EQ(PlainText(kBoldPlain), "Bold plain");
  RunStyle start = DefaultRunStyle();
  EXPECT_EQ(StyleAtByte(kBoldPlain, ByteOfPosition(kBoldPlain, 1), start).bits, kStyleBold);
  EXPECT_EQ(StyleAtByte(kBoldPlain, ByteOfPosition(kBoldPlain, 5), start).bits, 0);
  // Position 4 is the blank after the bold-off code.
  EXPECT_EQ(kBoldPlain[ByteOfPosition(kBoldPlain, 4)], ' ');
  EXPECT_EQ(ByteOfPosition(kBoldPlain, 99), kBoldPlain.size());

  // A raised number counts one position, a colour none.
  std::string raised =
      "a\xAB"
      "s2\xBB"
      "\xAB"
      "c80\xBB"
      "b";
  EXPECT_EQ(StyledLength(raised), 3);
  EXPECT_EQ(ByteOfPosition(raised, 1), 1u);
  EXPECT_EQ(PositionOfByte(raised, raised.size()), 3);
  EXPECT_EQ(StyleAtByte(raised, raised.size(), start).color, 80);

  RunStyle s = start;
  std::vector<StyledPiece> pieces = StyledPieces(raised, 0, raised.size(), s);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1].text, "2");
  EXPECT_TRUE(pieces[1].raised);
  EXPECT_EQ(pieces[2].style.color, 80);
}

TEST(StyledText, StylingASelectionKeepsTheSurroundings) {
  RunStyle start = DefaultRunStyle();
  // Bold over "lai" of "plain": the codes around it restore plain.
  std::string t = ApplyStyleChange("plain", 1, 4, StyleChange::Bold, start);
  EXPECT_EQ(t,
            "p\xAB"
            "b\xBB"
            "lai\xAB"
            "b0\xBB"
            "n");
  // Toggling it again leaves only redundant codes, which are dropped.
  std::string back = ApplyStyleChange(t, 1, 4, StyleChange::Bold, start);
  EXPECT_EQ(RemoveRedundantCodes(back, start), "plain");
  // Plain over the whole text removes the bold codes inside it.
  std::string plain = ApplyStyleChange(kBoldPlain, 0, 10, StyleChange::Plain, start);
  EXPECT_EQ(RemoveRedundantCodes(plain, start), "Bold plain");
  // Codes that change nothing and codes at the end go.
  EXPECT_EQ(RemoveRedundantCodes("\xAB"
                                 "b0\xBB"
                                 "x\xAB"
                                 "c117\xBB"
                                 "y\xAB"
                                 "b\xBB",
                                 start),
            "xy");
}

TEST(StyledText, GuillemetsThatOpenNoCodeStayText) {
  RunStyle start = DefaultRunStyle();
  // Names are written with guillemets; only the letters of the codes open one.
  for (std::string_view name : {"Carl \xAB"
                                "Emil Smith\r1850-1900\rBerlin",
                                "Hans \xAB"
                                "Hansi\xBB Peter",
                                "\xAB",
                                "x\xAB\xAB"
                                "9"}) {
    EXPECT_EQ(PlainText(name), name);
    EXPECT_EQ(RemoveRedundantCodes(name, start), name);
    EXPECT_EQ(StyledLength(name), static_cast<int>(name.size()));
  }
  // A real code right after a literal one still reads as a code.
  EXPECT_EQ(PlainText("\xAB\xAB"
                      "b\xBB"
                      "x"),
            "\xABx");
  // Removing that code would glue the literal one to the "b" after it: an
  // empty raised item keeps it a character.
  std::string kept = RemoveRedundantCodes(
      "\xAB\xAB"
      "b\xBB\xAB"
      "b0\xBB"
      "bob",
      start);
  EXPECT_EQ(VisibleText(kept),
            "\xAB"
            "bob");
  EXPECT_EQ(StyledLength(kept), 4);
}

TEST(StyledText, StyleChangesNeverLoseCharacters) {
  RunStyle start = DefaultRunStyle();
  struct Case {
    std::string text;
    int from, to;
  } cases[] = {
      // An open colour code ended by the next code; once that code goes, it
      // must not run on over "def".
      {"\xAB"
       "c5abc\xAB"
       "b\xBB\xAB"
       "b0\xBB"
       "def",
       0, 3},
      {"9999998\xBB an\xBB"
       "d 21s",
       0, 16},
      {"Worl\xFF\xFF\xFF", 1, 6},
      {"Hans \xAB"
       "Hansi\xBB Peter",
       2, 12},
      {"a\xAB"
       "eup",
       0, 1},
  };
  for (const Case& c : cases) {
    for (StyleChange ch :
         {StyleChange::Bold, StyleChange::Italic, StyleChange::Underline, StyleChange::Plain}) {
      std::string styled = ApplyStyleChange(c.text, c.from, c.to, ch, start);
      EXPECT_EQ(VisibleText(styled), VisibleText(c.text)) << c.text;
      std::string cleaned = RemoveRedundantCodes(styled, start);
      EXPECT_EQ(VisibleText(cleaned), VisibleText(c.text)) << c.text;
      EXPECT_EQ(RemoveRedundantCodes(cleaned, start), cleaned) << c.text;
    }
  }
  EXPECT_EQ(RemoveRedundantCodes("\xAB"
                                 "c5abc\xAB"
                                 "b\xBB\xAB"
                                 "b0\xBB"
                                 "def",
                                 start),
            "\xAB"
            "c5\xBB"
            "def");
}

TEST(StyledText, BreaksLinesAfterBlanksInsideLongWordsAndAtReturns) {
  RunStyle start = DefaultRunStyle();
  auto texts = [](std::string_view text, const std::vector<StyledLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.emplace_back(text.substr(l.byteStart, l.byteEnd - l.byteStart));
    return out;
  };
  std::string words = "aaa bbb ccc";
  EXPECT_EQ(texts(words, BreakStyledLines(words, 75, start, Measure)),
            (std::vector<std::string>{"aaa bbb ", "ccc"}));
  std::string longWord = "abcdefghij";
  EXPECT_EQ(texts(longWord, BreakStyledLines(longWord, 40, start, Measure)),
            (std::vector<std::string>{"abcd", "efgh", "ij"}));
  std::string returns = "ab\rcd\r";
  std::vector<StyledLine> lines = BreakStyledLines(returns, 500, start, Measure);
  EXPECT_EQ(texts(returns, lines), (std::vector<std::string>{"ab\r", "cd\r", ""}));
  EXPECT_EQ(lines[1].posStart, 3);
  // Bold characters are wider, and the line start keeps the style in force.
  lines = BreakStyledLines(kBoldPlain, 60, start, Measure);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].posStart, 5);
  EXPECT_EQ(lines[1].style.bits, 0);
  EXPECT_EQ(BreakStyledLines("", 10, start, Measure).size(), 1u);
}

TEST(StyledText, ReadsControlMarkup) {
  StaticMarkup box = ParseStaticMarkup(
      "Box\xB0"
      "BF");
  EXPECT_EQ(box.text, "Box");
  EXPECT_TRUE(box.bold && box.frame);
  EXPECT_FALSE(box.right || box.separator);
  StaticMarkup font = ParseStaticMarkup(
      "Font:\xB0"
      "BR");
  EXPECT_TRUE(font.bold && font.right && !font.frame);
  EXPECT_EQ(ParseStaticMarkup(std::string(600, 'x')).text.size(), kStaticTextLimit);

  EditOptions single = ParseEditOptions("\xB0L300");
  EXPECT_EQ(single.maxLength, 300);
  EXPECT_TRUE(single.singleLine());
  EditOptions multi = ParseEditOptions("Hello\xB0SF50L2000");
  EXPECT_EQ(multi.text, "Hello");
  EXPECT_FALSE(multi.singleLine());
  EXPECT_EQ(multi.maxLines, 50);
  EXPECT_EQ(multi.maxLength, 2000);
  EXPECT_EQ(multi.highestClickLevel(true), 3);
  EditOptions digits = ParseEditOptions("\xB0Nq1R");
  EXPECT_TRUE(digits.digitsOnly() && digits.typographicQuotes && digits.styles);
  EXPECT_EQ(digits.maxLength, 100000);
  EXPECT_EQ(digits.highestClickLevel(false), 2);
}

TEST(StyledText, TypographicQuotes) {
  EXPECT_EQ(TypographicQuote('"', true, 0), '\x93');
  EXPECT_EQ(TypographicQuote('"', false, 'a'), '\x94');
  EXPECT_EQ(TypographicQuote('\'', false, '('), '\x91');
  EXPECT_EQ(TypographicQuote('\'', false, 'x'), '\x92');
  EXPECT_EQ(TypographicQuote('x', true, 0), 'x');
}

}  // namespace
}  // namespace q
