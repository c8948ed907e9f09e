// Printing a chart: the page grid printed page by page in either order, the
// page range, copies and collation chosen in the Print dialog, and the
// printing suggestions of the Page Setup dialog. The printer itself is a
// PrintJob supplied by the platform.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/chart_doc.h"
#include "document/records.h"
#include "render/draw_context.h"

namespace q {

constexpr const char* kPrintJobName = "Quorrel Print Job";
// The "all pages" end of a page range.
constexpr int32_t kLastPageOpen = 65535;

struct PagePlace {
  int32_t column = 0, row = 0;
  bool operator==(const PagePlace&) const = default;
};

// The pages of an across x down grid in printing order: rows outer and
// columns inner when tiling left to right, else columns outer.
std::vector<PagePlace> PageOrder(int32_t across, int32_t down, bool tileLeftToRight);

struct PrintOptions {
  int32_t firstPage = 1, lastPage = kLastPageOpen;  // numbered in printing order
  int32_t copies = 1;
  bool collate = false;
  bool tileLeftToRight = false;
};
PrintOptions PrintOptionsOf(PageSetupRef setup);

// The most sheets one job prints (pages times copies); a larger job is
// refused before anything is allocated for it.
constexpr uint64_t kMaxPrintSheets = 1'000'000;
bool PrintJobTooLarge(uint64_t across, uint64_t down, int32_t copies);

// Every sheet the job prints, in order: collated, the page sequence runs
// `copies` times; otherwise it runs once and each page repeats `copies`
// times in a row. Pages outside the range are left out.
std::vector<PagePlace> PrintSheets(int32_t across, int32_t down, const PrintOptions& options);

// Stores what the Print dialog returned. A from page of 0 or 65535 means the
// first page, a to page of 0 the last; copies below 1 print once.
void StorePrintChoices(PageSetupRef setup, int32_t fromPage, int32_t toPage, int32_t copies,
                       bool collate);

// --- printing suggestions --------------------------------------------------

struct PrintSuggestions {
  int32_t chartWidth = 0, chartHeight = 0;  // bounding box of all boxes
  int32_t pageWidth = 0, pageHeight = 0;    // printable page in points
  bool centerChart = false;
};
// The suggestions for the current document (empty chart: 0 x 0).
PrintSuggestions PrintSuggestionsOf(ChartDocRef doc);

struct SuggestionLines {
  std::string orientation;  // "> Keep the " / "> Change to the " + orientation word
  std::string width;        // percent that prints the chart one page wide
  std::string height;       // ... one page high
  bool changeOrientation = false;
};
SuggestionLines SuggestionTexts(const PrintSuggestions& s);
// page x 100 / (chart + 18), at most 100.
int32_t FitPercent(int32_t page, int32_t chart);

// --- the job ---------------------------------------------------------------

// A print job on a printer, one unit per point on every page.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  // Starts the document; false when the printer cannot be opened.
  virtual bool begin(std::string_view documentName) = 0;
  // Starts a page and returns its context (origin at the top left of the
  // printable page), or null when the page cannot be started.
  virtual DrawContext* beginPage() = 0;
  virtual bool endPage() = 0;
  // Ends the document; false when the output could not be completed.
  virtual bool end() = 0;
  // Gives up a started document (nothing is kept).
  virtual void abort() {}
};

// Prints the document on its page grid with the options of its page
// settings. Returns the number of sheets printed, or -1 after the failure
// has been reported (message 20, or 34 for a job past kMaxPrintSheets). A
// started job runs to its end.
int PrintChart(ChartDocRef doc, PrintJob& job);
// One page of the grid, `copies` times in a row; false when a page failed.
bool PrintPage(ChartDocRef doc, PrintJob& job, int32_t column, int32_t row, int32_t copies);

}  // namespace q
