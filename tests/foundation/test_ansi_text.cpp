/*
 * Checks that Windows-1252 bytes survive conversion to UTF-16 and back, and that characters
 * outside the set become "?".
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/ansi_text.h"

using namespace q;

TEST(AnsiText, EveryByteSurvivesARoundTrip) {
  std::string all;
  // Starts at 1, so NUL is not covered.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
  EXPECT_EQ(Cp1252ToUtf8("Wei\xDF \x80"), "Wei\xC3\x9F \xE2\x82\xAC");
  EXPECT_EQ(Cp1252ToUnicode(0x81), u'\x81');  // undefined: kept as a C1 control
  EXPECT_EQ(Utf16ToCp1252(u"\u4E2D\u00E9"), "?\xE9");
}
