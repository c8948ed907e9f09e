/*
 * Gives out facts about the open chart in two ways. One builds a short text for a single person
 * and writes it into a folder that is remembered for the whole process once it has been set. The
 * other collects page, size, type and count figures as finished strings, scanning the box list for
 * the range of generations or years. Both ask for the current document first and stop early
 * without one.
 */
#include "document/related_links.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/records.h"
#include "foundation/record_list.h"

namespace q {
namespace {

std::string number(int64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRId64, v);
  return buf;
}

std::string& linkFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetRelatedLinkFolder(const std::string& folder) { linkFolder() = folder; }

// A set folder that SplitPath cannot take falls back to the chart's own folder. The name already
// carries ".txt", so the chart's extension is cleared instead of kept.
FileSpec RelatedLinkFile(const FileSpec& chartFile) {
  FileSpec out;
  if (!linkFolder().empty() && SplitPath(JoinDirName(linkFolder(), kRelatedLinkName), out))
    return out;
  out = chartFile;
  out.name = kRelatedLinkName;
  out.extension.clear();
  return out;
}

std::string RelatedLinkText(uint16_t chartKind, const std::string& rootName, int32_t relatedLink) {
  const char letter = chartKind == kDescendant || chartKind == kEnhancedHourglass ? 'P' : 'F';
  return "RLINK\r" + rootName + "\r" + letter + number(relatedLink) + "\r";
}

int16_t WriteRelatedLink(int32_t relatedLink) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return 1;
  const std::string root = doc.rootName().str();
  if (root.empty() || relatedLink == 0) return 1;
  AtomicFile file(JoinPath(RelatedLinkFile(CurrentChartFile())));
  if (!file.open() || !file.writeText(RelatedLinkText(doc.chartKind(), root, relatedLink)) ||
      !file.commit())
    return 1;
  return 0;
}

std::string InchText(int64_t points) {
  // Negative lengths count as 0. Hundredths are cut, not rounded: 100 points are 1 inch with 28
  // left over, and 28 * 100 / 72 = 38 gives 1.38".
  const int64_t v = std::max<int64_t>(points, 0);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%" PRId64 ".%02" PRId64 "\"", v / 72, (v % 72) * 100 / 72);
  return buf;
}

ChartInfo GetChartInfo() {
  ChartInfo info;
  ChartDocRef doc = CurrentDoc();
  if (!doc) return info;
  info.file = JoinPath(CurrentChartFile());
  const int64_t across = doc.pagesAcross(), down = doc.pagesDown();
  info.totalPages = number(across * down);
  info.pageSize = InchText(doc.pageWidth()) + " x " + InchText(doc.pageHeight());
  if (doc.extentX() != 0 && doc.extentY() != 0) {
    // The scale is a percentage: an extent of 1440 points at 50 becomes 720 points, shown as 10.00
    // inches. The product is made in 64 bits because it can pass the 32-bit range.
    const int64_t scale = doc.printScale();
    info.chartSize = InchText(int64_t{doc.extentX()} * scale / 100) + " x " +
                     InchText(int64_t{doc.extentY()} * scale / 100);
  } else {
    info.chartSize = "0 x 0";
  }
  info.horizontalPages = number(across);
  info.verticalPages = number(down);
  info.fileSize = number(ChartFileSize()) + " bytes";
  info.chartType = ChartKindName(doc.chartKind());

  const bool timeline = IsTimelineKind(doc.chartKind());
  // Generations count from 0, so a highest of 4 is shown as 5, and the start at -1 makes a tree
  // chart without boxes show 0.
  int32_t highest = -1, first = 32767, last = 0;
  if (doc.boxes()) {
    ListBinding boxes(doc.boxes());
    const int16_t fixed = timeline ? kBarFixedSize : kBoxFixedSize;
    for (int32_t i = 0; i < boxes.count(); ++i) {
      uint8_t* r = boxes[i];
      if (!r || rdI16(r, 0) < fixed) continue;
      if (timeline) {
        TimelineBarRecord bar(r);
        // A person without years (0 and 0) has no say in the span.
        if (bar.startYear() == 0 && bar.stopYear() == 0) continue;
        first = std::min<int32_t>(first, bar.startYear());
        last = std::max<int32_t>(last, bar.stopYear());
      } else {
        highest = std::max<int32_t>(highest, BoxRecord(r).generation());
      }
    }
  }
  info.generations = timeline ? number(first) + " - " + number(last) : number(highest + 1);
  info.boxes = number(ListOccupied(doc.boxes()));
  info.captions = number(ListOccupied(doc.captions()));
  info.pictures = number(ListOccupied(doc.pictures()));
  return info;
}

}  // namespace q
