/*
 * Turns a chart's page grid and stored print options into an ordered list of sheets and sends them
 * to a PrintJob one at a time. PrintChart refreshes the extent, reads the options and refuses an
 * oversized job before PrintSheets builds the list from PageOrder's sequence. Copies are already
 * repeated in that list, so each sheet goes through PrintPage once. StorePrintChoices writes the
 * settings that PrintOptionsOf later decodes. Apart from the job, PrintSuggestionsOf measures the
 * chart and SuggestionTexts puts into words how it would fit the page.
 */
#include "print/printing.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>

#include "foundation/messages.h"
#include "foundation/ports.h"
#include "foundation/progress.h"
#include "foundation/record_list.h"
#include "foundation/string_table.h"
#include "render/chart_index.h"
#include "render/render_pass.h"

namespace q {

// For 3 across and 2 down, tiling left to right gives (0,0), (1,0), (2,0), (0,1) and so on as
// column and row; otherwise it gives (0,0), (0,1), (1,0). A grid without columns or rows gives an
// empty list.
std::vector<PagePlace> PageOrder(int32_t across, int32_t down, bool tileLeftToRight) {
  std::vector<PagePlace> pages;
  if (across < 1 || down < 1) return pages;
  pages.reserve(static_cast<size_t>(across) * static_cast<size_t>(down));
  const int32_t outer = tileLeftToRight ? down : across;
  const int32_t inner = tileLeftToRight ? across : down;
  for (int32_t o = 0; o < outer; ++o)
    for (int32_t i = 0; i < inner; ++i)
      pages.push_back(tileLeftToRight ? PagePlace{i, o} : PagePlace{o, i});
  return pages;
}

PrintOptions PrintOptionsOf(PageSetupRef setup) {
  PrintOptions o;
  o.firstPage = setup.firstPage();
  // The block keeps the page numbers as 16-bit words: 65535 reads back as -1.
  o.lastPage = static_cast<uint16_t>(setup.lastPage());
  if (o.firstPage < 1) o.firstPage = 1;
  // A stored last page of 0 means no upper limit was chosen.
  if (o.lastPage < 1) o.lastPage = kLastPageOpen;
  o.copies = std::max<int32_t>(setup.copies(), 1);
  o.collate = setup.collate() != 0;
  o.tileLeftToRight = setup.tileLeftToRight() != 0;
  return o;
}

std::vector<PagePlace> PrintSheets(int32_t across, int32_t down, const PrintOptions& options) {
  std::vector<PagePlace> order = PageOrder(across, down, options.tileLeftToRight);
  std::vector<PagePlace> chosen;
  // Page numbers count from 1 along the printing order, so the same range picks different pages
  // when the tiling direction changes. A first page beyond the last picks none.
  for (size_t n = 1; n <= order.size(); ++n)
    if (static_cast<int64_t>(n) >= options.firstPage && static_cast<int64_t>(n) <= options.lastPage)
      chosen.push_back(order[n - 1]);
  const int32_t copies = std::max<int32_t>(options.copies, 1);
  std::vector<PagePlace> sheets;
  sheets.reserve(chosen.size() * static_cast<size_t>(copies));
  // With pages 2 to 3 and two copies, collated sheets run 2, 3, 2, 3 and uncollated ones 2, 2, 3,
  // 3.
  if (options.collate) {
    for (int32_t c = 0; c < copies; ++c) sheets.insert(sheets.end(), chosen.begin(), chosen.end());
  } else {
    for (const PagePlace& p : chosen) sheets.insert(sheets.end(), static_cast<size_t>(copies), p);
  }
  return sheets;
}

void StorePrintChoices(PageSetupRef setup, int32_t fromPage, int32_t toPage, int32_t copies,
                       bool collate) {
  setup.copies() = static_cast<int16_t>(std::clamp<int32_t>(copies, 1, SHRT_MAX));
  setup.collate() = collate ? 1 : 0;
  // The first page is capped at 32767 because PrintOptionsOf reads it back without the unsigned
  // cast it applies to the last page; a larger number would turn negative and become 1.
  setup.firstPage() = static_cast<int16_t>(
      fromPage <= 0 || fromPage >= kLastPageOpen ? 1 : std::min<int32_t>(fromPage, SHRT_MAX));
  const int32_t last = toPage <= 0 || toPage >= kLastPageOpen ? kLastPageOpen : toPage;
  setup.lastPage() = static_cast<int16_t>(static_cast<uint16_t>(last));
}

// --- printing suggestions --------------------------------------------------

PrintSuggestions PrintSuggestionsOf(ChartDocRef doc) {
  PrintSuggestions s;
  if (!doc) return s;
  s.pageWidth = doc.pageSetup().printableWidth();
  s.pageHeight = doc.pageSetup().printableHeight();
  s.centerChart = doc.pageOption() != 0;
  if (!doc.boxes()) return s;
  const int32_t count = ListCount(doc.boxes());
  bool any = false;
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  for (int32_t i = 0; i < count; ++i) {
    // The rectangle starts inside out, so a left edge still at INT32_MAX shows that ListBounds
    // supplied nothing for this slot.
    ChartRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    ListBounds(doc.boxes(), i, r);
    if (r.left == INT32_MAX) continue;  // an empty slot
    if (!any) {
      left = r.left, top = r.top, right = r.right, bottom = r.bottom;
      any = true;
    } else {
      left = std::min<int64_t>(left, r.left);
      top = std::min<int64_t>(top, r.top);
      right = std::max<int64_t>(right, r.right);
      bottom = std::max<int64_t>(bottom, r.bottom);
    }
  }
  if (any) {
    // The edges are held in 64 bits because their difference may not fit in 32: from
    // -2,000,000,000 to 2,000,000,000 is 4,000,000,000.
    s.chartWidth = static_cast<int32_t>(std::clamp<int64_t>(right - left, 0, INT32_MAX / 2));
    s.chartHeight = static_cast<int32_t>(std::clamp<int64_t>(bottom - top, 0, INT32_MAX / 2));
  }
  return s;
}

// A page of 540 and a chart of 1062 give 54000 / 1080 = 50. The added 18 also keeps the divisor
// above zero for an empty chart, and the upper clamp means enlarging is never suggested.
int32_t FitPercent(int32_t page, int32_t chart) {
  const int64_t percent = int64_t{page} * 100 / (int64_t{std::max(chart, 0)} + 18);
  return static_cast<int32_t>(std::clamp<int64_t>(percent, 0, 100));
}

SuggestionLines SuggestionTexts(const PrintSuggestions& s) {
  SuggestionLines out;
  int32_t pw = s.pageWidth, ph = s.pageHeight;
  const int32_t cw = s.chartWidth, ch = s.chartHeight;
  // Both comparisons are strict, so a square page or a square chart counts as a different shape.
  const bool sameShape = (pw > ph && cw > ch) || (pw < ph && cw < ch);
  out.changeOrientation = !sameShape;
  out.orientation = StringEntry(sameShape ? 1905 : 1906) + StringEntry(cw <= ch ? 1907 : 1908);
  // The percentages describe the page as it would be after turning. A 540 x 720 page with a 1000 x
  // 500 chart is taken as 720 x 540, giving 70 percent for the width and 100 for the height.
  if (!sameShape) std::swap(pw, ph);
  char line[160];
  std::snprintf(line, sizeof line, StringEntry(1903).c_str(), FitPercent(pw, cw));
  out.width = line;
  std::snprintf(line, sizeof line, StringEntry(1904).c_str(), FitPercent(ph, ch));
  out.height = line;
  return out;
}

// --- the job ---------------------------------------------------------------

bool PrintPage(ChartDocRef doc, PrintJob& job, int32_t column, int32_t row, int32_t copies) {
  if (!doc) return false;
  for (int32_t c = 0; c < std::max(copies, 1); ++c) {
    // A page that cannot be started or ended stops the run at once, and copies already sent stay
    // with the job; aborting it is left to the caller.
    DrawContext* dc = job.beginPage();
    if (!dc) return false;
    dc->setClipRect({0, 0, doc.pageWidth(), doc.pageHeight()});
    DrawPrintedPage(doc, *dc, column, row);
    if (!job.endPage()) return false;
  }
  return true;
}

bool PrintJobTooLarge(uint64_t across, uint64_t down, int32_t copies) {
  // Two 32-bit page counts times a 31-bit copy count can need 95 bits, so 64-bit arithmetic could
  // wrap round to a small, acceptable number. Zero counts are taken as 1.
  const unsigned __int128 sheets = static_cast<unsigned __int128>(std::max<uint64_t>(across, 1)) *
                                   std::max<uint64_t>(down, 1) *
                                   static_cast<uint64_t>(std::max(copies, 1));
  return sheets > kMaxPrintSheets;
}

int PrintChart(ChartDocRef doc, PrintJob& job) {
  if (!doc) return -1;
  // The job counts its pages from the extent, which it keeps (the status
  // strip and the Print dialog show the same count).
  UpdateChartExtent(doc);
  const PrintOptions options = PrintOptionsOf(doc.pageSetup());
  const int32_t across = static_cast<int32_t>(std::max<uint32_t>(doc.pagesAcross(), 1));
  const int32_t down = static_cast<int32_t>(std::max<uint32_t>(doc.pagesDown(), 1));
  // The limit applies to the whole grid times the copies, whatever page range is set, and is
  // tested before PrintSheets reserves memory.
  if (PrintJobTooLarge(doc.pagesAcross(), doc.pagesDown(), options.copies)) {
    ShowMessage(kMsgPrintTooLarge);
    return -1;
  }
  // Copies and collation are done here, page by page, so that every printer
  // (and a PDF file) gets the same sheets in the same order.
  const std::vector<PagePlace> sheets = PrintSheets(across, down, options);
  // A range that selects no page returns before the job begins, so no empty document is produced.
  if (sheets.empty()) return 0;

  ui().setBusyCursor(-1);
  // The flag is 1 while printing without colours; from here on every path passes the reset to 0
  // below.
  doc.printFlag() = doc.pageSetup().printColors() ? 0 : 1;
  int printed = 0;
  bool ok = job.begin(kPrintJobName);
  bool cancelled = false;
  {
    // A wall chart runs to thousands of pages: each page draws only its own
    // objects, and the window tells how far the job is and lets Esc stop it.
    ChartIndexScope index(doc);
    const int32_t total = static_cast<int32_t>(std::min<size_t>(sheets.size(), INT32_MAX));
    ProgressScope progress(kProgressPrinting, total, true);
    auto shown = std::chrono::steady_clock::now();
    for (size_t i = 0; ok && i < sheets.size(); ++i) {
      const auto now = std::chrono::steady_clock::now();
      // Messages are limited to one per 100 ms so that quick pages are not slowed by them; the
      // last sheet of a longer job is always announced.
      if (i > 0 && (i + 1 == sheets.size() || now - shown >= std::chrono::milliseconds(100))) {
        ProgressMessage(kProgressPrinting, static_cast<int32_t>(i + 1), total);
        shown = now;
      }
      ok = PrintPage(doc, job, sheets[i].column, sheets[i].row, 1);
      if (ok) ++printed;
      // The sheet is counted before the cancel check, so the returned number includes the page
      // that had just finished.
      if (ok && ProgressStep(static_cast<int32_t>(i + 1))) cancelled = true;
      if (cancelled) break;
    }
  }
  // The index and progress scopes have ended before the job is closed. The final branch is also
  // reached when begin returned false, so a PrintJob must accept abort without any page having
  // been started.
  if (cancelled)
    job.abort();
  else if (ok)
    ok = job.end();
  else
    job.abort();
  doc.printFlag() = 0;
  ui().setBusyCursor(0);
  // Cancelling is not reported as a failure: no message appears and the caller gets the number of
  // sheets sent so far, although the job was aborted.
  if (cancelled) return printed;
  if (!ok) {
    ShowMessage(kMsgPrintFailed);
    return -1;
  }
  return printed;
}

}  // namespace q
