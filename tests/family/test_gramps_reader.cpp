/*
 * Checks that Gramps databases, which are XML and may be gzip-compressed, fill the same
 * FamilyModel as GEDCOM files. One set of expectations is applied to the compressed fixture, the
 * plain one and the compressed bytes in memory, so the three ways in must agree. The damage test
 * cuts or alters those same fixtures, while the calendar and progress tests build their own XML.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "family/family_model.h"
#include "foundation/files.h"
#include "support/test_ports.h"

namespace q::family {
namespace {

std::string Fixture(const std::string& name) {
  return test::SourceDir() + "/tests/family/data/" + name;
}

std::string Name(const Person& p) { return p.given + "|" + p.surname + "|" + p.suffix; }

std::string DateText(const FamilyEvent& e) { return e.date ? e.date->text : "-"; }

// A failed ASSERT leaves only this helper; the calling test carries on with its next source.
void ExpectSample(const FamilyModel& m, const std::string& which) {
  // Adds the source to each failure message, since several inputs share the lines below.
  SCOPED_TRACE(which);
  ASSERT_EQ(m.people.size(), 4u);
  ASSERT_EQ(m.families.size(), 1u);
  const Person& v = m.people[0];
  EXPECT_EQ(v.id, "I0001");
  EXPECT_EQ(Name(v), "Vincent Willem|van Gogh|Jr");
  EXPECT_EQ(v.sex, Sex::Male);
  EXPECT_EQ(DateText(v.birth), "30 Mar 1853");  // not the event it only witnessed
  EXPECT_TRUE(v.birth.date->exact);
  EXPECT_EQ(DateText(v.death), "abt Jul 1890");
  EXPECT_EQ(v.image, "portraits/vincent.jpg");

  const Person& o = m.people[1];
  EXPECT_EQ(Name(o), "\u041E\u043B\u044C\u0433\u0430|\u0418\u0432\u0430\u043D\u043E\u0432\u0430|");
  EXPECT_EQ(DateText(o.baptism), "bet 1794 and Feb 1796");
  EXPECT_EQ(o.baptism.date->year, 1794);
  EXPECT_EQ(DateText(o.burial), "est 1901");
  EXPECT_TRUE(o.death.present);  // recorded without a date
  EXPECT_FALSE(o.death.date);

  EXPECT_EQ(m.people[2].sex, Sex::Unknown);
  EXPECT_EQ(DateText(m.people[2].birth), "from 1801 to 1805");
  EXPECT_EQ(m.people[2].childOf, (std::vector<int32_t>{0}));
  EXPECT_EQ(Name(m.people[3]), "|Nameless|");
  EXPECT_EQ(DateText(m.people[3].birth), "in the great winter");
  EXPECT_FALSE(m.people[3].birth.date->year);
  EXPECT_EQ(DateText(m.people[3].death), "bef 15 Mar 44 BC");
  EXPECT_EQ(m.people[3].death.date->year, -44);

  const Family& f = m.families[0];
  EXPECT_EQ(f.id, "F0001");
  EXPECT_EQ(f.father, 0);
  EXPECT_EQ(f.mother, 1);
  EXPECT_EQ(f.children, (std::vector<int32_t>{2}));
  EXPECT_EQ(DateText(f.marriage), "calc 2 Jun 1880");
  // An index into people, so this is the second person and not an id.
  EXPECT_EQ(m.homePerson, 1);
  EXPECT_EQ(m.mediaBase, "/home/anna/pictures");
  EXPECT_EQ(m.droppedLinks, 2);  // _hGone and _fMissing
  EXPECT_EQ(m.FindPerson("I0003"), 2);
}

TEST(GrampsReader, ReadsCompressedAndPlainDatabases) {
  for (const char* name : {"sample.gramps", "sample.gramps.xml"}) {
    FamilyModel m;
    ReadResult r = ReadFamilyFile(Fixture(name), m);
    ASSERT_EQ(r.status, ReadStatus::Ok) << DescribeReadError(name, r);
    ExpectSample(m, name);
  }
  // The bytes are still compressed here, so ReadFamilyBytes has to unpack them itself.
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(Fixture("sample.gramps"), bytes));
  FamilyModel m;
  ASSERT_EQ(ReadFamilyBytes(bytes, "mem.gramps", m).status, ReadStatus::Ok);
  ExpectSample(m, "from memory");
}

TEST(GrampsReader, RefusesDamagedDatabases) {
  std::string plain, packed;
  ASSERT_TRUE(ReadWholeFile(Fixture("sample.gramps.xml"), plain));
  ASSERT_TRUE(ReadWholeFile(Fixture("sample.gramps"), packed));
  struct Case {
    // A string with its own length, because compressed data can hold NUL bytes.
    std::string bytes;
    ReadStatus status;
    int64_t line;
  };
  std::string badTag = plain;
  badTag.replace(badTag.find("<gender>F</gender>"), 18, "<gender>F</gendre>");
  std::string flipped = packed;
  // Flips four bits of one byte in the middle, which leaves the gzip header and the length intact
  // and damages only the packed content.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
  // Half a file is truncated, packed or plain. The root element decides the kind, so a database
  // inside html is refused. A gzip start with nonsense behind it is no family file, while damage
  // deep inside a real stream is a syntax error.
  const Case cases[] = {
      {plain.substr(0, plain.size() / 2), ReadStatus::Truncated, 0},
      {packed.substr(0, packed.size() / 2), ReadStatus::Truncated, 0},
      {badTag, ReadStatus::Syntax, 27},
      {flipped, ReadStatus::Syntax, 0},
      {"<?xml version=\"1.0\"?>\n<database><people></database>", ReadStatus::Syntax, 2},
      {"<?xml version=\"1.0\"?>\n<html><database/></html>", ReadStatus::NotFamilyFile, 0},
      {"\x1F\x8B\x08garbage", ReadStatus::NotFamilyFile, 0},
  };
  for (const Case& c : cases) {
    FamilyModel m;
    ReadResult r = ReadFamilyBytes(c.bytes, "bad.gramps", m);
    EXPECT_EQ(r.status, c.status) << c.bytes.substr(0, 60);
    // Here 0 means that the line is not compared, unlike in the GEDCOM table, where 0 is itself
    // expected.
    if (c.line) {
      EXPECT_EQ(r.line, c.line);
    }
    EXPECT_TRUE(m.people.empty());
  }
}

// A date kept in another calendar is shown in it, with that calendar's own
// months, as a GEDCOM date with a calendar escape is.
TEST(GrampsReader, DatesOfOtherCalendarsKeepTheirMonths) {
  struct Case {
    const char* element;
    const char* text;
    int year;
  };
  // The month number is looked up in the list of the date's own calendar: 2 is Brum in French
  // Republican and 12 is Esfand in Persian. So 13 is good in Hebrew, where it gives Ell, but not
  // in Gregorian.
  const Case cases[] = {
      {"<dateval val=\"0241-03-12\" cformat=\"Islamic\"/>", "12 Rabi I 241", 241},
      {"<dateval val=\"0164-12\" cformat=\"Islamic\"/>", "Dhu al-Hijjah 164", 164},
      {"<dateval val=\"5700-01-01\" cformat=\"Hebrew\"/>", "1 Tsh 5700", 5700},
      {"<dateval val=\"5701-13\" cformat=\"Hebrew\" type=\"about\"/>", "abt Ell 5701", 5701},
      {"<dateval val=\"0012-02-03\" cformat=\"French Republican\"/>", "3 Brum 12", 12},
      {"<daterange start=\"1390-01\" stop=\"1391-12\" cformat=\"Persian\"/>",
       "bet Farvardin 1390 and Esfand 1391", 1390},
      {"<dateval val=\"1827-04-24\" cformat=\"Julian\" dualdated=\"1\"/>", "24 Apr 1827", 1827},
      // A Gregorian month number beyond 12 is no date: shown as written.
      {"<dateval val=\"1900-13-01\"/>", "1900-13-01", 0},
  };
  // Events come first, then one person for each, linked by the same number, so person i shows the
  // date of case i.
  std::string xml = "<?xml version=\"1.0\"?>\n<database><events>";
  for (size_t i = 0; i < std::size(cases); ++i)
    xml += "<event handle=\"_e" + std::to_string(i) + "\"><type>Birth</type>" + cases[i].element +
           "</event>";
  xml += "</events><people>";
  // The Primary role makes the event the person's own; one merely witnessed would not count as a
  // birth.
  for (size_t i = 0; i < std::size(cases); ++i)
    xml += "<person handle=\"_p" + std::to_string(i) + "\" id=\"I" + std::to_string(i) +
           "\"><eventref hlink=\"_e" + std::to_string(i) + "\" role=\"Primary\"/></person>";
  xml += "</people></database>\n";
  FamilyModel m;
  ASSERT_EQ(ReadFamilyBytes(xml, "calendars.gramps", m).status, ReadStatus::Ok);
  ASSERT_EQ(m.people.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].element);
    EXPECT_EQ(DateText(m.people[i].birth), cases[i].text);
    // The case with year 0 skips this check, as its text is not read as a date.
    if (cases[i].year) {
      EXPECT_EQ(m.people[i].birth.date->year, cases[i].year);
    }
  }
}

TEST(GrampsReader, ReportsProgressAndCancels) {
  std::string xml = "<?xml version=\"1.0\"?>\n<database><people>";
  // Enough records for at least one progress call; how often calls come is left open.
  for (int i = 0; i < 20000; ++i)
    xml += "<person handle=\"_h" + std::to_string(i) + "\" id=\"I" + std::to_string(i) +
           "\"><name><first>A</first><surname>B</surname></name></person>\n";
  xml += "</people></database>\n";
  FamilyModel m;
  int calls = 0;
  ReadResult r = ReadFamilyBytes(xml, "big.gramps", m, [&](uint64_t done, uint64_t total) {
    EXPECT_LE(done, total);
    ++calls;
    return true;
  });
  EXPECT_EQ(r.status, ReadStatus::Ok);
  EXPECT_EQ(m.people.size(), 20000u);
  EXPECT_GT(calls, 0);
  // Stopping on request has its own status, apart from those for damaged input.
  r = ReadFamilyBytes(xml, "big.gramps", m, [](uint64_t, uint64_t) { return false; });
  EXPECT_EQ(r.status, ReadStatus::Cancelled);
}

}  // namespace
}  // namespace q::family
