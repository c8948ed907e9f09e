/*
 * Checks two one-way conversions of names: ToWindows1252 writes a single-byte set and counts what
 * it had to replace, and FoldForSearch brings different spellings to one lower-case Latin key.
 */
#include <gtest/gtest.h>

#include "family/family_model.h"

namespace q::family {
namespace {

TEST(FamilyText, KeepsWindows1252AndTransliteratesTheRest) {
  struct Case {
    const char* utf8;
    const char* cp1252;
    // Counts source characters, not output bytes: the one that becomes "zhong" counts 1, and a
    // control character turned into a space counts 0.
    int32_t replaced;
  };
  const Case cases[] = {
      {"Plain Smith", "Plain Smith", 0},
      {"Jos\u00E9 Stra\u00DF \u0160imek \u20AC", "Jos\xE9 Stra\xDF \x8Aimek \x80", 0},
      {"Tab\there\r\nNUL", "Tab here  NUL", 0},
      {"Lech Wa\u0142\u0119sa", "Lech Walesa", 2},
      {"\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u0440\u043E\u0432", "Ivan Petrov", 10},
      {"\u0396\u03C9\u03AE", "Zoe", 3},
      {"Jose\u0301", "Jos\xE9", 0},  // a combining mark composed first
      {"\u4E2D", "zhong", 1},
      {"\U0001F600x", "?x", 1},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that an expected 0 has to come from the call.
    int32_t replaced = -1;
    EXPECT_EQ(ToWindows1252(c.utf8, &replaced), c.cp1252) << c.utf8;
    EXPECT_EQ(replaced, c.replaced) << c.utf8;
  }
  // The explicit length carries the NUL, where a C string would end.
  EXPECT_EQ(ToWindows1252(std::string_view("a\0b", 3)), "a b");
  EXPECT_EQ(ToWindows1252("bad \xFF byte"), "bad ? byte");
}

TEST(FamilyText, SearchKeysAreCaseAndAccentBlind) {
  EXPECT_EQ(FoldForSearch("M\u00FCller"), "muller");
  EXPECT_EQ(FoldForSearch("MULLER"), "muller");
  EXPECT_EQ(FoldForSearch("\u041C\u044E\u043B\u043B\u0435\u0440"), "muller");
  EXPECT_EQ(FoldForSearch("Stra\u00DFe"), "strasse");
  EXPECT_EQ(FoldForSearch("\u0141ukasz \u00C9mile"), "lukasz emile");
}

}  // namespace
}  // namespace q::family
