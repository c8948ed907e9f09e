/*
 * Pins down the chart document's memory layout, starting values and ownership. DocFixture gives
 * its tests a fresh, locked and initialised document; they write through named accessors and read
 * the raw bytes back, or check the defaults, the check word and the number of live blocks. The
 * last test works without the fixture and follows lock counts as the current document changes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "support/test_ports.h"

using namespace q;

namespace {

struct DocFixture : ::testing::Test {
  void SetUp() override {
    test::UseFixedFonts();
    ApplyPreferenceDefaults(p);
    handle = NewChartDoc();
    // A failure here skips the test body but not TearDown, which is why TearDown tests the handle.
    ASSERT_NE(handle, 0u);
    doc = ChartDocRef(MemLock(handle));
    InitChartDoc(doc, p);
  }
  void TearDown() override {
    // A test that destroys the document itself sets the handle to 0, so that it is not unlocked
    // and destroyed twice.
    if (handle) {
      MemUnlock(handle);
      DestroyChartDoc(handle);
    }
  }
  Preferences p;
  MemHandle handle = 0;
  ChartDocRef doc;
};

}  // namespace

TEST_F(DocFixture, HeaderFieldsLandAtTheirFileOffsets) {
  // Each named field written through its accessor appears at its offset.
  struct Case {
    const char* name;
    uint32_t offset;
    int width;
  };
  const Case cases[] = {{"fileVersion", 0, 2},      {"checkWord", 2, 2},      {"chartKind", 154, 2},
                        {"orientation", 156, 2},    {"trimMode", 158, 2},     {"dragMode", 160, 2},
                        {"colorGroupCount", 188, 2}, {"sourceBox", 252, 4},   {"cgWho", 288, 2},
                        {"boxPointSize1", 302, 2},  {"boxPointSize2", 308, 2}, {"boxFontNumber", 352, 2},
                        {"captionFontNumber", 456, 2}, {"eventFontNumber", 510, 2},
                        {"cleanUpSplit", 512, 2},   {"printFlag", 580, 2},    {"pageOption", 584, 2},
                        {"devMode", 676, 4},        {"boxes", 684, 4},        {"events", 696, 4},
                        {"boxesBytes", 700, 4},     {"pictureCount", 716, 4}};
  const Layout& l = ChartHeader::layout();
  EXPECT_EQ(l.size, 720);
  for (const Case& c : cases) {
    const FieldDesc* found = nullptr;
    // The table is matched by name against the layout's own descriptors; the accessors are tried
    // on a few fields further down.
    for (const FieldDesc& f : l.fields)
      if (std::strcmp(f.name, c.name) == 0) found = &f;
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(found->offset, c.offset) << c.name;
  }
  doc.sourceBox() = 0x11223344;
  doc.pictureCount() = 0x55667788;
  doc.chartKind() = 0xA1B2;
  uint8_t* h = doc.headerBytes();
  // The header does not start the document block but lies 556 bytes into it, so offsets from h and
  // from doc.p differ.
  EXPECT_EQ(h - doc.p, 556);
  EXPECT_EQ(rdU32(h, 252), 0x11223344u);
  EXPECT_EQ(rdU32(h, 716), 0x55667788u);
  // The low byte comes first: 0xA1B2 is stored as B2, A1.
  EXPECT_EQ(h[154], 0xB2);
  EXPECT_EQ(h[155], 0xA1);
  doc.colorGroups(5).textColor() = 0x1234;
  // The groups follow the two-byte count at 188, so they begin at 190; group 5 lies 5 * 10 bytes
  // on, and its text colour 6 bytes into the group.
  EXPECT_EQ(rdU16(h, 190 + 50 + 6), 0x1234);
  doc.pageSetup().printableWidth() = 540;
  EXPECT_EQ(rdU16(h, 588 + 36), 540);
  doc.referenceDC() = 77;
  // Counted from the start of the document, beyond the header, which ends at 556 + 720 = 1276.
  EXPECT_EQ(rdU32(doc.p, 1360), 77u);
  // 77 is a made-up value, cleared again before TearDown destroys the document.
  doc.referenceDC() = 0;
}

TEST_F(DocFixture, RecordLayoutsHaveTheirSizesAndOffsets) {
  EXPECT_EQ(BoxRecord::kSize, 308);
  EXPECT_EQ(TimelineBarRecord::kSize, 72);
  EXPECT_EQ(CaptionRecord::kSize, 236);
  EXPECT_EQ(PictureRecord::kSize, 88);
  EXPECT_EQ(EventRecord::kSize, 188);
  EXPECT_EQ(TimelineHeader::kSize, 180);
  uint8_t b[308] = {};
  BoxRecord box(b);
  box.motherLink() = -1;
  box.textStyle().lineWidths(49) = 77;
  box.parentGeometry().pointY(3) = 9;
  box.lineStyle().endMark() = 3;
  EXPECT_EQ(rdI32(b, 184), -1);
  // Entry 49 of the two-byte widths lies 98 bytes into the array, which starts 20 bytes into the
  // style at 188. That is offset 306, the last two bytes of the 308-byte record.
  EXPECT_EQ(rdI16(b, 188 + 20 + 98), 77);
  // Points take 8 bytes, x before y, so the y of point 3 is at 132 + 4 + 24 + 4 = 164.
  EXPECT_EQ(rdI32(b, 132 + 4 + 3 * 8 + 4), 9);
  EXPECT_EQ(rdU16(b, 56), 3);
  uint8_t c[236] = {};
  CaptionRecord cap(c);
  cap.pointerTip(1) = 5;
  cap.fontName() = "Liberation Sans";
  EXPECT_EQ(rdI32(c, 216), 5);
  EXPECT_STREQ(reinterpret_cast<char*>(c + 40), "Liberation Sans");
  uint8_t t[72] = {};
  TimelineBarRecord bar(t);
  bar.nameWidth() = -2;
  // Read as signed, since the width may hold a negative value; it fills the last two bytes of the
  // 72-byte record.
  EXPECT_EQ(rdI16(t, 70), -2);
  uint8_t e[188] = {};
  EventRecord ev(e);
  ev.textStyle().fillColor() = 102;
  EXPECT_EQ(rdU16(e, 68), 102);
}

TEST_F(DocFixture, NewDocumentStartingValues) {
  EXPECT_EQ(doc.zoom(), 1);
  EXPECT_EQ(doc.printScale(), 100);
  EXPECT_EQ(doc.fileVersion(), 1280);
  // A new document has kind 0xFFFF, not 0, and the next test expects a name for that value too.
  EXPECT_EQ(doc.chartKind(), 0xFFFF);
  EXPECT_EQ(doc.pageOption(), 1);
  // The list handles start at zero, so a test has to create a list before it puts records in.
  EXPECT_EQ(doc.boxes(), 0u);
  EXPECT_EQ(doc.captions(), 0u);
  EXPECT_EQ(doc.pictures(), 0u);
  EXPECT_EQ(doc.events(), 0u);
  EXPECT_EQ(doc.boxPointSize1(), 9);
  EXPECT_EQ(doc.boxBold(), 1);
  EXPECT_EQ(doc.defaultShadowDepth(), 3);
  EXPECT_EQ(doc.connectLine().color(), 110);
  EXPECT_EQ(doc.parentLine().color(), 113);
  EXPECT_EQ(doc.captionDefaults(2), 0xFFFF);
  EXPECT_EQ(doc.eventDefaults(4), 1);
  EXPECT_EQ(doc.pictureDefaults(3), 3);
  EXPECT_EQ(doc.frameOutside().width(), -1);
  // Read by its raw offset in the header instead of through an accessor.
  EXPECT_EQ(rdU16(doc.headerBytes(), kHdrUnusedOption), 1);
  EXPECT_EQ(doc.boxFontNumber(), defaultFontNumber());
}

TEST_F(DocFixture, CheckWordAndKinds) {
  doc.chartKind() = 3;
  doc.orientation() = 3;
  doc.pictureDefaults(4) = 0;
  // The expected values agree with a sum of file version, kind, orientation and this picture
  // default: 1280 + 3 + 3 + 0 = 1286. With 0xFFFF the sum is 66821, and less 65536 that leaves
  // 1285.
  EXPECT_EQ(ChartCheckWord(doc), 1286);
  doc.pictureDefaults(4) = 0xFFFF;
  EXPECT_EQ(ChartCheckWord(doc), 1285);  // modulo 65536
  for (uint16_t k : {2, 5, 8, 9, 0xFFFF}) EXPECT_STREQ(ChartKindName(k), "Descendant");
  EXPECT_STREQ(ChartKindName(7), "Pedigree with Siblings");
  EXPECT_TRUE(IsTimelineKind(10));
  EXPECT_TRUE(IsTimelineKind(11));
  EXPECT_FALSE(IsTimelineKind(1));
}

TEST_F(DocFixture, DestructionFreesEveryBlockItOwns) {
  // SetUp has already allocated the document, so the count to return to is one lower than the
  // present one.
  size_t before = MemLiveBlocks() - 1;  // the document itself
  doc.boxes() = ListCreate(500, 150000, "BOXS");
  doc.captions() = ListCreate(10, 1000, "CAPS");
  doc.pictures() = ListCreate(10, 1000, "PICT");
  doc.events() = ListCreate(10, 1000, "EVEN");
  doc.timeline() = MemAlloc(180);
  doc.devMode() = MemAlloc(64);
  doc.devNames() = MemAlloc(16);
  doc.undo() = MemAlloc(32);
  doc.hScrollBar() = MemAlloc(8);
  uint8_t pic[88] = {};
  // This block is reachable only through the picture record, so freeing the list alone would leave
  // it live and spoil the final count.
  PictureRecord(pic).pictureData() = MemAlloc(1000);
  ListPut(doc.pictures(), 0, pic, 88, nullptr);
  ListPut(doc.pictures(), 1, pic + 0, 88, nullptr);
  PictureRecord(pic).pictureData() = 0;  // a record without picture data
  ListPut(doc.pictures(), 1, pic, 88, nullptr);
  // Made current so that the test can check that destruction also clears the current handle.
  SetCurrentDoc(handle);
  EXPECT_EQ(CurrentDoc().p, doc.p);
  ChartFileOf(handle).name = "family";
  // Gives back the lock taken in SetUp before the block is destroyed.
  MemUnlock(handle);
  DestroyChartDoc(handle);
  handle = 0;
  EXPECT_EQ(CurrentDocHandle(), 0u);
  EXPECT_EQ(MemLiveBlocks(), before);
}

TEST(CurrentDoc, ScopeRestoresThePreviousDocument) {
  MemHandle a = NewChartDoc(), b = NewChartDoc();
  SetCurrentDoc(a);
  {
    CurrentDocScope scope(b);
    EXPECT_EQ(CurrentDocHandle(), b);
    // The scope holds one lock on its document while it lasts and gives it back at the closing
    // brace.
    EXPECT_EQ(MemLockCount(b), 1);
  }
  EXPECT_EQ(CurrentDocHandle(), a);
  EXPECT_EQ(MemLockCount(b), 0);
  // Setting no current document drops the lock on a, so both documents are unlocked when they are
  // destroyed.
  SetCurrentDoc(0);
  EXPECT_EQ(MemLockCount(a), 0);
  DestroyChartDoc(a);
  DestroyChartDoc(b);
}
