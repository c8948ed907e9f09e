// Two small readers of the document for the user: the related-links file,
// which tells the family-tree program which person was pointed at in a
// chart, and the figures the Get Info window shows.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/files.h"

namespace q {

constexpr const char* kRelatedLinkName = "p~rlink.txt";

// The folder the family-tree program reads the related-links file from:
// the program folder. Until one is set, the chart's own folder serves.
void SetRelatedLinkFolder(const std::string& folder);

// Where the current chart's related-links file goes: "p~rlink.txt", the
// name the family-tree program reads, in that folder.
FileSpec RelatedLinkFile(const FileSpec& chartFile);

// The file's three lines, each ended by a carriage return alone: "RLINK",
// the chart's root name, then "P" (descendant and hourglass charts) or "F"
// followed by the person's related-link number.
std::string RelatedLinkText(uint16_t chartKind, const std::string& rootName, int32_t relatedLink);

// Writes the related-links file of the current document for a person. 0
// written; 1 nothing written: the chart has no root name, the person has no
// related link, or the file could not be written (an existing one is then
// left as it was).
int16_t WriteRelatedLink(int32_t relatedLink);

// The texts of the Get Info window for the current document.
struct ChartInfo {
  std::string file;  // the chart's file, the whole path
  std::string totalPages;
  std::string pageSize;
  std::string chartSize;
  std::string horizontalPages;
  std::string verticalPages;
  std::string fileSize;
  std::string chartType;
  std::string generations;  // tree charts: levels; timelines: "first - last" year
  std::string boxes;
  std::string captions;
  std::string pictures;
};
ChartInfo GetChartInfo();

// A length in points as inches with two decimals and an inch sign: 612 -> 8.50".
std::string InchText(int64_t points);

}  // namespace q
