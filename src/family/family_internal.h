// Helpers the family-file readers share; not for the chart builders.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "family/family_model.h"

namespace q::family::detail {

// The calendars a Gramps date may be kept in. The Julian and Swedish
// calendars name their months as the Gregorian one does.
enum class Calendar { Gregorian, Hebrew, FrenchRepublican, Islamic, Persian };
// A Gramps `cformat` value; Gregorian for any other.
Calendar CalendarOf(std::string_view cformat);

// One plain date as the charts write it: "21 Jun 1855", "Jun 1855", "1855",
// "44 BC", a month of another calendar by its own name ("1 Tsh 5700").
// `day` and `month` are 0 when unknown; `dual` is the text after a dual
// year's slash ("01"), empty when none.
std::string PlainDateText(int day, int month, int year, bool bc, std::string_view dual = {},
                          Calendar calendar = Calendar::Gregorian);
// The months in a calendar's year (12, or 13 for the Hebrew and French ones).
int MonthsIn(Calendar calendar);

// True when a media file (by its MIME type or format word, else its name's
// extension) is a picture the charts can show.
bool IsImageFile(std::string_view path, std::string_view form);

// The text trimmed, with every run of white space made one space.
std::string CollapseSpaces(std::string_view s);

// What a link names once the whole file is read: a record of a kind (the
// readers' own letters: 'I' person, 'F' family, ...) and its index there.
struct LinkTarget {
  char kind = 0;  // 0: no record of that name
  int32_t index = -1;
};

// Readers leave link numbers (into `targets`) in the model's lists while
// reading; this turns them into indices. A link to no record or to one of
// another kind is dropped and counted; a family or child named twice in one
// list counts once.
void ResolveModelLinks(FamilyModel& m, const std::vector<LinkTarget>& targets);
// One link: the index of the record of `kind` it names, else -1 (counted).
int32_t ResolveLink(FamilyModel& m, const std::vector<LinkTarget>& targets, int32_t link,
                    char kind);

// The GEDCOM reader on bytes already in memory.
ReadResult ReadGedcom(std::string_view bytes, FamilyModel& out, const ReadProgress& progress);

// A source of bytes for the streaming Gramps reader: fills buf with up to n
// bytes; returns the count, 0 at the end, -1 on a read error.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int64_t Read(char* buf, size_t n) = 0;
  virtual uint64_t Done() const = 0;   // bytes read so far
  virtual uint64_t Total() const = 0;  // bytes in all (0: unknown)
};
ReadResult ReadGramps(ByteSource& src, FamilyModel& out, const ReadProgress& progress);

}  // namespace q::family::detail
