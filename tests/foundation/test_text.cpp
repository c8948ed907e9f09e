#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/text.h"

using namespace q;

namespace {

// Reads every line the way the hand-off and perspective readers do.
std::vector<std::string> AllLines(std::string_view data) {
  std::vector<std::string> lines;
  size_t pos = 0;
  std::string line;
  while (size_t n = ReadTextLine(data, pos, line)) {
    pos += n;
    lines.push_back(line);
    if (pos > data.size()) ADD_FAILURE() << "read past the end";
  }
  return lines;
}

}  // namespace

TEST(ReadTextLine, ConsumesTheLineAndItsLineEnd) {
  struct Case {
    std::string data;
    size_t pos;
    std::string line;
    size_t consumed;
  };
  const Case cases[] = {
      {"abc\r\ndef", 0, "abc", 5},
      {"abc\r\ndef", 5, "def", 3},
      {"\r\n\r\nabc", 0, "abc", 7},            // leading line ends are skipped
      {std::string("ab\0cd", 5), 0, "ab", 3},  // a zero byte ends a line too
      {"abc\n\n\r\0", 0, "abc", 6},
      {"abc", 3, "", 0},         // at the end
      {"abc", 10, "", 0},        // past the end
      {"", 0, "", 0},            // empty input
      {"\r\n", 0, "", 2},        // only line ends: consumed, empty line
      {"a\tb\r", 0, "a\tb", 4},  // tabs belong to the line
  };
  for (const Case& c : cases) {
    std::string line = "junk";
    EXPECT_EQ(ReadTextLine(c.data, c.pos, line), c.consumed) << c.data << " @" << c.pos;
    EXPECT_EQ(line, c.line) << c.data << " @" << c.pos;
  }
}

TEST(ReadTextLine, LongLinesAreCutAt1024AndGoOnAsTheNextLine) {
  std::string longLine(1500, 'x');
  longLine[1024] = 'y';
  std::vector<std::string> lines = AllLines(longLine + "\r\nnext\r\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(1024, 'x'));
  EXPECT_EQ(lines[1], "y" + std::string(475, 'x'));
  EXPECT_EQ(lines[2], "next");

  // Exactly 1024 bytes is still one line.
  lines = AllLines(std::string(1024, 'z'));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 1024u);
}

// Lines are scanned a word at a time: every line end at every offset within
// and across words, next to bytes that differ from it by one bit, is found
// where a byte-by-byte reader finds it.
TEST(ReadTextLine, FindsEveryLineEndAtEveryOffset) {
  const char ends[] = {'\r', '\n', '\0'};
  const char near[] = {'\t', '\x0b', '\x0c', '\x0e', '\x8d', '\x8a', '\x80', '\x01'};
  for (char end : ends)
    for (char filler : near)
      for (size_t at = 0; at < 40; ++at) {
        std::string data(48, filler);
        data[at] = end;
        std::string line;
        size_t consumed = ReadTextLine(data, 0, line);
        // A line end at the very start is skipped as leading.
        const std::string expected = at == 0 ? data.substr(1) : data.substr(0, at);
        EXPECT_EQ(line, expected) << int(end) << " at " << at;
        EXPECT_EQ(consumed, at == 0 ? data.size() : at + 1) << int(end) << " at " << at;
      }
}

TEST(GetField, FieldsAndEmptyFields) {
  struct Case {
    std::string line;
    int n;
    std::string field;
    bool more;
    bool exists;
  };
  const Case cases[] = {
      {"A\t\tB", 2, "B", false, true}, {"A\t\tB", 1, "", true, true},
      {"A\t\tB", 0, "A", true, true},  {"A\t\tB", 3, "", false, false},  // missing field
      {"A\rB", 1, "B", false, true},                                     // CR separates too
      {"", 0, "", false, true},        {"", 1, "", false, false},
      {"A\t", 1, "", false, true},
  };
  for (const Case& c : cases) {
    bool more = !c.more;
    EXPECT_EQ(GetField(c.line, c.n, &more), c.field) << c.line << " #" << c.n;
    EXPECT_EQ(more, c.more) << c.line << " #" << c.n;
    EXPECT_EQ(HasField(c.line, c.n), c.exists) << c.line << " #" << c.n;
  }
  std::string huge = "a\t" + std::string(3000, 'q') + "\tb";
  EXPECT_EQ(GetField(huge, 1), std::string(1024, 'q'));
  EXPECT_EQ(GetField(huge, 2), "b");
}

TEST(ParseNumbers, ShortAndLong) {
  struct ShortCase {
    const char* text;
    int16_t value;
  };
  const ShortCase shorts[] = {
      {" -12a", -12}, {"123456", 12345}, {"", 0},           {"abc", 0},        {"--7", -7},
      {"- 8", -8},    {"32767", 32767},  {"32768", -32768}, {"99999", -31073},  // wraps
      {"00042", 42},  {"000042", 4},     {"-", 0},          {"12 34", 12},
  };
  for (const ShortCase& c : shorts) EXPECT_EQ(ParseShort(c.text), c.value) << '"' << c.text << '"';

  struct LongCase {
    const char* text;
    uint32_t value;
  };
  const LongCase longs[] = {
      {"  4294967295", 4294967295u},
      {"4294967296", 0u},            // wraps
      {"99999999999", 1410065407u},  // ten digits read, the eleventh ignored
      {"-5", 0u},                    // no sign
      {"", 0u},
      {"17,3", 17u},
  };
  for (const LongCase& c : longs) EXPECT_EQ(ParseLong(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextHelpers, EditAndCompare) {
  std::string s = "a|b|c";
  EXPECT_EQ(ReplaceChar(s, '|', '\t'), 2u);
  EXPECT_EQ(s, "a\tb\tc");
  EXPECT_EQ(ReplaceChar(s, 'z', 'y'), 0u);

  s = "world";
  InsertFront(s, "hello ");
  EXPECT_EQ(s, "hello world");
  DeleteFront(s, 6);
  EXPECT_EQ(s, "world");
  DeleteFront(s, 99);
  EXPECT_EQ(s, "");

  EXPECT_EQ(FirstLineLength("abc\tdef"), 3u);
  EXPECT_EQ(FirstLineLength("abc\rdef"), 3u);
  EXPECT_EQ(FirstLineLength("abc\ndef"), 3u);
  EXPECT_EQ(FirstLineLength(std::string_view("ab\0c", 4)), 2u);
  EXPECT_EQ(FirstLineLength("abc"), 3u);
  EXPECT_EQ(FirstLineLength(""), 0u);

  uint8_t buf[6];
  std::memset(buf, 0xEE, sizeof buf);
  CopyPadded(buf, 5, "abc");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), std::string("abc\0\0", 5));
  EXPECT_EQ(buf[5], 0xEE);  // never past n
  CopyPadded(buf, 5, "abcdefgh");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), "abcde");
  EXPECT_EQ(buf[5], 0xEE);

  EXPECT_EQ(CompareNoCase("Arial", "ARIAL"), 0);
  EXPECT_LT(CompareNoCase("Arial", "Times"), 0);
  EXPECT_GT(CompareNoCase("b", "A"), 0);
  EXPECT_LT(CompareNoCase("Ari", "arial"), 0);
  // Only ASCII letters fold: 0xC9 and 0xE9 (E acute) stay different.
  EXPECT_NE(CompareNoCase("\xC9", "\xE9"), 0);
  EXPECT_GT(CompareNoCase("\xE9", "z"), 0);  // bytes compare unsigned
}
