/*
 * Checks printing from the choice of sheets up to whole jobs. PageOrder lists the grid's pages,
 * PrintSheets cuts that list to a range and repeats it for copies, and PrintChart draws the
 * resulting sheets through a PrintJob, here one that records each page. The job tests set the page
 * size first, then place boxes relative to it, and read the drawn texts back to see which page
 * came when. Failure, cancelling and oversized jobs are told apart by the return value, the job's
 * flags and the messages shown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/messages.h"
#include "print/printing.h"
#include "render/render_fixture.h"
#include "support/recording_context.h"
#include "support/test_ports.h"

using namespace q;

namespace {

using Places = std::vector<PagePlace>;

// Places are column then row, counted from 0. With true the column runs fastest, with false the
// row does; a grid without columns gives no pages.
TEST(PageOrder, TilesRowsOrColumnsFirst) {
  EXPECT_EQ(PageOrder(3, 2, true), (Places{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(PageOrder(3, 2, false), (Places{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
  EXPECT_TRUE(PageOrder(0, 2, true).empty());
}

TEST(PrintSheets, RangeCopiesAndCollation) {
  struct Case {
    const char* what;
    PrintOptions options;
    Places sheets;
  };
  // Page numbers count from 1 along the tiling order, not along fixed grid places. Pages 2 to 3 of
  // the 3 x 2 grid are therefore (0,1) and (1,0) going down the columns, but (1,0) and (2,0) going
  // along the rows. A range that starts past page 6 or ends before it starts gives no sheets,
  // whatever the number of copies.
  const Case cases[] = {
      {"range counts in column order", {2, 3, 1, false, false}, {{0, 1}, {1, 0}}},
      {"range counts in row order", {2, 3, 1, false, true}, {{1, 0}, {2, 0}}},
      {"not collated repeats each page",
       {1, 2, 3, false, true},
       {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}}},
      {"collated repeats the set",
       {1, 2, 3, true, true},
       {{0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}}},
      {"range past the last page", {7, kLastPageOpen, 1, false, false}, {}},
      {"empty range", {4, 3, 2, true, false}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintSheets(3, 2, c.options), c.sheets) << c.what;
  EXPECT_EQ(PrintSheets(3, 2, PrintOptions{}).size(), 6u);
}

TEST(PrintSheets, DialogChoicesRoundTripThroughTheBlock) {
  uint8_t bytes[88] = {};
  PageSetupRef setup(bytes);
  // The dialog's "all pages" and zero copies.
  StorePrintChoices(setup, 65535, 0, 0, true);
  PrintOptions o = PrintOptionsOf(setup);
  // The stored zeros come back as 1 for both the first page and the copies, so a job with these
  // choices still prints one full set.
  EXPECT_EQ(o.firstPage, 1);
  EXPECT_EQ(o.lastPage, kLastPageOpen);
  EXPECT_EQ(o.copies, 1);
  EXPECT_TRUE(o.collate);
  StorePrintChoices(setup, 2, 4, 3, false);
  setup.tileLeftToRight() = 1;
  o = PrintOptionsOf(setup);
  EXPECT_EQ(o.firstPage, 2);
  EXPECT_EQ(o.lastPage, 4);
  EXPECT_EQ(o.copies, 3);
  EXPECT_FALSE(o.collate);
  EXPECT_TRUE(o.tileLeftToRight);
}

TEST(PrintingSuggestions, OrientationAndFitPercents) {
  struct Case {
    PrintSuggestions s;
    const char* orientation;
    const char* width;
    const char* height;
  };
  // Percentages are for the page as suggested, after any turn, and stop at 100. The square chart
  // shows the turn: 540 units across could hold at most 54% of its 1000, so the 70% for the width
  // can come only from the 720 side. The 300 wide chart would fit enlarged, yet gets 100%.
  const Case cases[] = {
      // A wide chart on a portrait page: turn the page, then it fits both ways.
      {{700, 400, 540, 720, false},
       "> Change to the landscape orientation.",
       "> To print a chart 1 page in width:100%",
       "> To print a chart 1 page in height:100%"},
      {{300, 2000, 540, 720, false},
       "> Keep the portrait orientation.",
       "> To print a chart 1 page in width:100%",
       "> To print a chart 1 page in height:35%"},
      {{2000, 500, 720, 540, false},
       "> Keep the landscape orientation.",
       "> To print a chart 1 page in width:35%",
       "> To print a chart 1 page in height:100%"},
      // A square chart never has the page's shape: the page is turned.
      {{1000, 1000, 540, 720, false},
       "> Change to the portrait orientation.",
       "> To print a chart 1 page in width:70%",
       "> To print a chart 1 page in height:53%"},
  };
  for (const Case& c : cases) {
    SuggestionLines l = SuggestionTexts(c.s);
    EXPECT_EQ(l.orientation, c.orientation) << c.s.chartWidth;
    EXPECT_EQ(l.width, c.width) << c.s.chartWidth;
    EXPECT_EQ(l.height, c.height) << c.s.chartWidth;
  }
}

// A printer that keeps each page's drawing.
class RecordingJob : public PrintJob {
 public:
  std::vector<std::unique_ptr<test::RecordingContext>> pages;
  std::string name;
  int failPage = -1;  // beginPage fails for this page (0-based)
  bool failBegin = false, ended = false, aborted = false;

  bool begin(std::string_view documentName) override {
    name = documentName;
    return !failBegin;
  }
  DrawContext* beginPage() override {
    // The number of pages kept so far is the index of the page about to begin. A failing page is
    // not added, so failPage = 2 leaves two pages recorded.
    if (static_cast<int>(pages.size()) == failPage) return nullptr;
    pages.push_back(std::make_unique<test::RecordingContext>());
    // The job keeps ownership and lends out the pointer. It stays valid as the vector grows, since
    // the contexts themselves live on the heap.
    return pages.back().get();
  }
  bool endPage() override { return true; }
  // The assignment is intended: it notes the end and returns true.
  bool end() override { return ended = true; }
  void abort() override { aborted = true; }

  // The texts drawn on page n.
  std::vector<std::string> texts(size_t n) const {
    std::vector<std::string> out;
    for (const auto& c : pages[n]->only({"extTextOut", "textOut"})) out.push_back(c.text);
    return out;
  }
};

struct PrintChartTest : test::RenderFixture {
  test::ScopedUi messages;
  // One box on each page of a 3 x 2 grid, named by its column and row.
  void FillGrid() {
    // The page size must be set before this runs, as it decides where the boxes go. With 540 x 720
    // pages, "end" covers x 1540 to 1600 and y 1400 to 1420, within the grid's 1620 x 1440.
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 3; ++col)
        AddBox(col * doc.pageWidth() + 20, row * doc.pageHeight() + 20, 60, 20,
               std::to_string(col) + std::to_string(row));
    // The grid ends just inside the last page.
    AddBox(3 * doc.pageWidth() - 80, 2 * doc.pageHeight() - 40, 60, 20, "end");
  }
};

TEST_F(PrintChartTest, EveryPageShowsItsWindowInTilingOrder) {
  doc.pageWidth() = 540;
  doc.pageHeight() = 720;
  FillGrid();
  doc.pageSetup().tileLeftToRight() = 1;
  doc.pageSetup().printColors() = 0;
  // DrawBox leaves out the text at zoom 3, so finding texts on the pages shows that the job draws
  // at a zoom of its own.
  doc.zoom() = 3;
  RecordingJob job;
  EXPECT_EQ(PrintChart(CurrentDoc(), job), 6);
  EXPECT_EQ(job.name, "Quorrel Print Job");
  EXPECT_TRUE(job.ended);
  ASSERT_EQ(job.pages.size(), 6u);
  const char* expected[] = {"00", "10", "20", "01", "11", "21"};
  for (size_t n = 0; n < 6; ++n) {
    std::vector<std::string> t = job.texts(n);
    ASSERT_FALSE(t.empty()) << n;
    EXPECT_EQ(t.front(), expected[n]) << n;
  }
  EXPECT_EQ(job.texts(5).back(), "end");
  // The view's settings and the job's flag are back.
  EXPECT_EQ(doc.zoom(), 3);
  EXPECT_EQ(doc.printFlag(), 0);
  EXPECT_TRUE(messages.ui.messages.empty());
}

TEST_F(PrintChartTest, RangeAndCopiesFromTheSettings) {
  doc.pageWidth() = 540;
  doc.pageHeight() = 720;
  FillGrid();
  StorePrintChoices(doc.pageSetup(), 2, 3, 2, false);
  RecordingJob job;
  EXPECT_EQ(PrintChart(CurrentDoc(), job), 4);
  ASSERT_EQ(job.pages.size(), 4u);
  // Without left-to-right tiling, pages 2 and 3 are "01" and "10". Uncollated copies put the two
  // prints of a page next to each other.
  const char* expected[] = {"01", "01", "10", "10"};
  for (size_t n = 0; n < 4; ++n) EXPECT_EQ(job.texts(n).front(), expected[n]) << n;
}

TEST_F(PrintChartTest, AFailedPageIsReportedAndTheJobGivenUp) {
  doc.pageWidth() = 540;
  doc.pageHeight() = 720;
  FillGrid();
  RecordingJob job;
  job.failPage = 2;
  // A failure returns -1, unlike a cancelled job, which returns the number of pages it printed.
  EXPECT_EQ(PrintChart(CurrentDoc(), job), -1);
  EXPECT_TRUE(job.aborted);
  EXPECT_FALSE(job.ended);
  ASSERT_EQ(messages.ui.messages.size(), 1u);
  EXPECT_EQ(messages.ui.messages[0].text, "The chart could not be printed.");
  EXPECT_EQ(doc.printFlag(), 0);

  RecordingJob closed;
  closed.failBegin = true;
  EXPECT_EQ(PrintChart(CurrentDoc(), closed), -1);
  EXPECT_TRUE(closed.pages.empty());
  EXPECT_EQ(messages.ui.messages.size(), 2u);
}

TEST_F(PrintChartTest, TheJobShowsItsPagesAndStopsOnEsc) {
  doc.pageWidth() = 540;
  doc.pageHeight() = 720;
  FillGrid();
  RecordingJob whole;
  EXPECT_EQ(PrintChart(CurrentDoc(), whole), 6);
  ASSERT_EQ(messages.ui.progressOpened, std::vector<std::string>{"Printing page 1 of 6..."});
  ASSERT_FALSE(messages.ui.progressMessages.empty());
  EXPECT_EQ(messages.ui.progressMessages.back(), "Printing page 6 of 6...");
  EXPECT_EQ(messages.ui.progressSteps, 6);
  EXPECT_EQ(messages.ui.progressCloses, 1);

  // Esc after the second page: the job is abandoned, without a message.
  messages.ui.progressSteps = 0;
  // The step count carries on from one job to the next, so it is cleared above to make 2 mean this
  // job's second page. The count of closed progress displays is left alone and therefore reaches 2
  // below.
  messages.ui.cancelAtStep = 2;
  RecordingJob cancelled;
  EXPECT_EQ(PrintChart(CurrentDoc(), cancelled), 2);
  EXPECT_EQ(cancelled.pages.size(), 2u);
  EXPECT_TRUE(cancelled.aborted);
  EXPECT_FALSE(cancelled.ended);
  EXPECT_TRUE(messages.ui.messages.empty());
  EXPECT_EQ(messages.ui.progressCloses, 2);
  EXPECT_EQ(doc.printFlag(), 0);
}

TEST_F(PrintChartTest, AJobOfMoreSheetsThanOnePrintsIsRefusedBeforeItStarts) {
  doc.pageWidth() = 540;
  doc.pageHeight() = 720;
  // Boxes far apart: some 1.6 million pages across and 1.1 million down.
  AddBox(20, 20, 60, 20, "near");
  // At 540 x 720 per page this makes about 1.8 million million sheets, so the refusal has to come
  // from the page count, before begin is called.
  AddBox(900'000'000, 800'000'000, 60, 20, "far");
  RecordingJob job;
  EXPECT_EQ(PrintChart(CurrentDoc(), job), -1);
  EXPECT_TRUE(job.name.empty());  // never begun
  EXPECT_TRUE(job.pages.empty());
  ASSERT_EQ(messages.ui.messages.size(), 1u);
  EXPECT_EQ(messages.ui.messages[0].number, kMsgPrintTooLarge);
  // Copies count towards the limit: a million sheets pass, two million do not.
  EXPECT_TRUE(PrintJobTooLarge(1000, 1000, 2));
  EXPECT_FALSE(PrintJobTooLarge(1000, 1000, 1));
  // 2^32 * 2^32 is 2^64, which wraps to 0 in 64 bits; a plain product would look like a tiny job.
  EXPECT_TRUE(PrintJobTooLarge(uint64_t{1} << 32, uint64_t{1} << 32, 1));
}

}  // namespace

namespace {

TEST_F(PrintChartTest, SuggestionsMeasureTheBoxesOnly) {
  AddBox(100, 50, 200, 30);
  AddBox(400, 300, 100, 40);
  ListPut(doc.boxes(), 0, nullptr, 0, nullptr);  // a deleted box leaves a gap
  AddBox(150, 60, 10, 10);
  doc.pageSetup().printableWidth() = 540;
  doc.pageSetup().printableHeight() = 720;
  doc.pageOption() = 1;
  PrintSuggestions s = PrintSuggestionsOf(doc);
  // With box 0 gone, x runs from 150 to 500 and y from 60 to 340, giving 350 x 280. The size is
  // measured from the leftmost and topmost remaining box, not from the chart's origin.
  EXPECT_EQ(s.chartWidth, 350);
  EXPECT_EQ(s.chartHeight, 280);
  EXPECT_EQ(s.pageWidth, 540);
  EXPECT_EQ(s.pageHeight, 720);
  EXPECT_TRUE(s.centerChart);
}

}  // namespace
