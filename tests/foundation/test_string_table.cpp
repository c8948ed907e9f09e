/*
 * Checks lookups in a numbered table of texts, where one entry may hold several fields separated
 * by bars. An entry can be fetched whole, bars and placeholders untouched, or one field at a time
 * by list, index and field number. Missing entries and missing fields must be told apart from
 * empty ones, and chart kind names must match the expected texts.
 */
#include <gtest/gtest.h>

#include "document/chart_doc.h"
#include "foundation/string_table.h"

using namespace q;

TEST(StringTable, ExactTexts) {
  struct Case {
    int id;
    const char* text;
  };
  const Case cases[] = {
      {1104, "Q2|Save changes to \"%s\" before closing?"},
      {1103,
       "S10K|The system memory is running low.  To free up system memory, quit any "
       "programs that you are not using."},
      {1109,
       "S1|There is not enough memory to copy the chart.\rTo free up system memory, quit "
       "any programs that you are not using."},
      {1111, "I10K|Number entered must be between %ld and %ld"},
      {1117, "S1|File not found."},
      {1201, "Press Esc to cancel"},
      {1320, "Color Group"},
      {1808, "Timeline Perspectives File"},
      {1903, "> To print a chart 1 page in width:%d%%"},
      {4332,
       "Bitmap Formats(*.bmp;*.dib)|*.bmp;*.dib|Enhanced Metafile(*.emf)|*.emf|PNG "
       "Image(*.png)|*.png|SVG Drawing(*.svg)|*.svg|PDF Document(*.pdf)|*.pdf|"},
      {4404, "HL|1 pt|2 pt|None"},
  };
  for (const Case& c : cases) EXPECT_EQ(StringEntry(c.id), c.text) << c.id;
}

TEST(StringTable, MissingEntriesGiveNothing) {
  // 1110 and 1112 are the message numbers without an entry; 1700 and 1514
  // end the frame and colour preset lists.
  for (int id : {0, -1, 1000, 1110, 1112, 1120, 1200, 1514, 1612, 1700, 1711, 4200, 99999}) {
    EXPECT_FALSE(FindStringEntry(id).has_value()) << id;
    // StringEntry gives an empty text for a missing entry, so a caller who must know whether it
    // exists needs FindStringEntry.
    EXPECT_EQ(StringEntry(id), "") << id;
    EXPECT_FALSE(StringField(id, 0, 0).has_value()) << id;
  }
}

TEST(StringTable, Fields) {
  // Number 4200 has no entry of its own, yet index 1 finds one: the first argument is the base of
  // a list and the index selects within it.
  EXPECT_EQ(StringField(4200, 1, 0), "Open Chart File");
  EXPECT_EQ(StringField(4200, 1, 1), "cht");
  EXPECT_EQ(StringField(4300, 12, 1), "bmp");
  EXPECT_EQ(StringField(4320, 11, 1), "*.tlp");
  EXPECT_EQ(StringField(4320, 11, 2), "");  // the trailing separator ends an empty field
  EXPECT_FALSE(StringField(4320, 11, 3).has_value());
  EXPECT_EQ(StringField(1500, 2, 0), "All White");
  // Commas do not separate fields, so the four numbers come back as one.
  EXPECT_EQ(StringField(1500, 2, 1), "11,12,33,12");
  EXPECT_FALSE(StringField(1500, 2, 2).has_value());
  EXPECT_EQ(StringField(1003, 0, 3), "Perspective Event");
  EXPECT_EQ(StringField(1002, 0, 2), "and its siblings and ancestors");
}

TEST(StringTable, ChartKindNamesComeFromTheTable) {
  struct Case {
    uint16_t kind;
    const char* name;
  };
  // Kinds without a name of their own, such as 0, 2 and 0xFFFF, fall back to "Descendant".
  const Case cases[] = {{1, "Descendant"},
                        {3, "Pedigree"},
                        {4, "Single Page Pedigree"},
                        {6, "Enhanced Hourglass"},
                        {7, "Pedigree with Siblings"},
                        {10, "Timeline"},
                        {11, "Timeline/Descendants"},
                        {0, "Descendant"},
                        {2, "Descendant"},
                        {0xFFFF, "Descendant"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(ChartKindName(c.kind), c.name) << c.kind;
  }
  // Seven fields must exist, as many as there are different names in the cases above.
  for (int field = 0; field < 7; ++field) EXPECT_TRUE(StringField(1001, 0, field)) << field;
}
