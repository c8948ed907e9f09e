/*
 * Imports small hand-off texts through BuildDocumentFromHandoff and checks the document that
 * results: its kind and names, the box or bar records, the links between boxes, the timeline
 * header and the queue of pictures still to be loaded. The fixture writes the text to a file,
 * builds a document from it and copies single records out for checking. It also compares the
 * number of live memory blocks before and after each test, so a leak on a success or failure path
 * fails the test. Larger inputs come from random links, the bundled samples and a generated file
 * of 100000 people.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "document/build_doc.h"
#include "document/chart_doc.h"
#include "document/handoff_import.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "foundation/record_list.h"
#include "support/test_ports.h"

using namespace q;

namespace {

// "KEY\tvalue" header lines, the column line and the person lines of a
// hand-off file, joined with CR LF as the family-tree program writes them.
std::string Handoff(const std::string& type, const std::string& columns,
                    const std::vector<std::string>& people, const std::string& extraHeader = "") {
  // extraHeader lands between TYPE and STRT, and its lines must bring their own CR LF. The line
  // after STRT names the columns, so the order here is part of the format.
  std::string s = "LOGO\tx\r\nTYPE\t" + type + "\r\n" + extraHeader + "STRT\tStart\r\n";
  s += columns + "\r\n";
  for (const std::string& p : people) s += p + "\r\n";
  return s;
}

// Holds at most one document, the one in handle. The records that box and bar return refer to a
// buffer in the fixture and not to the document.
struct ImportFixture : ::testing::Test {
  void SetUp() override {
    test::UseFixedFonts();
    ApplyPreferenceDefaults(prefs());
    // Taken last, so blocks made by the font and preference setup do not count as leaks.
    baseline = MemLiveBlocks();
  }
  void TearDown() override {
    // The document goes first and the count comes last. In between the memory hooks are taken
    // back, so a test that an ASSERT ended early does not pass them on to the next one.
    close();
    SetMemFreeSpaceProbe({});
    SetMemFailAfter(-1);
    EXPECT_EQ(MemLiveBlocks(), baseline) << "blocks leaked";
  }
  void close() {
    // With handle at 0 a second call does nothing. A test that wants to keep a document alive
    // through the next build sets handle to 0 itself and destroys the document later.
    if (handle) DestroyChartDoc(handle);
    handle = 0;
  }
  // Writes the text byte for byte, zero bytes included. Without a name each call replaces the file
  // of the call before.
  std::string write(const std::string& content, const std::string& name = "chart.txt") {
    std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  int16_t build(const std::string& content) { return buildPath(write(content)); }
  int16_t buildPath(const std::string& path) {
    // The old document goes even if the new import then fails. doc is renewed only on result 0, so
    // after a failure it must not be used.
    close();
    int16_t r = BuildDocumentFromHandoff(path, handle);
    if (r == 0) doc = CurrentDoc();
    return r;
  }
  int32_t count() { return ListCount(doc.boxes()); }
  // The returned record points into bytes, which the next call of box or bar fills again. Use one
  // record to the end before fetching another.
  BoxRecord box(int32_t i) {
    bytes.assign(BoxRecord::kSize, 0);
    ListCopyOut(doc.boxes(), i, bytes.data(), BoxRecord::kSize);
    return BoxRecord(bytes.data());
  }
  TimelineBarRecord bar(int32_t i) {
    bytes.assign(TimelineBarRecord::kSize, 0);
    ListCopyOut(doc.boxes(), i, bytes.data(), TimelineBarRecord::kSize);
    return TimelineBarRecord(bytes.data());
  }
  std::string text(int32_t i) {
    // 72 and 308 are the fixed sizes of a bar and a box record, behind which the text starts.
    return ListRecordText(doc.boxes(), i, IsTimelineKind(doc.chartKind()) ? 72 : 308);
  }
  // Without a buffer nothing is copied and only the record length comes back, counting the text's
  // closing zero byte.
  int16_t length(int32_t i) { return ListCopyOut(doc.boxes(), i, nullptr, 0); }
  std::vector<int32_t> links(int32_t i) {
    // The order is that of the columns PARENT, SPOUSE, SPOUSEA, FATHER and MOTHER in the link
    // tests.
    BoxRecord b = box(i);
    return {b.parentLink(), b.spouseLink(), b.spouseALink(), b.fatherLink(), b.motherLink()};
  }

  test::TempDir dir;
  size_t baseline = 0;
  MemHandle handle = 0;
  ChartDocRef doc;
  std::vector<uint8_t> bytes;
};

using HandoffImport = ImportFixture;

// ---------------------------------------------------------------------------

TEST_F(HandoffImport, RejectsFilesThatAreNotCompleteHandoffFiles) {
  struct Case {
    const char* what;
    std::string content;
    int16_t result;
  };
  const std::string ok = Handoff("DESC", "TITLE\tGEN\tID", {"Anna\t1\t1"});
  // The header ends at STRT, then the column line and at least one person have to follow; a blank
  // line is not a person. Keywords count in capitals only, and an unknown one refuses the file. An
  // unknown TYPE does so only when no good one came before it.
  const Case cases[] = {
      {"complete", ok, 0},
      {"empty file", "", 5},
      {"no STRT", "LOGO\tx\r\nTYPE\tDESC\r\nTITLE\tGEN\r\nAnna\t1\r\n", 5},
      {"unknown keyword", Handoff("DESC", "TITLE", {"Anna"}, "COLR\t3\r\n"), 5},
      {"keyword in lower case", Handoff("DESC", "TITLE", {"Anna"}, "cury\t1900\r\n"), 5},
      {"no TYPE", "LOGO\tx\r\nSTRT\tS\r\nTITLE\r\nAnna\r\n", 5},
      {"unknown TYPE", Handoff("FANS", "TITLE", {"Anna"}), 5},
      {"nothing after STRT", "LOGO\tx\r\nTYPE\tDESC\r\nSTRT\tS\r\n", 5},
      {"column line only", "LOGO\tx\r\nTYPE\tDESC\r\nSTRT\tS\r\nTITLE\tGEN\r\n\r\n", 5},
      {"chart file bytes", std::string("\x00\x05\x10\x00", 4) + "binary", 5},
      {"unknown TYPE after a good one", Handoff("PEDI", "TITLE", {"A"}, "TYPE\tXXXX\r\n"), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(build(c.content), c.result) << c.what;
    // build has already closed the previous document, so after a refusal no document may be left,
    // current or not.
    if (c.result != 0) {
      EXPECT_EQ(handle, 0u) << c.what;
      EXPECT_EQ(CurrentDocHandle(), 0u) << c.what;
      EXPECT_EQ(MemLiveBlocks(), baseline) << c.what;
    }
  }
  EXPECT_EQ(buildPath(dir.file("missing.txt")), 5);
  EXPECT_EQ(buildPath(dir.path()), 5);  // a folder
}

TEST_F(HandoffImport, FailureRestoresThePreviousCurrentDocument) {
  ASSERT_EQ(build(Handoff("DESC", "TITLE", {"Anna"})), 0);
  MemHandle first = handle;
  // Taken out of the fixture's care, so the first document stays alive and current while the
  // second import runs.
  handle = 0;
  MemHandle second = 0;
  EXPECT_EQ(BuildDocumentFromHandoff(write("LOGO\r\n", "bad.txt"), second), 5);
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(CurrentDocHandle(), first);
  // The current document is kept locked once. Switching away and back must leave this count as it
  // was.
  EXPECT_EQ(MemLockCount(first), 1);
  // Handed back so that TearDown destroys it.
  handle = first;
}

TEST_F(HandoffImport, HeaderSetsKindNamesAndSourceBox) {
  const std::pair<const char*, uint16_t> kinds[] = {
      {"DESC", 1}, {"PEDI", 3}, {"PED1", 4}, {"ALL1", 6}, {"PEDS", 7}, {"TIME", 10}, {"TIMD", 11}};
  for (auto [code, kind] : kinds) {
    ASSERT_EQ(build(Handoff(code, "TITLE", {"A"})), 0) << code;
    EXPECT_EQ(doc.chartKind(), kind) << code;
    // Only the two timeline kinds, 10 and 11, get the extra header block.
    EXPECT_EQ(doc.timeline() != 0, IsTimelineKind(kind)) << code;
  }

  // Both names are longer than their fields: 120 characters are cut to 99 and 70 to 49.
  std::string root(120, 'r'), start(70, 's');
  ASSERT_EQ(
      build("LOGO\r\nRUFF\t" + root + "\r\nCMDS\tx\r\nNOTE\r\nHOME\t 42\r\nTYPE\tDESC\r\nSTRT\t" +
            start + "\r\nID\tTITLE\r\n7\tA\r\n42\tB\r\n42\tC\r\n"),
      0);
  EXPECT_EQ(doc.rootName().str(), root.substr(0, 99));
  EXPECT_EQ(doc.startName().str(), start.substr(0, 49));
  EXPECT_EQ(doc.sourceBox(), 2);  // the last box with the HOME identifier

  ASSERT_EQ(build(Handoff("DESC", "ID\tTITLE", {"7\tA", "8\tB"}, "HOME\t99\r\n")), 0);
  // No box has the identifier 99, so the source box is the first one, index 0.
  EXPECT_EQ(doc.sourceBox(), 0);
}

TEST_F(HandoffImport, TreeRecordTakesColumnsAndStartingAppearance) {
  Preferences& p = prefs();
  // Each of the four values is different and is looked for again in the record, so two settings
  // swapped by mistake would show.
  wrU16(p.bytes, kPrefBorderWidth, 2);
  wrU16(p.bytes, kPrefShadowDepth, 5);
  wrU16(p.bytes, kPrefPointSize1, 11);
  wrU16(p.bytes, kPrefPointSize2, 8);
  std::string columns = "RLINK\tTITLE\tGEN\tID\tSEQU\tBOLD\tSTART\tSEX";
  // Byte C2 divides lines in a hand-off name and becomes a CR in a tree record. The literal is
  // split behind it because the digits of 1850 would otherwise count as part of the hex escape.
  ASSERT_EQ(build(Handoff("DESC", columns,
                          {"-5\tAnna Berg\xC2"
                           "1850-1921\t3\t4000000000\t12\t1\t1850\tF"})),
            0);
  // prefs() is shared between tests, so the defaults come back here. The record was built before
  // this and keeps the values set above.
  ApplyPreferenceDefaults(p);
  ASSERT_EQ(count(), 1);
  // The 20 are nine characters of name, the CR, nine characters of years and the closing zero
  // byte.
  EXPECT_EQ(length(0), 308 + 20);
  EXPECT_EQ(text(0), "Anna Berg\r1850-1921");
  BoxRecord b = box(0);
  EXPECT_EQ(b.x(), 1000);
  EXPECT_EQ(b.y(), 1000);
  EXPECT_EQ(b.width(), 10);
  EXPECT_EQ(b.height(), 10);
  // GEN counts from 1 and levels from 0, so GEN 3 is level 2.
  EXPECT_EQ(b.generation(), 2);
  // 4000000000 is too large for a signed 32-bit field. The bits are kept, and the cast gives the
  // number back.
  EXPECT_EQ(static_cast<uint32_t>(b.personId()), 4000000000u);
  // RLINK is stored as given and not turned into a box index as the other links are.
  EXPECT_EQ(b.relatedLink(), -5);
  EXPECT_EQ(b.sequence(), 12);
  EXPECT_EQ(b.borderColor(), 117);
  EXPECT_EQ(b.borderWidth(), 2);
  EXPECT_EQ(b.shadowColor(), 101);
  EXPECT_EQ(b.shadowDepth(), 5);
  EXPECT_EQ(std::memcmp(b.lineStyle().p, doc.connectLine().p, 8), 0);
  TextStyleRef ts = b.textStyle();
  EXPECT_EQ(ts.fillColor(), 101);
  EXPECT_EQ(ts.firstTextColor(), 117);
  EXPECT_EQ(ts.otherTextColor(), 117);
  EXPECT_EQ(ts.firstPointSize(), 11);
  EXPECT_EQ(ts.otherPointSize(), 8);
  EXPECT_EQ(ts.firstLineBold(), 1u);
  EXPECT_EQ(ts.centered(), doc.boxCentered());
  EXPECT_EQ(b.connectGeometry().pointCount(), 0);
  EXPECT_EQ(doc.timeline(), 0u);
}

TEST_F(HandoffImport, GenerationLevelsAreNeverNegative) {
  // (GEN column present, GEN text, level)
  struct Case {
    bool column;
    const char* gen;
    int16_t level;
  };
  // The level is GEN - 1 but at least 0: 130 gives 129, while a missing, empty, zero or negative
  // GEN gives 0. The number is read past leading blanks and up to the first character that is no
  // digit, so " 2x" counts as 2.
  const Case cases[] = {{false, "", 0}, {true, "", 0},  {true, "0", 0},     {true, "-3", 0},
                        {true, "1", 0}, {true, "4", 3}, {true, "130", 129}, {true, " 2x", 1}};
  for (const Case& c : cases) {
    std::string columns = c.column ? "TITLE\tGEN" : "TITLE";
    std::string person = c.column ? std::string("A\t") + c.gen : "A";
    ASSERT_EQ(build(Handoff("DESC", columns, {person})), 0) << c.gen;
    EXPECT_EQ(box(0).generation(), c.level) << c.gen;
    EXPECT_EQ(doc.maxGeneration(), static_cast<uint16_t>(c.level)) << c.gen;
  }
  // The levels are 2, 4, 1 and 0. The highest counts, not the last.
  ASSERT_EQ(build(Handoff("DESC", "GEN", {"3", "5", "2", "-1"})), 0);
  EXPECT_EQ(doc.maxGeneration(), 4);
}

TEST_F(HandoffImport, LinksResolveToTheFirstOtherBoxWithTheIdentifier) {
  std::string columns = "ID\tPARENT\tSPOUSE\tSPOUSEA\tFATHER\tMOTHER";
  // Links in the file are identifiers, in the document box indexes, with -1 for nobody. In the
  // last row 2147483658 is 0x8000000A; without its top bit it is 10, the identifier of box 0.
  ASSERT_EQ(build(Handoff("DESC", columns,
                          {
                              "10\t0\t0\t0\t0\t0",       // 0: zero links
                              "20\t10\t30\t99\t10\t30",  // 1: to 0 and 2; 99 is nobody
                              "30\t20\t20\t\t\t",        // 2: empty fields
                              "30\t30\t\t\t\t",          // 3: duplicate of 2, names its twin
                              "40\t40\t\t\t\t",          // 4: names only itself
                              "0\t\t\t\t\t",             // 5: no identifier
                              "5\t2147483658\t\t\t\t",   // 6: high bit set, 31 bits = 10
                          })),
            0);
  using L = std::vector<int32_t>;
  EXPECT_EQ(links(0), (L{-1, -1, -1, -1, -1}));
  EXPECT_EQ(links(1), (L{0, 2, -1, 0, 2}));
  EXPECT_EQ(links(2), (L{1, 1, -1, -1, -1}));
  EXPECT_EQ(links(3), (L{2, -1, -1, -1, -1}));  // the lower index other than itself
  EXPECT_EQ(links(4), (L{-1, -1, -1, -1, -1}));
  EXPECT_EQ(links(5), (L{-1, -1, -1, -1, -1}));
  EXPECT_EQ(links(6), (L{0, -1, -1, -1, -1}));
}

// The pairwise search as the format describes it, kept as the oracle for the
// identifier map.
std::vector<std::vector<int32_t>> PairwiseLinks(const std::vector<uint32_t>& ids,
                                                const std::vector<std::vector<uint32_t>>& raw) {
  size_t n = ids.size();
  // The top bit marks a link that is not resolved yet. Storing an index clears it, so a later box
  // with the same identifier cannot match again and the first one wins. Link 30 becomes 0x8000001E
  // and, if box 2 is the first other box with 30, then 2.
  std::vector<std::vector<uint32_t>> marked = raw;
  for (auto& l : marked)
    for (uint32_t& v : l) v |= 0x80000000u;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      // A box does not match itself. Identifiers below 1 name nobody, which also keeps a link of 0
      // from finding a box without an identifier.
      if (j == i || static_cast<int32_t>(ids[j]) < 1) continue;
      for (uint32_t& v : marked[i])
        if ((v & 0x80000000u) && (v & 0x7FFFFFFFu) == ids[j]) v = static_cast<uint32_t>(j);
    }
  // A mark still in place means that no box was found and gives -1.
  std::vector<std::vector<int32_t>> out(n);
  for (size_t i = 0; i < n; ++i)
    for (uint32_t v : marked[i]) out[i].push_back((v & 0x80000000u) ? -1 : static_cast<int32_t>(v));
  return out;
}

TEST_F(HandoffImport, IdentifierMapAgreesWithPairwiseSearch) {
  std::mt19937 rng(7);
  for (int round = 0; round < 5; ++round) {
    // 80 people share 61 possible identifiers, so duplicates are certain. Links from 61 to 70 can
    // match nobody, and 0 can come up on both sides.
    std::uniform_int_distribution<uint32_t> id(0, 60), link(0, 70);
    std::vector<uint32_t> ids;
    std::vector<std::vector<uint32_t>> raw;
    std::vector<std::string> people;
    for (int i = 0; i < 80; ++i) {
      ids.push_back(id(rng));
      raw.push_back({link(rng), link(rng), link(rng), link(rng), link(rng)});
      // One line holds the identifier and then five links, in the order of the columns named
      // below.
      std::string line = std::to_string(ids.back());
      for (uint32_t v : raw.back()) line += "\t" + std::to_string(v);
      people.push_back(line);
    }
    ASSERT_EQ(build(Handoff("PEDI", "ID\tPARENT\tSPOUSE\tSPOUSEA\tFATHER\tMOTHER", people)), 0);
    auto expected = PairwiseLinks(ids, raw);
    for (int32_t i = 0; i < count(); ++i) EXPECT_EQ(links(i), expected[i]) << round << " " << i;
  }
}

TEST_F(HandoffImport, ColumnLineDecidesWhereEachValueIs) {
  // TITLE as the 21st field is past the fields that are examined.
  std::string columns, person;
  // Twenty unknown columns push TITLE to the 21st place. The people still become boxes, only
  // without text.
  for (int i = 0; i < 20; ++i) {
    columns += "X" + std::to_string(i) + "\t";
    person += "v\t";
  }
  ASSERT_EQ(build(Handoff("DESC", columns + "TITLE", {person + "Anna", person + "Bo"})), 0);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(text(0), "");
  EXPECT_EQ(text(1), "");

  // A name listed twice counts at its last position; unknown names are skipped.
  ASSERT_EQ(build(Handoff("DESC", "GEN\tTITLE\tFOO\tGEN", {"7\tAnna\tzz\t3"})), 0);
  // The last GEN holds 3 and gives level 2; the first one, 7, would have given 6.
  EXPECT_EQ(box(0).generation(), 2);
  EXPECT_EQ(text(0), "Anna");
}

TEST_F(HandoffImport, LineEndsAndLongLines) {
  // CR, LF and zero bytes end a line, alone or in runs, and the empty lines between them are
  // passed over. The last line of the file needs no end.
  std::string file = "LOGO\nTYPE\tDESC\r\r\n\nSTRT\tS\rTITLE\tGEN";
  file += std::string("\0\0", 2) + "Anna\t1\n\n\nBo\t2\r";
  // 1030 is 1024 + 6. The first part becomes a person with one field; the remaining six letters,
  // the tab and the 2 become a person of their own, with level 1.
  file += std::string(1030, 'x') + "\t2";  // split after 1024 characters
  ASSERT_EQ(build(file), 0);
  ASSERT_EQ(count(), 4);
  EXPECT_EQ(text(0), "Anna");
  EXPECT_EQ(text(1), "Bo");
  EXPECT_EQ(text(2), std::string(1024, 'x'));
  EXPECT_EQ(box(2).generation(), 0);  // its GEN went to the next line
  EXPECT_EQ(text(3), "xxxxxx");
  EXPECT_EQ(box(3).generation(), 1);
}

TEST_F(HandoffImport, TimelineBarsAndHeader) {
  Preferences& p = prefs();
  wrU16(p.bytes, kPrefBarHeight, 11);
  wrU16(p.bytes, kPrefBarShadowDepth, 3);
  wrU16(p.bytes, kPrefTextPointSize, 10);
  wrU16(p.bytes, kPrefLegendPointSize, 8);
  wrU16(p.bytes, kPrefTextFontNumber, 2);
  wrU16(p.bytes, kPrefLegendFontNumber, 1);
  std::string columns =
      "TITLE\tSTART\tSTOP\tSEX\tNOD\tNOB\tGEN\tSEQU\tLNAME\tRLINK\tBOLD\tID\tIMAGE";
  ASSERT_EQ(build(Handoff(
                "TIMD", columns,
                {"Anna\xC2X\t1843\t1925\tFemale\t0\t1\t0\t3\t4000000000\t17\t1\t5\ta.png", "Bo"},
                "MINY\t1843\r\nMAXY\t1925\r\nDAGE\t90\r\n")),
            0);
  ApplyPreferenceDefaults(p);
  EXPECT_EQ(doc.orientation(), 1);
  ASSERT_EQ(count(), 2);
  // 72 bytes of bar record, six bytes of text and the closing zero byte.
  EXPECT_EQ(length(0), 72 + 7);
  EXPECT_EQ(text(0), "Anna\xC2X");  // unchanged in a timeline
  // All checks of this bar come before bar(1) below, which fills the same buffer again.
  TimelineBarRecord b = bar(0);
  EXPECT_EQ(b.x(), 1000);
  EXPECT_EQ(b.width(), 10);
  EXPECT_EQ(b.startYear(), 1843);
  EXPECT_EQ(b.stopYear(), 1925);
  // Only the first letter of Female is kept. Bo's line ends after the name, so that bar has 0
  // here.
  EXPECT_EQ(b.sex(), 'F');
  EXPECT_EQ(b.nob(), 1);
  EXPECT_EQ(b.nod(), 0);
  EXPECT_EQ(b.generation(), 0);  // as given
  EXPECT_EQ(b.sequence(), 3u);
  EXPECT_EQ(b.lastNameRank(), 4000000000u);
  EXPECT_EQ(b.relatedLink(), 17u);
  EXPECT_EQ(b.bold(), 1u);
  EXPECT_EQ(b.pointSize(), 9);
  EXPECT_EQ(b.barBorderColor(), 1);
  EXPECT_EQ(b.barShadowColor(), 101);
  EXPECT_EQ(b.shadowDepth(), 2);
  EXPECT_EQ(b.barFillColor(), 102);
  EXPECT_EQ(b.barTextColor(), 117);
  EXPECT_EQ(bar(1).sex(), 0);
  EXPECT_EQ(PendingImages(handle), nullptr);  // timelines carry no pictures

  // Refers to the locked block, so the unlock waits until after the last check.
  TimelineHeader t(MemLock(doc.timeline()));
  ASSERT_EQ(MemSize(doc.timeline()), 180u);
  EXPECT_EQ(t.x(), 10);
  EXPECT_EQ(t.y(), 2000);
  EXPECT_EQ(t.width(), 100);
  EXPECT_EQ(t.height(), 100);
  EXPECT_EQ(t.labelWidth(), 72);
  // The header has no CURY line, and 1997 stands in for it.
  EXPECT_EQ(t.currentYear(), 1997);
  EXPECT_EQ(t.defaultAge(), 90);
  // MINY 1843 goes down to the full decade 1840 and MAXY 1925 goes up to 1930.
  EXPECT_EQ(t.firstYear(), 1840);
  EXPECT_EQ(t.lastYear(), 1930);
  EXPECT_EQ(t.boldYearsEvery(), 100);
  EXPECT_EQ(t.yearLinesEvery(), 10);
  EXPECT_EQ(t.labelYearsEvery(), 50);
  EXPECT_EQ(t.gridEveryBars(), 5);
  EXPECT_EQ(t.gridTop(), 0);
  EXPECT_EQ(t.barHeight(), 11);
  EXPECT_EQ(t.barShadowDepth(), 3);
  EXPECT_EQ(t.textPointSize(), 10);
  EXPECT_EQ(t.legendPointSize(), 8);
  EXPECT_EQ(t.textFontNumber(), 2);
  EXPECT_EQ(t.legendFontNumber(), 1);
  MemUnlock(doc.timeline());
}

TEST_F(HandoffImport, TimelineYearRangeRounding) {
  struct Case {
    const char* header;
    int16_t first, last, current;
  };
  // Years already on a full decade stay as they are. With neither MINY nor a dated bar the first
  // year is 32760, the decade below 32767, the largest 16-bit value. The same 32767 as MAXY stays,
  // because 32770 would not fit.
  const Case cases[] = {
      {"", 32760, 0, 1997},
      {"MINY\t1900\r\nMAXY\t1950\r\nCURY\t2001\r\n", 1900, 1950, 2001},
      {"MINY\t1843\r\nMAXY\t1925\r\n", 1840, 1930, 1997},
      {"MAXY\t32767\r\n", 32760, 32767, 1997},  // rounding up would wrap
  };
  for (const Case& c : cases) {
    ASSERT_EQ(build(Handoff("TIME", "TITLE", {"A"}, c.header)), 0) << c.header;
    TimelineHeader t(MemLock(doc.timeline()));
    EXPECT_EQ(t.firstYear(), c.first) << c.header;
    EXPECT_EQ(t.lastYear(), c.last) << c.header;
    EXPECT_EQ(t.currentYear(), c.current) << c.header;
    MemUnlock(doc.timeline());
  }
}

TEST_F(HandoffImport, TimelineSpanTakesInEveryDatedBar) {
  // Bars 1801..1975 with three people of no years (0 and 0) among them.
  const std::vector<std::string> people = {
      "Anna\t1801\t1870", "Uncle\t0\t0",  "Carl\t1830\t1899", "Aunt\t0\t0",
      "Dora\t1862\t1941", "Cousin\t0\t0", "Emil\t1890\t1975"};
  struct Case {
    const char* header;
    int16_t first, last;
  };
  // The earliest start is 1801, which gives 1800, and the latest stop 1975, which gives 1980. MINY
  // and MAXY can widen this span but not narrow it. If the bars with 0 and 0 counted, the first
  // year would be 0.
  const Case cases[] = {
      {"", 1800, 1980},                              // no MINY/MAXY: the bars
      {"MINY\t1850\r\nMAXY\t1900\r\n", 1800, 1980},  // too narrow: widened
      {"MINY\t1700\r\nMAXY\t2020\r\n", 1700, 2020},  // wider: kept
      {"MAXY\t1990\r\n", 1800, 1990},                // only one given
  };
  for (const Case& c : cases) {
    ASSERT_EQ(build(Handoff("TIME", "TITLE\tSTART\tSTOP", people, c.header)), 0) << c.header;
    TimelineHeader t(MemLock(doc.timeline()));
    EXPECT_EQ(t.firstYear(), c.first) << c.header;
    EXPECT_EQ(t.lastYear(), c.last) << c.header;
    MemUnlock(doc.timeline());
  }
  // Years before Christ round down to the decade before them, not towards 0.
  ASSERT_EQ(build(Handoff("TIME", "TITLE\tSTART\tSTOP", {"Founder\t-503\t-433", "Last\t1900\t1977"},
                          "MINY\t-503\r\nMAXY\t1977\r\n")),
            0);
  TimelineHeader t(MemLock(doc.timeline()));
  // Cutting -503 / 10 towards zero would give -500, which is later than the founder's first year.
  EXPECT_EQ(t.firstYear(), -510);
  EXPECT_EQ(t.lastYear(), 1980);
  MemUnlock(doc.timeline());
}

// Walks a document's picture queue block by block as stored.
struct QueueEntry {
  uint32_t key;
  std::string path;
};
// A block has 8000 bytes, 1000 entries of a 4-byte key and a 4-byte handle. kImageListEnd with
// handle 0 ends the queue. The last entry, 999, links to the next block with key 0, so a block
// takes up to 999 pictures. A document without a queue gives an empty result.
std::vector<std::vector<QueueEntry>> QueueBlocks(MemHandle doc) {
  std::vector<std::vector<QueueEntry>> blocks;
  ImageList* l = PendingImages(doc);
  if (!l) return blocks;
  MemHandle block = l->block;
  while (block) {
    EXPECT_EQ(MemSize(block), 8000u);
    const uint8_t* b = MemLock(block);
    blocks.emplace_back();
    MemHandle next = 0;
    for (uint32_t i = 0; i < 1000; ++i) {
      uint32_t key = rdU32(b, 8 * i);
      MemHandle h = rdU32(b, 8 * i + 4);
      if (key == kImageListEnd) {
        EXPECT_EQ(h, 0u);
        break;
      }
      if (i == 999) {
        EXPECT_EQ(key, 0u);
        next = h;
        break;
      }
      // The path is copied into a string while its block is locked; after the unlock the pointer
      // must not be used.
      blocks.back().push_back({key, reinterpret_cast<const char*>(MemLock(h))});
      MemUnlock(h);
    }
    MemUnlock(block);
    block = next;
  }
  return blocks;
}

TEST_F(HandoffImport, PictureQueueNamesBoxIndexesAndChainsBlocks) {
  ASSERT_EQ(build(Handoff("DESC", "TITLE\tID", {"A\t1", "B\t2"})), 0);
  EXPECT_EQ(PendingImages(handle), nullptr);

  std::vector<std::string> people;
  // 1001 people, of whom only box 1 has no picture, make 1000 pictures: one more than a block
  // holds.
  for (int i = 0; i < 1001; ++i)
    people.push_back("P\t" + std::to_string(i + 1) + "\t" +
                     (i == 1 ? std::string() : "img/p" + std::to_string(i) + ".png"));
  ASSERT_EQ(build(Handoff("DESC", "TITLE\tID\tIMAGE", people)), 0);
  ImageList* l = PendingImages(handle);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->imageCursor, 0u);
  EXPECT_EQ(l->folder, std::filesystem::path(dir.path()).lexically_normal().string());
  auto blocks = QueueBlocks(handle);
  ASSERT_EQ(blocks.size(), 2u);  // the 1000th picture starts the second block
  ASSERT_EQ(blocks[0].size(), 999u);
  ASSERT_EQ(blocks[1].size(), 1u);
  // The key is the box index, not the identifier, which is one higher in this file.
  EXPECT_EQ(blocks[0][0].key, 0u);
  EXPECT_EQ(blocks[0][0].path, "img/p0.png");
  EXPECT_EQ(blocks[0][1].key, 2u);  // box 1 brought no picture
  EXPECT_EQ(blocks[1][0].key, 1000u);
  EXPECT_EQ(blocks[1][0].path, "img/p1000.png");

  // Reading the queue to its end frees it block by block.
  int32_t index = -1, seen = 0;
  std::string path;
  // Peeking leaves the entry in place. Only PopPendingImage moves on, so without it the loop would
  // not end.
  while (PeekPendingImage(handle, index, path)) {
    EXPECT_EQ(path, "img/p" + std::to_string(index) + ".png");
    PopPendingImage(handle);
    ++seen;
  }
  EXPECT_EQ(seen, 1000);
  EXPECT_EQ(PendingImages(handle), nullptr);
}

TEST_F(HandoffImport, QueueGoesWithItsDocumentAndIsReplacedByANewImport) {
  std::string file = Handoff("DESC", "TITLE\tIMAGE", {"A\ta.png", "B\tb.png"});
  ASSERT_EQ(build(file), 0);
  MemHandle first = handle;
  // Keeps the next build from destroying the first document, so two documents have a queue at the
  // same time.
  handle = 0;
  ASSERT_EQ(build(file), 0);
  ASSERT_NE(PendingImages(first), nullptr);
  ASSERT_NE(PendingImages(handle), nullptr);
  DestroyChartDoc(first);  // the destruction hook frees the queue
  EXPECT_EQ(PendingImages(first), nullptr);
  EXPECT_NE(PendingImages(handle), nullptr);

  // A failing import into a document leaves it without a queue.
  ListDestroy(doc.boxes());
  // ImportHandoffFile works on the current document, so that gets a new empty box list before the
  // second import.
  doc.boxes() = ListCreate(500, 150000, "BOXS");
  // The queue of the first import is still there, so its absence below is due to the failed one.
  ASSERT_NE(PendingImages(handle), nullptr);
  FileSpec bad;
  SplitPath(write("LOGO\r\n", "bad.txt"), bad);
  EXPECT_EQ(ImportHandoffFile(bad), kImportBadFile);
  EXPECT_EQ(PendingImages(handle), nullptr);
}

TEST_F(HandoffImport, PictureWithoutIdentifierGetsAnUnusedOne) {
  // Box 0 would get 1 (its picture's number), which box 2 already has.
  ASSERT_EQ(build(Handoff("DESC", "TITLE\tID\tIMAGE\tPARENT",
                          {"A\t\ta.png\t", "B\t\tb.png\t", "C\t1\t\t", "D\t7\t\t3", "E\t\t\t"})),
            0);
  std::set<int32_t> ids;
  // Boxes 0 to 3 must end up with four different identifiers, none of them 0. Which number box 0
  // gets in place of 1 is left open.
  for (int32_t i = 0; i < 4; ++i) ids.insert(box(i).personId());
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_FALSE(ids.count(0));
  EXPECT_EQ(box(4).personId(), 0);  // no picture, no identifier
  // A link to a number that only a picture box got still names nobody.
  EXPECT_EQ(box(3).parentLink(), -1);
  EXPECT_EQ(box(3).personId(), 7);

  // Without a clash the box gets its picture's number.
  ASSERT_EQ(build(Handoff("DESC", "TITLE\tID\tIMAGE", {"A\t5\ta.png", "B\t\tb.png"})), 0);
  // b.png is the second picture, and only identifier 5 is taken.
  EXPECT_EQ(box(1).personId(), 2);
}

TEST_F(HandoffImport, ResolvesPicturePathsAgainstTheFolder) {
  // Relative paths go below the folder, with backslashes turned into slashes. A path that starts
  // with a slash or a drive letter stays as it is, backslashes included. An empty path stays empty
  // and does not become the folder itself.
  const struct {
    const char* path;
    const char* resolved;
  } cases[] = {{"a.png", "/data/kin/a.png"},
               {"img/a.png", "/data/kin/img/a.png"},
               {"img\\a.png", "/data/kin/img/a.png"},
               {"/photos/a.png", "/photos/a.png"},
               {"C:\\photos\\a.png", "C:\\photos\\a.png"},
               {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(ResolveImagePath("/data/kin", c.path), c.resolved) << c.path;
}

TEST_F(HandoffImport, LowMemoryStopsTheImport) {
  std::string file = Handoff("DESC", "TITLE\tIMAGE", {"A\ta.png", "B\tb.png"});
  // The limit lies at 150000 free bytes: one byte less stops the import with 3, exactly that many
  // are enough.
  SetMemFreeSpaceProbe([] { return 149999u; });
  EXPECT_EQ(build(file), 3);
  SetMemFreeSpaceProbe([] { return 150000u; });
  EXPECT_EQ(build(file), 0);
  SetMemFreeSpaceProbe({});

  // Every allocation that can fail, failing in turn: memory short or
  // success, never a crash, and nothing left behind.
  for (int n = 0;; ++n) {
    // In the first round this frees the document that the import above left, so the count below is
    // one without a document.
    close();
    size_t before = MemLiveBlocks();
    // Lets n allocations through, so the failure moves on by one each round until an import
    // reaches its end.
    SetMemFailAfter(n);
    int16_t r = build(file);
    SetMemFailAfter(-1);
    if (r == 0) break;
    EXPECT_EQ(r, 3) << n;
    EXPECT_EQ(MemLiveBlocks(), before) << n;
    // Ends the loop if the import never succeeds.
    ASSERT_LT(n, 100);
  }
}

// Every bundled sample imports as its kind, with every link in range.
TEST_F(HandoffImport, BundledSamples) {
  struct Sample {
    const char* file;
    uint16_t kind;
    int minPeople;
    bool pictures;
  };
  const Sample samples[] = {{"descendant.txt", 1, 10, false},
                            {"pedigree.txt", 3, 10, false},
                            {"single_page_pedigree.txt", 4, 10, false},
                            {"hourglass.txt", 6, 10, false},
                            {"siblings.txt", 7, 10, false},
                            {"timeline.txt", 10, 10, false},
                            {"timeline_descendants.txt", 11, 10, false},
                            {"pictures.txt", 1, 10, true}};
  std::string folder = test::SourceDir() + "/samples";
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.file);
    ASSERT_EQ(buildPath(folder + "/" + s.file), 0);
    EXPECT_EQ(doc.chartKind(), s.kind);
    int32_t n = count();
    EXPECT_GE(n, s.minPeople);
    EXPECT_LE(n, 40);
    // A timeline keeps bar records in its box list, so the checks of tree links below do not apply
    // to it.
    if (IsTimelineKind(s.kind)) {
      for (int32_t i = 0; i < n; ++i) {
        EXPECT_FALSE(text(i).empty());
        EXPECT_LE(bar(i).startYear(), bar(i).stopYear());
      }
      continue;
    }
    // linked counts links, not people: someone with a parent and a spouse adds two.
    int linked = 0, spouses = 0;
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_FALSE(text(i).empty());
      EXPECT_GT(box(i).personId(), 0);
      for (int32_t l : links(i)) {
        EXPECT_GE(l, -1);
        EXPECT_LT(l, n);
        EXPECT_NE(l, i);
        if (l >= 0) ++linked;
      }
      if (box(i).spouseLink() >= 0) ++spouses;
    }
    EXPECT_GE(linked, n - 2);  // everyone but the top of the tree is linked
    EXPECT_GE(doc.maxGeneration(), 2);
    if (s.kind == 1 || s.kind == 6) {
      EXPECT_GT(spouses, 0);
    }
    ImageList* l = PendingImages(handle);
    EXPECT_EQ(l != nullptr, s.pictures);
    if (l) {
      int32_t index;
      std::string path;
      int found = 0;
      // Copied because popping the last picture frees the queue, and l must not be used after
      // that.
      std::string folderCopy = l->folder;
      while (PeekPendingImage(handle, index, path)) {
        EXPECT_TRUE(FileExists(ResolveImagePath(folderCopy, path))) << path;
        EXPECT_LT(index, n);
        PopPendingImage(handle);
        ++found;
      }
      EXPECT_GE(found, 3);
    }
  }
}

TEST_F(HandoffImport, HundredThousandPeople) {
  // A descendant file: person k's parent is person k / 3, spouse pairs in
  // alternate lines.
  const int n = 100000;
  std::string file =
      "LOGO\tx\r\nTYPE\tDESC\r\nHOME\t1\r\nSTRT\tBig\r\nTITLE\tGEN\tID\tPARENT\tSPOUSE\r\n";
  file.reserve(static_cast<size_t>(n) * 40);
  for (int k = 1; k <= n; ++k) {
    // Counts the steps of dividing by 3 until 1 or 0 is left, plus one: 3 has generation 2 and 9
    // has 3. 100000 takes ten steps and has 11, which gives the highest level, 10, at the end.
    int gen = 1;
    for (int v = k; v > 1; v /= 3) ++gen;
    // k / 3 is 0 for persons 1 and 2, who so have no parent. An even k names k + 1 as spouse;
    // 100000 names 100001, who is not in the file.
    file += "Person " + std::to_string(k) +
            "\xC2"
            "1900\t" +
            std::to_string(gen) + "\t" + std::to_string(k) + "\t" + std::to_string(k / 3) + "\t" +
            (k % 2 == 0 ? std::to_string(k + 1) : std::string()) + "\r\n";
  }
  ASSERT_EQ(build(file), 0);
  ASSERT_EQ(count(), n);
  EXPECT_EQ(doc.sourceBox(), 0);
  for (int k : {1, 2, 3, 9, 50000, 99999, 100000}) {
    int32_t i = k - 1;
    EXPECT_EQ(box(i).personId(), k);
    EXPECT_EQ(box(i).parentLink(), k / 3 >= 1 ? k / 3 - 1 : -1) << k;
    // Person k + 1 is the box with index k. An odd person's SPOUSE field is empty and the link
    // stays -1, so the import does not add the way back.
    EXPECT_EQ(box(i).spouseLink(), k % 2 == 0 && k < n ? k : -1) << k;
    EXPECT_EQ(text(i), "Person " + std::to_string(k) + "\r1900");
  }
  EXPECT_EQ(doc.maxGeneration(), 10);
}

}  // namespace
