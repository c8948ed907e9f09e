/*
 * Builds small families in memory, turns them into the tab-separated handoff text and compares
 * whole rows with expected ones. Families refer to people by index, while the ID and RLINK columns
 * hold that index plus one, so 0 can mean nobody in the link columns. Build wraps the successful
 * path and splits the text into its parts; tests that expect a refusal call BuildHandoffBytes
 * directly and look for empty bytes with an error. The last test covers the name search over such
 * a model.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family/chart_builder.h"
#include "family/person_filter.h"

namespace q::family {
namespace {

FamilyDate Exact(int year) { return {std::to_string(year), year, true}; }
FamilyDate About(int year) { return {"abt " + std::to_string(year), year, false}; }
FamilyEvent On(FamilyDate d) { return {true, d}; }

Person P(const char* given, Sex sex = Sex::Unknown) {
  Person p;
  p.id = std::string("I") + given;
  p.given = given;
  p.sex = sex;
  return p;
}

// Father and mother are indexes into the people list, with -1 for an absent parent. The children
// keep their order here, which decides the order of siblings in the charts.
Family F(int32_t father, int32_t mother, std::vector<int32_t> children) {
  Family f;
  f.father = father;
  f.mother = mother;
  f.children = std::move(children);
  return f;
}

FamilyModel Model(std::vector<Person> people, std::vector<Family> families) {
  FamilyModel m;
  m.people = std::move(people);
  m.families = std::move(families);
  m.fileName = "/tmp/family/test.ged";
  m.Index();
  return m;
}

struct Handoff {
  std::vector<std::string> header;  // lines up to STRT
  std::string columns;
  std::vector<std::string> rows;
};

// Walks the text once: lines go to the header up to and including STRT, the next one is the column
// line and the rest are rows. The empty columns string serves as the marker for that middle step.
Handoff Split(const std::string& bytes) {
  Handoff h;
  size_t pos = 0;
  bool inHeader = true;
  while (pos < bytes.size()) {
    size_t end = bytes.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    // EXPECT does not stop the function, so this break must: npos + 2 wraps to 1 and the loop
    // would start over.
    if (end == std::string::npos) break;
    std::string line = bytes.substr(pos, end - pos);
    pos = end + 2;
    if (inHeader) {
      h.header.push_back(line);
      if (line.rfind("STRT\t", 0) == 0) inHeader = false;
    } else if (h.columns.empty()) {
      h.columns = line;
    } else {
      h.rows.push_back(line);
    }
  }
  return h;
}

Handoff Build(const FamilyModel& m, ChartOptions o, BuildReport* report = nullptr) {
  BuildReport r;
  std::string error;
  std::string bytes = BuildHandoffBytes(m, o, r, error);
  EXPECT_TRUE(error.empty()) << error;
  if (report) *report = r;
  return Split(bytes);
}

// Ann's two families, a partner who is also a grandchild's partner, and a
// family that makes Ann her own great-grandchild: each person once, first
// place met.
//   0 Ann, 1 Bob, 2 Carl, 3 Dora, 4 Eve, 5 Finn, 6 Gus, 7 Hal
FamilyModel Descendants() {
  return Model(
      {P("Ann", Sex::Female), P("Bob", Sex::Male), P("Carl", Sex::Male), P("Dora", Sex::Female),
       P("Eve", Sex::Female), P("Finn", Sex::Male), P("Gus", Sex::Male), P("Hal", Sex::Male)},
      {F(1, 0, {2, 3}), F(2, 4, {5}), F(6, 0, {7}), F(5, 3, {0})});
}

TEST(ChartBuilder, DescendantRows) {
  FamilyModel m = Descendants();
  // Dora shows the effect of the first place met. With all generations, Finn's family is opened
  // before Carl's sister gets her turn, so Dora appears as Finn's partner: generation 3, SPOUSE 6,
  // not bold. Cut at 2, Finn is not reached as a child; Dora comes as Ann's child and Finn as her
  // partner, both in generation 2.
  struct Case {
    int32_t generations;
    // A partner repeats the PARENT of the person it is joined to and names that person in SPOUSE:
    // Eve has 1 and 3, from Carl's parent 1 and his ID 3. BOLD is 1 for the line itself and 0 for
    // partners.
    std::vector<std::string> rows;  // TITLE GEN ID PARENT SPOUSE SEQU RLINK BOLD
  } cases[] = {
      {kAllGenerations,
       {"Ann\t1\t1\t0\t0\t1\t1\t1", "Bob\t1\t2\t0\t1\t2\t2\t0", "Carl\t2\t3\t1\t0\t3\t3\t1",
        "Eve\t2\t5\t1\t3\t4\t5\t0", "Finn\t3\t6\t3\t0\t5\t6\t1", "Dora\t3\t4\t3\t6\t6\t4\t0",
        "Gus\t1\t7\t0\t1\t7\t7\t0", "Hal\t2\t8\t1\t0\t8\t8\t1"}},
      // The last kept generation keeps its partners.
      {2,
       {"Ann\t1\t1\t0\t0\t1\t1\t1", "Bob\t1\t2\t0\t1\t2\t2\t0", "Carl\t2\t3\t1\t0\t3\t3\t1",
        "Eve\t2\t5\t1\t3\t4\t5\t0", "Dora\t2\t4\t1\t0\t5\t4\t1", "Finn\t2\t6\t1\t4\t6\t6\t0",
        "Gus\t1\t7\t0\t1\t7\t7\t0", "Hal\t2\t8\t1\t0\t8\t8\t1"}},
      {1, {"Ann\t1\t1\t0\t0\t1\t1\t1", "Bob\t1\t2\t0\t1\t2\t2\t0", "Gus\t1\t7\t0\t1\t3\t7\t0"}},
  };
  for (const Case& c : cases) {
    BuildReport r;
    Handoff h =
        Build(m, {.kind = ChartKind::Descendant, .root = 0, .generations = c.generations}, &r);
    EXPECT_EQ(h.header, (std::vector<std::string>{"LOGO\tQuorrel", "RUFF\ttest.ged", "TYPE\tDESC",
                                                  "HOME\t1", "STRT\tAnn"}));
    EXPECT_EQ(h.columns, "TITLE\tGEN\tID\tPARENT\tSPOUSE\tSEQU\tRLINK\tBOLD");
    EXPECT_EQ(h.rows, c.rows) << "generations " << c.generations;
    EXPECT_TRUE(r.Warnings().empty());
  }
}

// Grandpa has two wives, one the father's mother and one the mother's: the
// mother's father keeps his first number and is not linked again. Grandpa's
// own parents are the root and the second wife.
//   0 Root, 1 Fa, 2 Mo, 3 Gpa, 4 Gma1, 5 Gma2
FamilyModel Collapse() {
  FamilyModel m = Model({P("Root"), P("Fa", Sex::Male), P("Mo", Sex::Female), P("Gpa", Sex::Male),
                         P("Gma1", Sex::Female), P("Gma2", Sex::Female)},
                        {F(1, 2, {0}), F(3, 4, {1}), F(3, 5, {2}), F(0, 5, {3})});
  int year = 1990;
  for (Person& p : m.people) p.birth = On(Exact(year -= 25));
  return m;
}

TEST(ChartBuilder, AncestorKindsNumberAndLinkByAhnentafel) {
  FamilyModel m = Collapse();
  // Person n has father 2n and mother 2n + 1. Gpa is met as 4 and again as 6, so Mo gets FATHER 0.
  // Gma2 is number 7; within generation 3, which starts at 4, that is 7 - 4 + 1 = 4, her SEQU,
  // though no row there has 3. The pedigree lists one branch to its end before the next, the
  // single page goes by generation.
  struct Case {
    ChartKind kind;
    // \xC2 separates the lines of a title. The literals are split after it because the b of the
    // birth text would otherwise count as another hex digit of the escape.
    std::vector<std::string> rows;  // TITLE GEN ID FATHER MOTHER SEQU RLINK BOLD
  } cases[] = {
      {ChartKind::Pedigree,
       {"Root\xC2"
        "b. 1965\t1\t1\t2\t3\t1\t1\t1",
        "Fa\xC2"
        "b. 1940\t2\t2\t4\t5\t1\t2\t1",
        "Gpa\xC2"
        "b. 1890\t3\t4\t0\t0\t1\t4\t1",
        "Gma1\xC2"
        "b. 1865\t3\t5\t0\t0\t2\t5\t1",
        "Mo\xC2"
        "b. 1915\t2\t3\t0\t6\t2\t3\t1",
        "Gma2\xC2"
        "b. 1840\t3\t6\t0\t0\t4\t6\t1"}},
      {ChartKind::SinglePagePedigree,
       {"Root\xC2"
        "b. 1965\t1\t1\t2\t3\t1\t1\t1",
        "Fa\xC2"
        "b. 1940\t2\t2\t4\t5\t1\t2\t1",
        "Mo\xC2"
        "b. 1915\t2\t3\t0\t6\t2\t3\t1",
        "Gpa\xC2"
        "b. 1890\t3\t4\t0\t0\t1\t4\t1",
        "Gma1\xC2"
        "b. 1865\t3\t5\t0\t0\t2\t5\t1",
        "Gma2\xC2"
        "b. 1840\t3\t6\t0\t0\t4\t6\t1"}},
  };
  for (const Case& c : cases) {
    Handoff h = Build(m, {.kind = c.kind, .root = 0});
    EXPECT_EQ(h.columns, "TITLE\tGEN\tID\tFATHER\tMOTHER\tSEQU\tRLINK\tBOLD");
    EXPECT_EQ(h.rows, c.rows) << ChartKindName(c.kind);
  }
  // The timeline's sequence is the Ahnentafel number itself.
  Handoff t = Build(m, {.kind = ChartKind::Timeline, .root = 0, .currentYear = 2000});
  std::vector<std::string> seq;
  for (const std::string& row : t.rows) seq.push_back(row.substr(0, row.find('\t')));
  EXPECT_EQ(seq, (std::vector<std::string>{"Root", "Fa", "Mo", "Gpa", "Gma1", "Gma2"}));
  // Without a death the bar ends 90 years after birth: 1840 + 90 = 1930. For Root, 1965 + 90 lies
  // beyond 2000, so the current year is the end. LNAME is the rank by name: Gma2 is third after Fa
  // and Gma1, Root sixth.
  EXPECT_EQ(t.rows[5], "Gma2\t6\t1840\t1930\tF\t0\t1\t3\t7\t3\t6\t0");
  EXPECT_EQ(t.rows[0], "Root\t1\t1965\t2000\tU\t0\t1\t1\t1\t6\t1\t1");
}

TEST(ChartBuilder, PedigreeWithSiblingsGroupsFullSiblings) {
  //   0 Lars, 1 Britta, 2 Nils, 3 Per, 4 Kari, 5 Old, 6 Ola, 7 Olof
  FamilyModel m =
      Model({P("Lars"), P("Britta"), P("Nils"), P("Per"), P("Kari"), P("Old"), P("Ola"), P("Olof")},
            {F(3, 4, {1, 0, 2}), F(5, 6, {7, 3})});
  // Siblings come in the order of the family's children and share its parents; only the root or
  // the direct ancestor among them is bold. SEQU counts through the whole generation, so Kari
  // follows Olof and Per as 3.
  Handoff h = Build(m, {.kind = ChartKind::PedigreeSiblings, .root = 0});
  EXPECT_EQ(h.rows,
            (std::vector<std::string>{"Britta\t1\t2\t4\t5\t1\t2\t0", "Lars\t1\t1\t4\t5\t2\t1\t1",
                                      "Nils\t1\t3\t4\t5\t3\t3\t0", "Olof\t2\t8\t6\t7\t1\t8\t0",
                                      "Per\t2\t4\t6\t7\t2\t4\t1", "Kari\t2\t5\t0\t0\t3\t5\t1",
                                      "Old\t3\t6\t0\t0\t1\t6\t1", "Ola\t3\t7\t0\t0\t2\t7\t1"}));
  // Cut at two generations the grandparents go, and so do Per's siblings:
  // without a linked parent an ancestor stands alone.
  h = Build(m, {.kind = ChartKind::PedigreeSiblings, .root = 0, .generations = 2});
  EXPECT_EQ(h.rows,
            (std::vector<std::string>{"Britta\t1\t2\t4\t5\t1\t2\t0", "Lars\t1\t1\t4\t5\t2\t1\t1",
                                      "Nils\t1\t3\t4\t5\t3\t3\t0", "Per\t2\t4\t0\t0\t1\t4\t1",
                                      "Kari\t2\t5\t0\t0\t2\t5\t1"}));
}

TEST(ChartBuilder, HourglassRows) {
  //   0 R, 1 Fa, 2 Mo, 3 GF, 4 P, 5 C, 6 Q
  FamilyModel m = Model({P("R"), P("Fa"), P("Mo"), P("GF"), P("P"), P("C"), P("Q")},
                        {F(1, 2, {0}), F(3, -1, {1}), F(0, 4, {5}), F(5, 6, {})});
  // GEN counts upwards from the lowest generation shown, so R is 2 with one generation below and 1
  // with none. SPOUSEA joins two ancestors: Fa carries Mo's ID 3 there, and Mo has 0. SPOUSE is
  // kept for the partners of R and of the descendants.
  struct Case {
    int32_t up, down;
    std::vector<std::string> rows;  // TITLE GEN ID PARENT SPOUSE SPOUSEA SEQU RLINK BOLD
  } cases[] = {
      {kAllGenerations,
       kAllGenerations,
       {"GF\t4\t4\t0\t0\t0\t1\t4\t1", "Fa\t3\t2\t4\t0\t3\t2\t2\t1", "Mo\t3\t3\t0\t0\t0\t3\t3\t1",
        "R\t2\t1\t2\t0\t0\t4\t1\t1", "P\t2\t5\t2\t1\t0\t5\t5\t0", "C\t1\t6\t1\t0\t0\t6\t6\t1",
        "Q\t1\t7\t1\t6\t0\t7\t7\t0"}},
      {1,
       0,
       {"Fa\t2\t2\t0\t0\t3\t1\t2\t1", "Mo\t2\t3\t0\t0\t0\t2\t3\t1", "R\t1\t1\t2\t0\t0\t3\t1\t1",
        "P\t1\t5\t2\t1\t0\t4\t5\t0"}},
      {0,
       1,
       {"R\t2\t1\t0\t0\t0\t1\t1\t1", "P\t2\t5\t0\t1\t0\t2\t5\t0", "C\t1\t6\t1\t0\t0\t3\t6\t1",
        "Q\t1\t7\t1\t6\t0\t4\t7\t0"}},
  };
  for (const Case& c : cases) {
    Handoff h = Build(m, {.kind = ChartKind::Hourglass, .root = 0, .up = c.up, .down = c.down});
    EXPECT_EQ(h.columns, "TITLE\tGEN\tID\tPARENT\tSPOUSE\tSPOUSEA\tSEQU\tRLINK\tBOLD");
    EXPECT_EQ(h.rows, c.rows) << "up " << c.up << " down " << c.down;
  }
}

TEST(ChartBuilder, SameSexFamilyLinksBothPartners) {
  FamilyModel m = Model({P("Ann", Sex::Female), P("Beth", Sex::Female), P("Cy")}, {F(0, 1, {2})});
  EXPECT_EQ(Build(m, {.kind = ChartKind::Pedigree, .root = 2}).rows,
            (std::vector<std::string>{"Cy\t1\t3\t1\t2\t1\t3\t1", "Ann\t2\t1\t0\t0\t1\t1\t1",
                                      "Beth\t2\t2\t0\t0\t2\t2\t1"}));
  EXPECT_EQ(Build(m, {.kind = ChartKind::Descendant, .root = 1}).rows,
            (std::vector<std::string>{"Beth\t1\t2\t0\t0\t1\t2\t1", "Ann\t1\t1\t0\t2\t2\t1\t0",
                                      "Cy\t2\t3\t2\t0\t3\t3\t1"}));
}

// Bars with and without dates: estimates from marriage, children, partner,
// parent and burial; open ends for the living and the undated dead.
TEST(ChartBuilder, TimelineDescendantBars) {
  //   0 Root, 1 Sp, 2 Kid, 3 Kp, 4 Grand, 5 Late, 6 Est, 7 Nobody, 8 Buried, 9 Wed
  FamilyModel m = Model({P("Root"), P("Sp"), P("Kid"), P("kp"), P("Grand"), P("Late"), P("Est"),
                         P("Nobody"), P("Buried"), P("Wed")},
                        {F(0, 1, {2}), F(2, 3, {4, 5, 6}), F(0, -1, {7, 8}), F(2, 9, {})});
  // Root has no dates, so the marriage gives a start of 1925 - 25 = 1900, and the default age ends
  // the bar in 1990.
  m.families[0].marriage = On(Exact(1925));
  m.people[1].birth = On(Exact(1880));
  m.people[1].death = On(Exact(1960));
  m.people[2].birth = On(About(1950));
  // Grand's 1980 puts the undated parent kp at 1980 - 28 = 1952; counted forwards, Kid's 1950 puts
  // Est at 1978. Wed, without children, takes over Kid's 1950.
  m.people[4].baptism = On(Exact(1980));
  m.people[5].birth = On(Exact(2010));
  // The burial closes the bar, so NOD is 0, and the start is set 60 years before it, at 1870.
  // Nobody has just a parent whose own start is an estimate, and that is not enough for a bar.
  m.people[8].burial = On(Exact(1930));
  Handoff h = Build(
      m,
      {.kind = ChartKind::TimelineDescendants, .root = 0, .currentYear = 2000, .defaultAge = 90});
  EXPECT_EQ(h.header, (std::vector<std::string>{"LOGO\tQuorrel", "RUFF\ttest.ged", "TYPE\tTIMD",
                                                "HOME\t1", "CURY\t2000", "MINY\t1870", "MAXY\t2000",
                                                "DAGE\t90", "STRT\tRoot"}));
  // SEQU is numbered before people without a bar are dropped, which leaves 6 and 9 out. LNAME
  // ranks the remaining eight and ignores case: kp comes right after Kid, not behind Wed.
  EXPECT_EQ(h.columns, "TITLE\tID\tSTART\tSTOP\tSEX\tNOB\tNOD\tGEN\tSEQU\tLNAME\tRLINK\tBOLD");
  // By generation, each in descendant order; Nobody and Late get no bar.
  EXPECT_EQ(h.rows, (std::vector<std::string>{"Root\t1\t1900\t1990\tU\t1\t1\t1\t1\t6\t1\t1",
                                              "Sp\t2\t1880\t1960\tU\t0\t0\t1\t2\t7\t2\t0",
                                              "Kid\t3\t1950\t2000\tU\t1\t1\t2\t3\t4\t3\t1",
                                              "kp\t4\t1952\t2000\tU\t1\t1\t2\t4\t5\t4\t0",
                                              "Wed\t10\t1950\t2000\tU\t1\t1\t2\t8\t8\t10\t0",
                                              "Buried\t9\t1870\t1930\tU\t1\t0\t2\t10\t1\t9\t1",
                                              "Grand\t5\t1980\t2000\tU\t1\t1\t3\t5\t3\t5\t1",
                                              "Est\t7\t1978\t2000\tU\t1\t1\t3\t7\t2\t7\t1"}));
}

TEST(ChartBuilder, BarEnds) {
  // With the default age of 90, 1900 ends in 1990 and 1950 would end in 2040, which is cut to
  // 2000. A death without a date counts like no death, and one before the birth is moved up to the
  // birth year.
  struct Case {
    FamilyEvent birth, death;
    const char* fields;  // START STOP NOB NOD
  } cases[] = {
      {On(Exact(1900)), On(Exact(1970)), "1900\t1970\t0\t0"},
      {On(About(1900)), {}, "1900\t1990\t1\t1"},                    // dead by now
      {On(Exact(1950)), {}, "1950\t2000\t0\t1"},                    // living
      {On(Exact(1950)), {true, std::nullopt}, "1950\t2000\t0\t1"},  // died, date unknown
      {On(Exact(1990)), On(Exact(1890)), "1990\t1990\t0\t0"},       // no bar runs backwards
  };
  for (const Case& c : cases) {
    FamilyModel m = Model({P("X")}, {});
    m.people[0].birth = c.birth;
    m.people[0].death = c.death;
    Handoff h = Build(m, {.kind = ChartKind::Timeline, .root = 0, .currentYear = 2000});
    ASSERT_EQ(h.rows.size(), 1u);
    const std::string& row = h.rows[0];
    // The sex column is U for people made without one, and it serves as the anchor: the years end
    // at it, and the three characters behind it are the two flags with their tab.
    size_t a = row.find('\t', row.find('\t') + 1) + 1;  // after TITLE and ID
    std::string startStop = row.substr(a, row.find("\tU") - a);
    size_t nob = row.find("\tU\t") + 3;
    EXPECT_EQ(startStop + "\t" + row.substr(nob, 3), c.fields);
  }
  // Nothing to go by, or born after the current year: no bar, so no chart.
  FamilyModel m = Model({P("X")}, {});
  BuildReport r;
  std::string error;
  EXPECT_TRUE(BuildHandoffBytes(m, {.kind = ChartKind::Timeline, .root = 0}, r, error).empty());
  EXPECT_FALSE(error.empty());
  m.people[0].birth = On(Exact(2100));
  EXPECT_TRUE(
      BuildHandoffBytes(m, {.kind = ChartKind::Timeline, .root = 0, .currentYear = 2000}, r, error)
          .empty());
}

TEST(ChartBuilder, BoxTextsAndPictures) {
  FamilyModel m = Model({P("X"), P("Y")}, {F(0, 1, {})});
  m.people[0].given =
      "\xC3\x82"
      "da";  // Âda: the box's line separator as a letter
  m.people[0].surname = "Ruiz";
  m.people[0].suffix = "Jr.";
  m.people[0].baptism = On({"21 Jun 1855", 1855, true});
  m.people[0].burial = On({"bef 1900", 1900, false});
  m.people[0].image = "photos/ada.jpg";
  m.people[1].given.clear();
  m.people[1].image = "/abs/y.png";
  Handoff h = Build(m, {.kind = ChartKind::Descendant, .root = 0, .pictures = true});
  // In the STRT line the letter Â can stay as the byte C2; in a box title the same byte would
  // break the line, so a plain A replaces it.
  EXPECT_EQ(h.header[4],
            "STRT\t\xC2"
            "da Ruiz Jr.");
  EXPECT_EQ(h.columns, "TITLE\tGEN\tID\tPARENT\tSPOUSE\tSEQU\tRLINK\tBOLD\tIMAGE");
  EXPECT_EQ(h.rows, (std::vector<std::string>{"Ada Ruiz Jr.\xC2"
                                              "bp. 21 Jun 1855\xC2"
                                              "bur. bef 1900\t1\t1\t0\t0\t1\t1\t1\t"
                                              "/tmp/family/photos/ada.jpg",
                                              "(no name)\t1\t2\t0\t1\t2\t2\t0\t/abs/y.png"}));
}

TEST(ChartBuilder, ReplacedCharactersAreCountedOncePerChart) {
  FamilyModel m = Model({P("Li")}, {});
  m.people[0].given = "\xD0\x9B\xD0\xB8";  // Ли
  m.people[0].birth = On(Exact(1950));
  // The name goes into both STRT and a title, yet its two letters give a count of 2, not 4;
  // characters are counted, not their UTF-8 bytes.
  for (ChartKind kind : {ChartKind::Pedigree, ChartKind::Timeline}) {
    BuildReport r;
    Handoff h = Build(m, {.kind = kind, .root = 0}, &r);
    EXPECT_EQ(h.header.back(), "STRT\tLi");
    EXPECT_EQ(r.replacedCharacters, 2) << ChartKindName(kind);
    ASSERT_EQ(r.Warnings().size(), 1u);
    EXPECT_EQ(r.Warnings()[0],
              "2 characters were replaced: the chart's text has no room for them.");
  }
}

TEST(ChartBuilder, DeepChartsAreCutAtTheLayoutsDepth) {
  // A line of 130 generations, each the only child of the one before.
  std::vector<Person> people;
  std::vector<Family> families;
  for (int i = 0; i < 130; ++i) people.push_back(P(("G" + std::to_string(i)).c_str()));
  for (int i = 0; i + 1 < 130; ++i) families.push_back(F(i, -1, {i + 1}));
  FamilyModel m = Model(people, families);
  // The root at 60 has 60 ancestors and 69 descendants, 130 generations with itself, of which the
  // hourglass shows 100. With up set to 10 the total is 10 + 1 + 69 = 80. That cut was asked for,
  // so it also lowers the full count and brings no warning, unlike a cut by the layout.
  struct Case {
    ChartOptions options;
    int32_t rows, shown, all;
  } cases[] = {
      {{.kind = ChartKind::Descendant, .root = 0}, 120, 120, 130},
      {{.kind = ChartKind::Pedigree, .root = 129}, 120, 120, 130},
      {{.kind = ChartKind::PedigreeSiblings, .root = 129}, 120, 120, 130},
      {{.kind = ChartKind::SinglePagePedigree, .root = 129}, 5, 5, 130},
      {{.kind = ChartKind::Hourglass, .root = 60}, 100, 100, 130},
      {{.kind = ChartKind::Hourglass, .root = 60, .up = 10}, 80, 80, 80},
      {{.kind = ChartKind::Descendant, .root = 0, .generations = 50}, 50, 50, 50},
      {{.kind = ChartKind::Pedigree, .root = 129, .generations = 119}, 119, 119, 119},
  };
  for (const Case& c : cases) {
    BuildReport r;
    Handoff h = Build(m, c.options, &r);
    EXPECT_EQ(static_cast<int32_t>(h.rows.size()), c.rows) << ChartKindName(c.options.kind);
    EXPECT_EQ(r.shownGenerations, c.shown) << ChartKindName(c.options.kind);
    EXPECT_EQ(r.allGenerations, c.all) << ChartKindName(c.options.kind);
    EXPECT_EQ(r.Warnings().size(), c.shown < c.all ? 1u : 0u);
  }
  // An hourglass keeps every generation number inside its 100 levels.
  Handoff h = Build(m, {.kind = ChartKind::Hourglass, .root = 60});
  for (const std::string& row : h.rows) {
    int gen = std::stoi(row.substr(row.find('\t') + 1));
    EXPECT_TRUE(gen >= 1 && gen <= 100) << row;
  }
}

TEST(ChartBuilder, KindNamesAndDefaults) {
  for (int i = 0; i < kChartKindCount; ++i) {
    auto kind = static_cast<ChartKind>(i);
    EXPECT_EQ(ChartKindFromName(ChartKindName(kind)), kind);
  }
  EXPECT_FALSE(ChartKindFromName("fan"));
  FamilyModel m = Model({P("A"), P("B")}, {});
  EXPECT_EQ(DefaultRoot(m), 0);
  m.homePerson = 1;
  EXPECT_EQ(DefaultRoot(m), 1);
  BuildReport r;
  std::string error;
  EXPECT_TRUE(BuildHandoffBytes(m, {.root = 7}, r, error).empty());
  EXPECT_FALSE(error.empty());
}

TEST(PersonFilter, FindsByPartOfNameOrIdAsTheUserTypes) {
  FamilyModel m = Model({P("Jürgen"), P("Anna"), P("Ольга"), P("Juri")}, {});
  m.people[0].surname = "Weiß";
  m.people[1].surname = "WEISS";
  m.people[2].surname = "Иванова";
  m.people[3].id = "X27";
  m.people[3].given.clear();
  PersonFilter f(m);
  // One filter takes all the steps in turn, so the last empty text shows that earlier typing
  // leaves nobody hidden. Letters are compared without case or accents, ß as ss and Cyrillic in
  // Latin spelling; a space joins given name and surname, and "(no" finds the placeholder of the
  // person without a name.
  struct Step {
    const char* typed;
    std::vector<int32_t> shown;
  } steps[] = {
      {"", {0, 1, 2, 3}}, {"w", {0, 1}},    {"weis", {0, 1}}, {"weiss", {0, 1}},
      {"JUR", {0}},       {"ju", {0}},      {"olg", {2}},     {"x2", {3}},
      {"(no", {3}},       {"olga iv", {2}}, {"zz", {}},       {"", {0, 1, 2, 3}},
  };
  for (const Step& s : steps) EXPECT_EQ(f.Filter(s.typed), s.shown) << s.typed;
}

}  // namespace
}  // namespace q::family
