#include <gtest/gtest.h>

#include "render/font_table.h"
#include "support/test_ports.h"

using namespace q;

TEST(FontTable, MissingFontsAndTheSubstitutionTable) {
  test::UseFixedFonts();
  test::ScopedUi scoped;
  const int mono = FontNumberOf("Liberation Mono");
  scoped.ui.missingFontAnswer = mono;

  std::string found = "Courier New";
  EXPECT_EQ(MapFontName(found, true), FontNumberOf("Courier New"));
  EXPECT_EQ(found, "Courier New");

  // Not asked: the default, nothing remembered.
  std::string quiet = "Nowhere";
  EXPECT_EQ(MapFontName(quiet, false), defaultFontNumber());
  EXPECT_EQ(quiet, FontNameOf(defaultFontNumber()));
  EXPECT_EQ(FontSubstitutionCount(), 0);

  // An empty name takes the default without a question.
  std::string empty;
  EXPECT_EQ(MapFontName(empty, true), defaultFontNumber());
  EXPECT_TRUE(scoped.ui.fontQuestions.empty());

  // Six names are remembered; the seventh is asked about every time.
  for (int i = 0; i < 7; ++i) {
    std::string name = "Missing " + std::to_string(i);
    EXPECT_EQ(MapFontName(name, true), mono);
    EXPECT_EQ(name, "Liberation Mono");
  }
  std::string again = "MISSING 3";
  EXPECT_EQ(MapFontName(again, true), mono);
  std::string seventh = "Missing 6";
  MapFontName(seventh, true);
  EXPECT_EQ(scoped.ui.fontQuestions.size(), 8u);
  EXPECT_EQ(FontSubstitutionCount(), 6);
  ClearFontSubstitutions();
}
