// The people and families of a GEDCOM or Gramps XML file, as the chart
// builders need them. Family files are read-only inputs: nothing here writes
// one. Texts are UTF-8 as read; the builders turn them into Windows-1252.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace q::family {

// A date as the charts show and use it.
struct FamilyDate {
  std::string text;         // display text ("21 Jun 1855", "abt 1800", "bet 1794 and 1796", ...)
  std::optional<int> year;  // year of the date or of its first part; negative before Christ
  bool exact = false;       // a plain date: no qualifier, range, period, phrase or estimate
};

// An event of a person or family. `present` is true when the record names the
// event at all (a death recorded without a date still means "not living").
struct FamilyEvent {
  bool present = false;
  std::optional<FamilyDate> date;  // only when the event carries a date
};

enum class Sex : char { Male = 'M', Female = 'F', Unknown = 'U' };

struct Person {
  std::string id;       // GEDCOM cross-reference without '@' ("I27"), or the Gramps ID
  std::string given;    // given names, trimmed, runs of spaces made one
  std::string surname;  // primary surname
  std::string suffix;
  Sex sex = Sex::Unknown;
  FamilyEvent birth;
  FamilyEvent baptism;  // baptism or christening, whichever comes first in the record
  FamilyEvent death;
  FamilyEvent burial;              // burial or cremation, whichever comes first in the record
  std::vector<int32_t> childOf;    // families as a child (FAMC / childof), in record order
  std::vector<int32_t> partnerIn;  // families as a partner (FAMS / parentin), in record order
  std::string image;               // first image file as the file names it (empty: none)
};

struct Family {
  std::string id;
  int32_t father = -1;            // person index, or -1 (GEDCOM 7: the first partner, of any sex)
  int32_t mother = -1;            // person index, or -1
  std::vector<int32_t> children;  // person indices, in the family's own order
  FamilyEvent marriage;
};

struct FamilyModel {
  std::vector<Person> people;    // in file order
  std::vector<Family> families;  // in file order
  int32_t homePerson = -1;       // Gramps home person, or -1
  std::string fileName;          // the family file's path as opened
  std::string mediaBase;         // Gramps media base path (empty: the file's folder)
  int32_t droppedLinks = 0;      // links naming no record (or @VOID@), dropped while reading

  // Person index by ID ("I27", "@I27@" or a Gramps ID); -1 when unknown.
  int32_t FindPerson(std::string_view id) const;

  // A person's families as a partner: its own list, then any other family
  // naming it as father or mother, in file order.
  std::vector<int32_t> PartnerFamilies(int32_t person) const;
  // The family whose father and mother are the person's parents: its first
  // childOf family, else the first family listing it as a child; -1 if none.
  int32_t ParentFamily(int32_t person) const;
  // The family's other partner, or -1.
  int32_t Partner(int32_t family, int32_t person) const;

  // Rebuilds the lookup indexes; readers call it once after filling the lists.
  void Index();

 private:
  std::unordered_map<std::string, int32_t> byId_;
  std::vector<std::vector<int32_t>> extraPartnerFamilies_;  // per person, not in partnerIn
  std::vector<int32_t> firstChildFamily_;                   // per person, or -1
};

// --- reading ----------------------------------------------------------------

enum class ReadStatus {
  Ok,
  NotFamilyFile,  // neither GEDCOM nor Gramps XML
  Syntax,         // a line or element that cannot be read (`line` says where)
  Truncated,      // ends in the middle (no TRLR, unclosed XML, short gzip stream)
  IoError,        // cannot be opened or read (`detail` has the system's reason)
  Cancelled,
};

struct ReadResult {
  ReadStatus status = ReadStatus::Ok;
  int64_t line = 0;    // 1-based line of a syntax error, else 0
  std::string detail;  // plain words for the message
};

// Called now and then while reading: bytes done, bytes in all; false cancels.
using ReadProgress = std::function<bool(uint64_t done, uint64_t total)>;

// Reads a .ged or .gramps file (chosen by content, not by extension).
ReadResult ReadFamilyFile(const std::string& path, FamilyModel& out,
                          const ReadProgress& progress = {});
// The same on a file's bytes already in memory; `nameForMessages` becomes
// the model's fileName.
ReadResult ReadFamilyBytes(std::string_view bytes, const std::string& nameForMessages,
                           FamilyModel& out, const ReadProgress& progress = {});
// True when the bytes at the start of a file look like GEDCOM or Gramps XML
// (gzip-compressed or plain).
bool LooksLikeFamilyFile(std::string_view head);

// The message for a failed read, naming the file and, for a syntax error, the line.
std::string DescribeReadError(const std::string& path, const ReadResult& r);

// --- dates ----------------------------------------------------------------

// A GEDCOM date value (5.5.1 or 7) in the chart's text and year.
FamilyDate ParseGedcomDate(std::string_view value);

// --- text -----------------------------------------------------------------

// UTF-8 to Windows-1252: characters the code page lacks are transliterated to
// Latin, else '?'; tab, line ends and NUL become a space. `replaced` counts
// the characters that were not kept as they were.
std::string ToWindows1252(std::string_view utf8, int32_t* replaced = nullptr);
// A key for case- and accent-blind search ("Müller", "MULLER" and "Мюллер"
// fold alike as far as transliteration allows).
std::string FoldForSearch(std::string_view utf8);

}  // namespace q::family
