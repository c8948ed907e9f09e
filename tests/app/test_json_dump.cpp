/*
 * Checks the JSON dump of a chart document: how Windows-1252 text becomes UTF-8 and which field
 * names and values appear for a small timeline chart.
 */
#include <gtest/gtest.h>

#include "app/json_dump.h"
#include "document/preferences.h"
#include "foundation/record_list.h"
#include "support/test_ports.h"

using namespace q;

TEST(JsonDump, TextIsDecodedFromWindows1252) {
  // Bytes 0x80 to 0x9F are where Windows-1252 departs from Latin-1, so 0x80 must become the euro
  // sign, while 0xE9 keeps its number as U+00E9.
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9 \x80 \x93x\x94"), "caf\u00E9 \u20AC \u201Cx\u201D");
  EXPECT_EQ(Cp1252ToUtf8("\x84\x85\x8A\x9F\xFF"), "\u201E\u2026\u0160\u0178\u00FF");
  EXPECT_EQ(Cp1252ToUtf8("\x81"), "\u0081");  // undefined in the code page
}

TEST(JsonDump, FieldsByNameWithoutReservedBytes) {
  test::UseFixedFonts();
  Preferences p;
  ApplyPreferenceDefaults(p);
  MemHandle h = NewChartDoc();
  ChartDocRef doc(MemLock(h));
  InitChartDoc(doc, p);
  doc.chartKind() = kTimeline;
  doc.timeline() = MemAlloc(TimelineHeader::kSize);
  doc.boxes() = ListCreate(10, 1000, "BOXS");
  uint8_t bar[TimelineBarRecord::kSize] = {};
  TimelineBarRecord(bar).startYear() = 1901;
  // The quote and carriage return need JSON escapes, and byte 0x85 must come out as an ellipsis.
  ListPut(doc.boxes(), 0, bar, TimelineBarRecord::kSize, "Ann \"Nan\"\rLine\x85");
  // Dumped while the block is still locked, since doc works on the locked memory.
  std::string json = DumpChartJson(doc);
  MemUnlock(h);
  DestroyChartDoc(h);

  for (const char* part : {"{\"header\":{\"fileVersion\":1280,", "\"chartKind\":10,",
                           "\"document\":{\"maxGeneration\":0,", "\"timeline\":{\"x\":0,",
                           "\"boxes\":[{\"recordLength\":", "\"startYear\":1901,",
                           "\"text\":\"Ann \\\"Nan\\\"\\rLine\u2026\"", "\"captions\":[]",
                           "\"pictures\":[]", "\"events\":[]}"})
    EXPECT_NE(json.find(part), std::string::npos) << part;
  EXPECT_EQ(json.find("reserved"), std::string::npos);
  EXPECT_EQ(json.find("personId"), std::string::npos);  // bars are not tree boxes
}
