// The rows of one chart of a family file, for a root person and a chart
// kind, written as the bytes of a hand-off file: the chart then goes through
// the same import as a hand-off file the family-tree program writes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "family/family_model.h"

namespace q::family {

enum class ChartKind : uint8_t {
  Descendant,
  Pedigree,
  PedigreeSiblings,
  SinglePagePedigree,
  Hourglass,
  Timeline,
  TimelineDescendants,
};
constexpr int kChartKindCount = 7;

// The command line's names ("descendant", "pedigree", ...).
std::optional<ChartKind> ChartKindFromName(std::string_view name);
const char* ChartKindName(ChartKind kind);
// The hand-off file's TYPE ("DESC", "PEDI", ...).
const char* ChartKindCode(ChartKind kind);
bool IsTimeline(ChartKind kind);

constexpr int32_t kAllGenerations = -1;

struct ChartOptions {
  ChartKind kind = ChartKind::Descendant;
  int32_t root = -1;                      // person index
  int32_t generations = kAllGenerations;  // 1.. (the root's is 1), or all
  int32_t up = kAllGenerations;           // hourglass: ancestor generations, 0.. or all
  int32_t down = kAllGenerations;         // hourglass: descendant generations, 0.. or all
  int32_t currentYear = 0;                // timelines; 0: this year by the system clock
  int32_t defaultAge = 90;                // timelines
  bool pictures = false;                  // tree charts: each person's first image
};

struct BuildReport {
  int32_t rows = 0;
  int32_t droppedLinks = 0;        // links of the file naming no record
  int32_t replacedCharacters = 0;  // characters Windows-1252 could not keep as they were
  int32_t shownGenerations = 0;    // less than allGenerations when a layout limit cut the chart
  int32_t allGenerations = 0;
  // One line per thing the user should know, empty when all went well.
  std::vector<std::string> Warnings() const;
};

// The hand-off file for the chart (Windows-1252 text, CR LF line ends).
// Empty, with `error` set, when there is nothing to chart (no such person,
// or no one with a year for a timeline).
std::string BuildHandoffBytes(const FamilyModel& model, const ChartOptions& options,
                              BuildReport& report, std::string& error);

// A person's name as the charts show it, in UTF-8 ("(no name)" when empty).
std::string DisplayName(const Person& p);
// The birth year (else baptism) and death year (else burial), for lists.
std::optional<int> BirthYear(const Person& p);
std::optional<int> DeathYear(const Person& p);
// The person's first image file as a path to open (empty: none).
std::string ImagePathOf(const FamilyModel& model, const Person& p);

// The person a chart starts from when none is named: the home person, else
// the first one; -1 for a file without people.
int32_t DefaultRoot(const FamilyModel& model);

}  // namespace q::family
