/*
 * Runs a table of GEDCOM date values through ParseGedcomDate and compares the chart text, the year
 * and the exact flag of each result. Values that parse come out in one normal spelling, with
 * calendar names and escapes left out; values that do not parse keep their words, lose outer
 * blanks and get no year.
 */
#include <gtest/gtest.h>

#include "family/family_model.h"

namespace q::family {
namespace {

struct DateCase {
  const char* value;
  const char* text;
  // Negative for BC, so "44 B.C." gives -44. A range or period gives its first year, 1794 for "BET
  // 1794 AND 1796"; "TO 1805" has only an end and gives that.
  std::optional<int> year;
  // True for a plain date, even a lone year; a qualifier, a range or unparsed text makes it false.
  bool exact;
};

TEST(FamilyDates, GedcomValuesBecomeChartTexts) {
  const DateCase cases[] = {
      {"21 JUN 1855", "21 Jun 1855", 1855, true},
      {"  05 jun 1855 ", "5 Jun 1855", 1855, true},
      {"JUN 1855", "Jun 1855", 1855, true},
      {"1855", "1855", 1855, true},
      {"44 B.C.", "44 BC", -44, true},
      {"15 MAR 44 BCE", "15 Mar 44 BC", -44, true},
      {"ABT 1800", "abt 1800", 1800, false},
      {"cal 1800", "calc 1800", 1800, false},
      {"EST DEC 1799", "est Dec 1799", 1799, false},
      {"BEF 2 JAN 1900", "bef 2 Jan 1900", 1900, false},
      {"AFT 1900", "aft 1900", 1900, false},
      {"BET 1794 AND 1796", "bet 1794 and 1796", 1794, false},
      {"FROM 1801 TO 1805", "from 1801 to 1805", 1801, false},
      {"FROM 1801", "from 1801", 1801, false},
      {"TO 1805", "to 1805", 1805, false},
      {"INT 1850 (about the time of the flood)", "1850", 1850, false},
      {"(the year of the flood)", "the year of the flood", std::nullopt, false},
      {"@#DJULIAN@ 11 FEB 1700/01", "11 Feb 1700/01", 1700, true},
      {"BET @#DJULIAN@ 1700 AND @#DGREGORIAN@ 1702", "bet 1700 and 1702", 1700, false},
      {"@#DFRENCH R@ 1 VEND 12", "1 Vend 12", 12, true},
      {"JULIAN 3 MAR 1690", "3 Mar 1690", 1690, true},
      {"HEBREW 1 TSH 5700", "1 Tsh 5700", 5700, true},
      {"GREGORIAN 10 BCE", "10 BC", -10, true},
      {"  sometime in spring  ", "sometime in spring", std::nullopt, false},
      {"32 JAN 1900", "32 JAN 1900", std::nullopt, false},
      {"1855 (approx)", "1855 (approx)", std::nullopt, false},
      {"BET 1794", "BET 1794", std::nullopt, false},
      {"12 1855", "12 1855", std::nullopt, false},
      {"@#DJULIAN 1700", "@#DJULIAN 1700", std::nullopt, false},
      {"", "", std::nullopt, false},
  };
  for (const DateCase& c : cases) {
    FamilyDate d = ParseGedcomDate(c.value);
    EXPECT_EQ(d.text, c.text) << c.value;
    EXPECT_EQ(d.year, c.year) << c.value;
    EXPECT_EQ(d.exact, c.exact) << c.value;
  }
}

}  // namespace
}  // namespace q::family
