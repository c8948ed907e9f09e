/*
 * Checks the link file p~rlink.txt and the chart facts shown as text, both taken from the current
 * document rather than from an argument. The fixture therefore makes its document current before
 * filling it, and the tests change fields and simply ask again. The program folder is shared state
 * outside the document, so it is reset before each test; while it is empty, the link file goes
 * beside the chart.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/preferences.h"
#include "document/records.h"
#include "document/related_links.h"
#include "foundation/record_list.h"
#include "support/test_ports.h"

using namespace q;

namespace {

std::string readFile(const std::string& path) {
  std::string s;
  if (!ReadWholeFile(path, s)) return "<missing>";
  return s;
}

struct RelatedLinksTest : ::testing::Test {
  test::TempDir dir;
  MemHandle handle = 0;
  ChartDocRef doc;

  void SetUp() override {
    SetRelatedLinkFolder("");
    ApplyPreferenceDefaults(prefs());
    handle = NewChartDoc();
    SetCurrentDoc(handle);
    doc = CurrentDoc();
    InitChartDoc(doc, prefs());
    doc.boxes() = ListCreate(10, 1000, "BOXS");
    doc.captions() = ListCreate(10, 1000, "CAPS");
    doc.pictures() = ListCreate(10, 1000, "PICT");
    doc.events() = ListCreate(10, 1000, "EVEN");
    doc.chartKind() = kPedigree;
    doc.rootName() = "Smith family";
  }
  void TearDown() override {
    // The document stops being current before it is destroyed, so that no current handle is left
    // pointing at a destroyed document.
    SetCurrentDoc(0);
    DestroyChartDoc(handle);
  }
  void setChartFile(const std::string& path) { SplitPath(path, CurrentChartFile()); }
  void addBox(int16_t generation) {
    uint8_t rec[BoxRecord::kSize] = {};
    BoxRecord(rec).generation() = generation;
    ListPut(doc.boxes(), ListCount(doc.boxes()), rec, BoxRecord::kSize, "Someone");
  }
  // Bars live in the same list as boxes, which is why a timeline's box count is its number of
  // bars, undated ones included.
  void addBar(int16_t start, int16_t stop) {
    uint8_t rec[TimelineBarRecord::kSize] = {};
    TimelineBarRecord(rec).startYear() = start;
    TimelineBarRecord(rec).stopYear() = stop;
    ListPut(doc.boxes(), ListCount(doc.boxes()), rec, TimelineBarRecord::kSize, "Someone");
  }
};

}  // namespace

TEST_F(RelatedLinksTest, WritesThreeLinesBesideTheChart) {
  // The letter follows the chart kind: F for the two pedigrees and the timeline, P for descendant
  // and enhanced hourglass. The number keeps its sign and the full 32-bit range.
  struct Case {
    uint16_t kind;
    int32_t link;
    const char* third;
  } cases[] = {
      {kPedigree, 42, "F42"},
      {kDescendant, 7, "P7"},
      {kEnhancedHourglass, -3, "P-3"},
      {kTimeline, 5, "F5"},
      {kPedigreeWithSiblings, 2147483647, "F2147483647"},
  };
  // In the program folder, whatever the chart's own name and folder.
  test::TempDir program;
  SetRelatedLinkFolder(program.path());
  setChartFile(dir.file("family.cht"));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.third);
    doc.chartKind() = k.kind;
    ASSERT_EQ(WriteRelatedLink(k.link), 0);
    EXPECT_EQ(readFile(program.file("p~rlink.txt")),
              std::string("RLINK\rSmith family\r") + k.third + "\r");
  }
  EXPECT_FALSE(FileExists(dir.file("p~rlink.txt")));
  EXPECT_FALSE(FileExists(dir.file("p~rlink.txt.cht")));
  // With no program folder known, beside the chart under the same name; a
  // missing folder is made.
  SetRelatedLinkFolder("");
  setChartFile(dir.file("new/family.cht"));
  ASSERT_EQ(WriteRelatedLink(9), 0);
  EXPECT_EQ(readFile(dir.file("new/p~rlink.txt")), "RLINK\rSmith family\rF9\r");
}

TEST_F(RelatedLinksTest, NothingIsWrittenWithoutRootNameLinkOrFolder) {
  setChartFile(dir.file("family.cht"));
  const std::string target = dir.file("p~rlink.txt");
  doc.rootName() = "";
  EXPECT_EQ(WriteRelatedLink(42), 1);
  // The name is put back so that the zero link alone causes the next refusal.
  doc.rootName() = "Smith family";
  EXPECT_EQ(WriteRelatedLink(0), 1);
  EXPECT_FALSE(FileExists(target));

  // A folder that cannot be made (a file stands in its way).
  std::ofstream(dir.file("blocker")) << "x";
  setChartFile(dir.file("blocker/sub/family.cht"));
  EXPECT_EQ(WriteRelatedLink(42), 1);
}

TEST_F(RelatedLinksTest, InchTexts) {
  // 72 points make an inch, and the result is cut, not rounded: 100 / 72 is 1.388..., shown as
  // 1.38. Negative sizes show as zero.
  struct Case {
    int64_t points;
    const char* text;
  } cases[] = {{0, "0.00\""},   {72, "1.00\""},   {73, "1.01\""}, {100, "1.38\""},
               {612, "8.50\""}, {792, "11.00\""}, {-5, "0.00\""}};
  for (const Case& k : cases) EXPECT_EQ(InchText(k.points), k.text) << k.points;
}

TEST_F(RelatedLinksTest, InfoOfATreeChart) {
  doc.pageWidth() = 612;
  doc.pageHeight() = 792;
  doc.pagesAcross() = 3;
  doc.pagesDown() = 2;
  // Generations are stored from 0, so the highest, 3, is reported as 4 whatever the order of the
  // boxes.
  addBox(0);
  addBox(3);
  addBox(1);
  uint8_t cap[CaptionRecord::kSize] = {};
  ListPut(doc.captions(), 0, cap, CaptionRecord::kSize, "a");
  ListPut(doc.captions(), 1, cap, CaptionRecord::kSize, "b");
  // Putting a null record over the first caption leaves one of the two in the count.
  ListPut(doc.captions(), 0, nullptr, 0, nullptr);

  ChartInfo info = GetChartInfo();
  EXPECT_EQ(info.totalPages, "6");
  EXPECT_EQ(info.pageSize, "8.50\" x 11.00\"");
  EXPECT_EQ(info.chartSize, "0 x 0");  // not drawn yet
  EXPECT_EQ(info.horizontalPages, "3");
  EXPECT_EQ(info.verticalPages, "2");
  EXPECT_EQ(info.fileSize, std::to_string(ChartFileSize()) + " bytes");
  EXPECT_EQ(info.chartType, "Pedigree");
  EXPECT_EQ(info.generations, "4");
  EXPECT_EQ(info.boxes, "3");
  EXPECT_EQ(info.captions, "1");
  EXPECT_EQ(info.pictures, "0");

  // The chart size follows the extent at the print scale; both must be set.
  doc.extentX() = 720;
  doc.extentY() = 0;
  EXPECT_EQ(GetChartInfo().chartSize, "0 x 0");
  doc.extentY() = 360;
  // At 50 percent, 720 by 360 points become 360 by 180, or 5 by 2.5 inches.
  doc.printScale() = 50;
  EXPECT_EQ(GetChartInfo().chartSize, "5.00\" x 2.50\"");

  for (uint16_t kind : {2, 5, 8, 9, 0xFFFF}) {
    doc.chartKind() = kind;
    EXPECT_EQ(GetChartInfo().chartType, "Descendant") << kind;
  }
}

TEST_F(RelatedLinksTest, InfoOfATimelineShowsItsYears) {
  doc.chartKind() = kTimeline;
  // The search for the earliest start begins at 32767 and for the latest stop at 0; without bars
  // these starting values show through.
  EXPECT_EQ(GetChartInfo().generations, "32767 - 0");  // no bars yet
  addBar(1870, 1925);
  addBar(1843, 1900);
  // A start of 0 must not win as the earliest year.
  addBar(0, 0);  // undated
  ChartInfo info = GetChartInfo();
  EXPECT_EQ(info.generations, "1843 - 1925");
  EXPECT_EQ(info.chartType, "Timeline");
  EXPECT_EQ(info.boxes, "3");
}
