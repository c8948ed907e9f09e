/*
 * Drives the GEDCOM reader with fixture files and with texts built in memory, and checks the
 * FamilyModel it fills. Links in the model are indexes into people and families, so an expected
 * children list of {2, 3} holds positions, not ids. Each read also gives a status; refused and
 * cancelled reads must leave no people behind. The last test covers the separate quick look at the
 * first bytes of a file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "family/family_model.h"
#include "support/test_ports.h"

namespace q::family {
namespace {

std::string Fixture(const std::string& name) {
  return test::SourceDir() + "/tests/family/data/" + name;
}

// A failed read is recorded, yet the model is still returned, because ASSERT cannot be used in a
// function that returns a value. Callers therefore assert a count before they index into the
// result.
FamilyModel Read(const std::string& name) {
  FamilyModel m;
  ReadResult r = ReadFamilyFile(Fixture(name), m);
  EXPECT_EQ(r.status, ReadStatus::Ok) << name << ": " << DescribeReadError(name, r);
  return m;
}

// The bars keep the parts apart: "|Baker|" means that both the given name and the suffix are
// empty.
std::string Name(const Person& p) { return p.given + "|" + p.surname + "|" + p.suffix; }

// A dash says only that there is no date; whether the event was recorded at all is told by its
// present flag.
std::string DateText(const FamilyEvent& e) { return e.date ? e.date->text : "-"; }

TEST(GedcomReader, ReadsPeopleFamiliesEventsAndPictures) {
  FamilyModel m = Read("classic.ged");
  ASSERT_EQ(m.people.size(), 5u);
  ASSERT_EQ(m.families.size(), 1u);
  const Person& w = m.people[0];
  EXPECT_EQ(w.id, "I1");
  EXPECT_EQ(Name(w), "William Henry|Baker|Sr.");  // the first NAME only
  EXPECT_EQ(w.sex, Sex::Male);
  EXPECT_EQ(DateText(w.birth), "21 Jun 1855");  // the first birth wins
  EXPECT_TRUE(w.birth.date->exact);
  EXPECT_EQ(DateText(w.baptism), "1 Jul 1855");
  EXPECT_TRUE(w.death.present);  // "DEAT Y": recorded, no date
  EXPECT_FALSE(w.death.date);
  EXPECT_FALSE(w.burial.present);
  EXPECT_EQ(w.image, "photos/william.png");  // the linked record's first picture

  const Person& mary = m.people[1];
  EXPECT_EQ(mary.sex, Sex::Female);
  EXPECT_FALSE(mary.birth.present);
  EXPECT_EQ(DateText(mary.baptism), "abt 1860");
  EXPECT_EQ(DateText(mary.burial), "bef 1920");
  EXPECT_EQ(mary.image, "photos/mary.JPG");  // the PDF is no picture

  const Person& john = m.people[2];
  EXPECT_EQ(Name(john), "Johnny|Baker|");  // CONC joins without a space
  EXPECT_EQ(DateText(john.birth), "3 Mar 1880");
  EXPECT_EQ(john.childOf, (std::vector<int32_t>{0}));  // @F9@ names no record

  EXPECT_EQ(Name(m.people[3]), "|Baker|");
  EXPECT_EQ(m.people[3].sex, Sex::Unknown);
  EXPECT_EQ(DateText(m.people[3].burial), "from 1950 to 1951");
  EXPECT_EQ(Name(m.people[4]), "Anne|Doe|III");  // an empty NAME takes its parts

  const Family& f = m.families[0];
  EXPECT_EQ(f.id, "F1");
  EXPECT_EQ(f.father, 0);
  EXPECT_EQ(f.mother, 1);
  EXPECT_EQ(f.children, (std::vector<int32_t>{2, 3}));  // named twice once, @I99@ dropped
  EXPECT_EQ(DateText(f.marriage), "2 Feb 1879");
  // The two are @F9@ and @I99@. The child and the FAMS that are named twice are merged without
  // being counted.
  EXPECT_EQ(m.droppedLinks, 2);
  EXPECT_EQ(m.FindPerson("@I3@"), 2);
  EXPECT_EQ(m.people[0].partnerIn, (std::vector<int32_t>{0}));  // FAMS named twice
  EXPECT_EQ(m.ParentFamily(3), 0);
}

TEST(GedcomReader, DecodesEachCharacterSet) {
  FamilyModel ansel = Read("ansel.ged");
  ASSERT_EQ(ansel.people.size(), 3u);
  EXPECT_EQ(Name(ansel.people[0]), "Jos\u00E9|M\u00FCller|");
  // The mark before "c" came on the line before its CONC.
  EXPECT_EQ(Name(ansel.people[1]), "\u00D8ystein|\u0141ukasiewi\u0107|");
  // The suffix is a combining mark with no letter to join, and it is kept as it is. In the
  // surname, two marks on one letter compose into a single character.
  EXPECT_EQ(Name(ansel.people[2]), "Fran\u00E7ois|Ng\u1EC7|\u0308");

  FamilyModel ansi = Read("ansi.ged");  // CR line ends
  ASSERT_EQ(ansi.people.size(), 2u);
  EXPECT_EQ(Name(ansi.people[0]), "Ren\u00E9|\u0160imek|");
  EXPECT_EQ(DateText(ansi.people[0].birth), "5 May 1901");
  EXPECT_EQ(Name(ansi.people[1]), "Gr\u00FC\u00DF|Gott|");

  // Both byte orders must give the same model, so one set of expectations serves the two files.
  for (const char* f : {"utf16le.ged", "utf16be.ged"}) {
    FamilyModel u = Read(f);
    ASSERT_EQ(u.people.size(), 2u) << f;
    EXPECT_EQ(Name(u.people[0]),
              "\u0396\u03C9\u03AE|\u03A0\u03B1\u03C0\u03B1\u03B4\u03BF\u03C0"
              "\u03BF\u03CD\u03BB\u03BF\u03C5|")
        << f;
    EXPECT_EQ(DateText(u.people[0].birth), "12 Oct 1910") << f;
    EXPECT_EQ(Name(u.people[1]), "Zo\u00EB|Bront\u00EB|") << f;
  }
}

TEST(GedcomReader, DecodesOlderCodePagesThroughIcu) {
  struct Case {
    const char* charset;
    const char* byte;
    const char* name;
  };
  const Case cases[] = {{"IBMPC", "\x81", "M\u00FCller"},
                        {"MACINTOSH", "\x8A", "M\u00E4ller"},
                        {"UTF-8", "\xFC", "M\u00FCller"}};  // a stray Windows-1252 byte
  for (const Case& c : cases) {
    FamilyModel m;
    // Only the header and one byte differ between the cases: 0x81 is u with umlaut under IBMPC,
    // and 0x8A is a with umlaut under MACINTOSH. A byte that is not valid UTF-8 under a UTF-8
    // header is still decoded, and does not fail the read.
    std::string text = std::string("0 HEAD\n1 CHAR ") + c.charset + "\n0 @I1@ INDI\n1 NAME /M" +
                       c.byte + "ller/\n0 TRLR\n";
    ASSERT_EQ(ReadFamilyBytes(text, "t.ged", m).status, ReadStatus::Ok);
    EXPECT_EQ(m.people.at(0).surname, c.name) << c.charset;
  }
}

// Exports often hold UTF-8 under a header naming a single-byte set; read as
// the header says, every accented name would come out garbled. A file with a
// byte that is no UTF-8 keeps the header's set.
TEST(GedcomReader, ReadsUtf8UnderAWrongCharacterSet) {
  struct Case {
    const char* charset;
    const char* surname;  // bytes as written
    const char* name;     // as read
  };
  // The first four surnames are valid UTF-8 and win over the header. In the last, E8 before "u" is
  // not valid UTF-8, so ANSEL stands, where E8 is the umlaut written ahead of its letter.
  const Case cases[] = {
      {"ANSI", "M\xC3\xBCller", "M\u00FCller"},
      {"ASCII", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2",
       "\u0418\u0432\u0430\u043D\u043E\u0432"},
      {"ANSEL", "Jim\xC3\xA9nez", "Jim\u00E9nez"},
      {"IBMPC", "\xC3\x98stergaard", "\u00D8stergaard"},
      // Windows-1252 "\xC3\xBC" and a lone "\xE9" elsewhere: not UTF-8.
      {"ANSI", "M\xC3\xBCller\n0 @I2@ INDI\n1 NAME /Andr\xE9", "M\u00C3\u00BCller"},
      {"ANSEL", "M\xE8uller", "M\u00FCller"},
  };
  for (const Case& c : cases) {
    FamilyModel m;
    // The surname is pasted between two slashes, so a case can bring further records with it. The
    // one with "Andr" leaves the first NAME without its closing slash, opens person I2 and gives
    // the last slash to that second name. Its bad byte thus lies outside the name being compared,
    // which shows that the choice is made for the whole file.
    std::string text = std::string("0 HEAD\n1 CHAR ") + c.charset + "\n0 @I1@ INDI\n1 NAME /" +
                       c.surname + "/\n0 TRLR\n";
    ASSERT_EQ(ReadFamilyBytes(text, "t.ged", m).status, ReadStatus::Ok);
    EXPECT_EQ(m.people.at(0).surname, c.name) << c.charset << " " << c.surname;
  }
}

TEST(GedcomReader, ReadsVersion7) {
  FamilyModel m = Read("v7.ged");
  ASSERT_EQ(m.people.size(), 3u);
  EXPECT_EQ(Name(m.people[0]),
            "\u041E\u043B\u044C\u0433\u0430|\u0418\u0432\u0430\u043D\u043E\u0432\u0430|");
  EXPECT_EQ(DateText(m.people[0].birth), "12 Mar 1890");
  EXPECT_EQ(DateText(m.people[1].birth), "44 BC");
  EXPECT_EQ(m.people[1].birth.date->year, -44);
  EXPECT_EQ(DateText(m.people[1].death), "bet 1794 and 1796");
  EXPECT_TRUE(m.people[1].childOf.empty());
  EXPECT_EQ(m.people[1].image, "/home/ruth/My Photos/ruth.jpeg");
  // The value begins with an at sign and is still read as text, not as a link.
  EXPECT_EQ(Name(m.people[2]), "@home|Kid|");
  // Two women as the family's partners.
  const Family& f = m.families.at(0);
  // The father and mother fields are just the two partner places, so code that uses them must not
  // infer a person's sex from the field.
  EXPECT_EQ(f.father, 0);
  EXPECT_EQ(f.mother, 1);
  EXPECT_EQ(f.children, (std::vector<int32_t>{2}));
  EXPECT_EQ(m.droppedLinks, 2);  // both @VOID@
}

TEST(GedcomReader, KeepsLoopsAndCollapsedPedigreesAsTheyAre) {
  FamilyModel loop = Read("loops.ged");
  ASSERT_EQ(loop.families.size(), 2u);
  // Each of the two is an ancestor of the other, so a walk upwards through ParentFamily would not
  // end by itself; code that climbs needs its own stop.
  EXPECT_EQ(loop.ParentFamily(0), 1);  // Adam is Bert's son and Bert's father
  EXPECT_EQ(loop.ParentFamily(1), 0);
  FamilyModel c = Read("collapse.ged");
  ASSERT_EQ(c.people.size(), 9u);
  // Rosa's parents are cousins: both lines meet in Gustav and Hilde.
  const Family& parents = c.families[c.ParentFamily(c.FindPerson("R"))];
  EXPECT_EQ(parents.father, c.FindPerson("C1"));
  EXPECT_EQ(parents.mother, c.FindPerson("C2"));
  // Climbs one more generation on each side, to the father's father and the mother's mother. Both
  // then name family 0 as their parents, so the shared ancestors are one record and not a copy for
  // each line.
  int32_t paul = c.families[c.ParentFamily(parents.father)].father;
  int32_t petra = c.families[c.ParentFamily(parents.mother)].mother;
  EXPECT_EQ(c.people[paul].given, "Paul");
  EXPECT_EQ(c.people[petra].given, "Petra");
  EXPECT_EQ(c.ParentFamily(paul), 0);
  EXPECT_EQ(c.ParentFamily(petra), 0);
}

ReadResult ReadText(const std::string& text, FamilyModel& m) {
  return ReadFamilyBytes(text, "t.ged", m);
}

TEST(GedcomReader, RefusesDamagedFiles) {
  struct Case {
    const char* text;
    ReadStatus status;
    // Counted from 1 for a syntax error; 0 where no single line is to blame.
    int64_t line;
  };
  // The syntax cases are a line without a level, a jump from level 0 to 2, an id without its
  // closing at sign and a record without a tag. The last two cases lack the trailer, which means
  // truncated whether or not the final line has its line end.
  const Case cases[] = {
      {"", ReadStatus::NotFamilyFile, 0},
      {"hello world\n", ReadStatus::NotFamilyFile, 0},
      {"0 HEAD\n1 CHAR UTF-8\nNAME x\n0 TRLR\n", ReadStatus::Syntax, 3},
      {"0 HEAD\n0 @I1@ INDI\n2 DATE 1900\n0 TRLR\n", ReadStatus::Syntax, 3},
      {"0 HEAD\n0 @I1 INDI\n0 TRLR\n", ReadStatus::Syntax, 2},
      {"0 HEAD\n0 @I1@\n0 TRLR\n", ReadStatus::Syntax, 2},
      {"0 HEAD\n0 @I1@ INDI\n1 NAME Cut /Short", ReadStatus::Truncated, 0},
      {"0 HEAD\n0 @I1@ INDI\n1 NAME Ann\n", ReadStatus::Truncated, 0},
  };
  for (const Case& c : cases) {
    FamilyModel m;
    ReadResult r = ReadText(c.text, m);
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_EQ(r.line, c.line) << c.text;
    // People read before the fault must not remain as a partial result.
    EXPECT_TRUE(m.people.empty()) << c.text;
  }
  FamilyModel m;
  // Leading blanks are allowed, so the fault is the "x" found where the level number belongs. The
  // message uses the path given to DescribeReadError, not the name given to the reader.
  ReadResult r = ReadText("0 HEAD\n1 CHAR UTF-8\n x\n0 TRLR\n", m);
  EXPECT_EQ(DescribeReadError("/tmp/t.ged", r),
            "\"/tmp/t.ged\" cannot be read: line 3: a line must start with its level number.");
  r = ReadFamilyFile(Fixture("no-such-file.ged"), m);
  EXPECT_EQ(r.status, ReadStatus::IoError);
  EXPECT_NE(DescribeReadError("x.ged", r).find("No such file"), std::string::npos);
}

TEST(GedcomReader, ToleratesLayoutAndStopsAtTheTrailer) {
  FamilyModel m;
  // One text mixes a byte order mark, indented levels, an empty line, wide gaps and two kinds of
  // line end. The words after the trailer have no level number, so reading them would be a syntax
  // error.
  std::string text =
      "\xEF\xBB\xBF  0 HEAD\r\n\r\n\t0   @I1@   INDI\r\n  1 NAME  Ann  /Lee/\n1 SEX F\r\n0 TRLR\n"
      "garbage after the trailer\n";
  ASSERT_EQ(ReadText(text, m).status, ReadStatus::Ok);
  ASSERT_EQ(m.people.size(), 1u);
  EXPECT_EQ(Name(m.people[0]), "Ann|Lee|");
  EXPECT_EQ(m.people[0].sex, Sex::Female);
  EXPECT_EQ(m.fileName, "t.ged");

  // A DOS end-of-file mark, with or without a line end before it.
  for (const char* end : {"0 TRLR\x1A", "0 TRLR\r\n\x1A", "0 TRLR\x1A\x1A"}) {
    FamilyModel d;
    ReadResult r = ReadText(std::string("0 HEAD\r\n0 @I1@ INDI\r\n1 NAME Ann /Lee/\r\n") + end, d);
    EXPECT_EQ(r.status, ReadStatus::Ok) << DescribeReadError("t.ged", r);
    EXPECT_EQ(d.people.size(), 1u);
  }
}

TEST(GedcomReader, ReportsProgressAndCancels) {
  std::string text = "0 HEAD\n";
  for (int i = 0; i < 50000; ++i)
    text += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE 1 JAN 1900\n";
  text += "0 TRLR\n";
  FamilyModel m;
  uint64_t last = 0;
  int calls = 0;
  ReadResult r = ReadFamilyBytes(text, "big.ged", m, [&](uint64_t done, uint64_t total) {
    // Progress may repeat a value but must not go back or pass the total.
    EXPECT_GE(done, last);
    EXPECT_LE(done, total);
    last = done;
    ++calls;
    // True lets the read go on; false, as in the second read below, cancels it.
    return true;
  });
  EXPECT_EQ(r.status, ReadStatus::Ok);
  EXPECT_EQ(m.people.size(), 50000u);
  EXPECT_GT(calls, 0);
  // The model still holds 50000 people from the first read, so the check below also proves that
  // old records are cleared.
  r = ReadFamilyBytes(text, "big.ged", m, [](uint64_t, uint64_t) { return false; });
  EXPECT_EQ(r.status, ReadStatus::Cancelled);
  EXPECT_TRUE(m.people.empty());
}

TEST(FamilyFile, TellsFamilyFilesByTheirStart) {
  // The start is enough: this text has no records and no trailer.
  EXPECT_TRUE(LooksLikeFamilyFile("0 HEAD\r\n1 CHAR ANSEL"));
  // The literal is split because a hex escape takes in every hex digit after it, and the 0 would
  // become part of \xBF.
  EXPECT_TRUE(
      LooksLikeFamilyFile("\xEF\xBB\xBF"
                          "0 HEAD\n"));
  // UTF-16 text holds NUL bytes, so the length is given: 2 for the byte order mark and 6
  // characters of 2 bytes make 14.
  EXPECT_TRUE(
      LooksLikeFamilyFile(std::string_view("\xFF\xFE"
                                           "0\0 \0H\0E\0A\0D\0",
                                           14)));
  EXPECT_TRUE(LooksLikeFamilyFile("<?xml version=\"1.0\"?>\n<!DOCTYPE database PUBLIC>"));
  // HEAD must be the whole tag, not just the beginning of a longer word.
  EXPECT_FALSE(LooksLikeFamilyFile("0 HEADER"));
  // An XML declaration alone does not qualify; the text above also names the database type.
  EXPECT_FALSE(LooksLikeFamilyFile("<?xml version=\"1.0\"?><html>"));
  EXPECT_FALSE(LooksLikeFamilyFile("LOGO\tx\r\n"));
  EXPECT_FALSE(LooksLikeFamilyFile(""));
}

}  // namespace
}  // namespace q::family
