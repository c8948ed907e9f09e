/*
 * Builds small charts in memory, writes them into a temporary folder and reads them back,
 * comparing bytes, document fields and the number of live memory blocks. The file functions work
 * on the current document, so the helpers make a new document current before they fill or read it.
 * The damage tests take a good saved file, change chosen bytes at computed positions and expect
 * result 5 with nothing left allocated. The save tests go through SaveChartFile, where a failure
 * must keep both the old file and the document's unsaved state.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "foundation/messages.h"
#include "foundation/record_list.h"
#include "print/printer_settings.h"
#include "render/font_table.h"
#include "support/fake_printer.h"
#include "support/test_ports.h"

using namespace q;

namespace {

// The result of ReadWholeFile is not looked at, so a failed read shows only in the comparison that
// the caller makes.
std::string readBytes(const std::string& path) {
  std::string s;
  ReadWholeFile(path, s);
  return s;
}

// An existing file is emptied first. The stream is a temporary, so it is flushed and closed when
// the statement ends, and the next line can already open the file. Binary mode keeps CR and LF
// bytes as given.
void writeBytes(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
}

FileSpec specOf(const std::string& path) {
  FileSpec f;
  SplitPath(path, f);
  return f;
}

// TearDown destroys the documents before the members go, so the fake printer and the fake user
// interface are still in place at that time. Several documents can exist at once; only the current
// one is written or read.
struct ChartFileTest : ::testing::Test {
  test::ScopedUi scopedUi;
  test::ScopedPrinter printer;
  test::TempDir dir;
  Preferences p;
  // Handles that TearDown destroys. A test that destroys a document itself has to take its handle
  // out of here, or it would be destroyed twice.
  std::vector<MemHandle> docs;

  void SetUp() override {
    test::UseFixedFonts();
    ApplyPreferenceDefaults(p);
  }
  void TearDown() override {
    SetCurrentDoc(0);
    for (MemHandle d : docs) DestroyChartDoc(d);
  }

  // A new current document as the frame makes one, without lists.
  ChartDocRef newDoc() {
    // The handle is recorded at once, so the document is freed whatever follows. It must be
    // current before CurrentDoc can give the reference through which the printer blocks and the
    // preferences are filled in.
    MemHandle h = NewChartDoc();
    docs.push_back(h);
    SetCurrentDoc(h);
    ChartDocRef doc = CurrentDoc();
    EXPECT_EQ(InitPrinterSettings(PrinterBlockOf(doc)), 1);
    InitChartDoc(doc, p);
    return doc;
  }

  // The first number is the slot capacity: 500 box slots make a table of 2000 bytes, 10 slots one
  // of 40. The reader checks the four-letter kind, so each tag must fit its list. Handles already
  // in the document are overwritten without being freed, so call this once on a new document.
  void addLists(ChartDocRef doc, int32_t boxSlots = 500) {
    doc.boxes() = ListCreate(boxSlots, 150000, "BOXS");
    doc.captions() = ListCreate(10, 1000, "CAPS");
    doc.pictures() = ListCreate(10, 1000, "PICT");
    doc.events() = ListCreate(10, 1000, "EVEN");
  }

  // A tree chart with linked boxes, a caption, a picture and an event, and
  // some reserved bytes set so that their keeping shows.
  ChartDocRef treeChart() {
    ChartDocRef doc = newDoc();
    addLists(doc);
    doc.chartKind() = kDescendant;
    doc.orientation() = 3;
    // Numbers are looked up in the font table in force at this moment. Saving adds the names, by
    // which a later reader finds the fonts again.
    doc.boxFontNumber() = static_cast<uint16_t>(FontNumberOf("Arial"));
    doc.captionFontNumber() = static_cast<uint16_t>(FontNumberOf("Liberation Serif"));
    doc.eventFontNumber() = static_cast<uint16_t>(FontNumberOf("DejaVu Sans"));
    // A box index, so it must stay below the three boxes made here; one of the damage cases sets
    // it to 3.
    doc.sourceBox() = 1;
    doc.headerBytes()[256] = 0x5A;  // reserved
    doc.headerBytes()[570] = 0xA5;  // reserved
    for (int i = 0; i < 3; ++i) {
      uint8_t rec[BoxRecord::kSize] = {};
      BoxRecord box(rec);
      box.x() = 100 * i;
      box.parentLink() = i == 0 ? -1 : 0;
      // Links are box indexes and -1 means none. In a zeroed record they would all point to box 0,
      // so each one is set. Boxes 1 and 2 keep box 0 as their parent.
      box.spouseLink() = box.spouseALink() = box.fatherLink() = box.motherLink() = -1;
      rec[30] = static_cast<uint8_t>(0x40 + i);  // reserved
      // The CR parts the name from the years. Byte E9 lies above the ASCII range, so a change of
      // text encoding on the way through the file would show.
      std::string text = "Person " + std::to_string(i) + "\r1900-1970 \xE9";
      ListPut(doc.boxes(), i, rec, BoxRecord::kSize, text.c_str());
    }
    uint8_t cap[CaptionRecord::kSize] = {};
    CaptionRecord(cap).fontNumber() = static_cast<uint16_t>(FontNumberOf("Liberation Mono"));
    ListPut(doc.captions(), 0, cap, CaptionRecord::kSize, "A caption");
    uint8_t pic[PictureRecord::kSize] = {};
    // The first byte repeats the block size, so the reading test finds 40 both as the size and as
    // the contents. Afterwards the record holds the handle, and nothing here frees the block.
    MemHandle data = MemAlloc(40);
    MemLock(data)[0] = 40;
    MemUnlock(data);
    PictureRecord(pic).pictureData() = data;
    ListPut(doc.pictures(), 0, pic, PictureRecord::kSize, nullptr);
    uint8_t ev[EventRecord::kSize] = {};
    EventRecord(ev).year() = 1914;
    ListPut(doc.events(), 0, ev, EventRecord::kSize, "War");
    return doc;
  }

  // A timeline needs its 180-byte header block besides the four lists. Its bars lie in the same
  // list that holds the boxes of a tree.
  ChartDocRef timelineChart() {
    ChartDocRef doc = newDoc();
    addLists(doc);
    doc.chartKind() = kTimeline;
    doc.timeline() = MemAlloc(TimelineHeader::kSize);
    // Points into the locked block, so it must not be used after MemUnlock.
    TimelineHeader t(MemLock(doc.timeline()));
    t.legendFontNumber() = static_cast<uint16_t>(FontNumberOf("Liberation Sans"));
    t.textFontNumber() = static_cast<uint16_t>(FontNumberOf("Times New Roman"));
    t.firstYear() = 1850;
    MemUnlock(doc.timeline());
    uint8_t bar[TimelineBarRecord::kSize] = {};
    TimelineBarRecord(bar).startYear() = 1870;
    ListPut(doc.boxes(), 0, bar, TimelineBarRecord::kSize, "Someone");
    return doc;
  }

  // Calls WriteChartFile and not SaveChartFile, so the bytes are checked apart from messages and
  // the modified flag. A failed write is recorded, but the path is still returned and the test
  // goes on.
  std::string save(const std::string& name) {
    std::string path = dir.file(name);
    EXPECT_EQ(WriteChartFile(specOf(path)), 0);
    return path;
  }

  // Reads into a fresh document; the document is current afterwards.
  int16_t open(const std::string& path) {
    // The earlier document stays allocated. A block count taken before this call therefore grows
    // by the new document and its printer blocks.
    newDoc();
    return ReadChartFile(specOf(path));
  }
};

// Where the parts of a saved file lie.
struct FileMap {
  // The lists lie in the order boxes, captions, pictures, events. Behind them comes the picture
  // data, a 4-byte size and then that many bytes for each picture.
  size_t lists[4] = {};
  size_t pictures = 0;
  // Adds up the sizes stated in the header without checking them, so it needs an undamaged file.
  // The lists of a tree begin at 720 plus the two printer block sizes at 676 and 680; a timeline
  // adds 180. The four list sizes are the words at 700, 704, 708 and 712.
  explicit FileMap(const std::string& data) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(data.data());
    size_t pos = kHeaderSize + (IsTimelineKind(rdU16(b, 154)) ? TimelineHeader::kSize : 0) +
                 rdU32(b, 676) + rdU32(b, 680);
    for (int k = 0; k < 4; ++k) {
      lists[k] = pos;
      pos += rdU32(b, 700 + 4 * k);
    }
    pictures = pos;
  }
};

// The pointer holds until the string changes its length, so callers ask for it again after a
// resize or append.
uint8_t* bytesOf(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

}  // namespace

TEST_F(ChartFileTest, SavedChartOpensAndSavesToTheSameBytes) {
  for (bool timeline : {false, true}) {
    SCOPED_TRACE(timeline ? "timeline" : "tree");
    // Both builders leave their chart current, so the returned reference is not needed.
    timeline ? timelineChart() : treeChart();
    std::string first = save("first.cht");
    // ChartFileSize leaves out the 4-byte size in front of each picture's data, while
    // ChartFileBytes counts it. The tree has one picture, so they differ by 4; the timeline has
    // none, so they agree.
    EXPECT_EQ(FileByteSize(first), ChartFileSize() + 4 * ListCount(CurrentDoc().pictures()));
    EXPECT_EQ(FileByteSize(first), ChartFileBytes());
    ASSERT_EQ(open(first), 0);
    ChartDocRef doc = CurrentDoc();
    if (!timeline) {
      EXPECT_EQ(doc.boxFontNumber(), FontNumberOf("Arial"));
      EXPECT_EQ(doc.captionFontNumber(), FontNumberOf("Liberation Serif"));
    } else {
      TimelineHeader t(MemLock(doc.timeline()));
      EXPECT_EQ(t.textFontNumber(), FontNumberOf("Times New Roman"));
      EXPECT_EQ(t.firstYear(), 1850);
      MemUnlock(doc.timeline());
    }
    EXPECT_EQ(ListCount(doc.boxes()), timeline ? 1 : 3);
    // This saves the document that was read, not the one built above, so a field lost in reading
    // makes the two files differ.
    std::string second = save("second.cht");
    EXPECT_EQ(readBytes(first), readBytes(second));
    EXPECT_TRUE(scopedUi.ui.fontQuestions.empty());
  }
}

TEST_F(ChartFileTest, ReadingKeepsReservedBytesFontsAndPictures) {
  treeChart();
  std::string path = save("c.cht");
  ASSERT_EQ(open(path), 0);
  ChartDocRef doc = CurrentDoc();
  EXPECT_EQ(doc.headerBytes()[256], 0x5A);
  EXPECT_EQ(doc.headerBytes()[570], 0xA5);
  EXPECT_EQ(doc.sourceBox(), 1);
  EXPECT_EQ(ListRecordText(doc.boxes(), 2, kBoxFixedSize), "Person 2\r1900-1970 \xE9");
  uint8_t cap[CaptionRecord::kSize];
  ListCopyOut(doc.captions(), 0, cap, CaptionRecord::kSize);
  // treeChart set only the font number of the caption. The name was filled in on the way through
  // the file.
  EXPECT_EQ(CaptionRecord(cap).fontName().str(), "Liberation Mono");
  EXPECT_EQ(CaptionRecord(cap).fontNumber(), FontNumberOf("Liberation Mono"));
  uint8_t pic[PictureRecord::kSize];
  ListCopyOut(doc.pictures(), 0, pic, PictureRecord::kSize);
  // A new handle for a block that the reader allocated.
  MemHandle data = PictureRecord(pic).pictureData();
  ASSERT_EQ(MemSize(data), 40u);
  EXPECT_EQ(MemLock(data)[0], 40);
  MemUnlock(data);
  // The list blocks keep spare room beyond what is in use.
  EXPECT_EQ(MemSize(doc.boxes()), ListBytesUsed(doc.boxes()) + kListReadSpare);
  // The printer's blocks came back as the program's own blocks.
  EXPECT_EQ(DevNamesDevice(doc.devNames()), "Office Laser");
  EXPECT_EQ(MemSize(doc.devMode()), kDevModeSize);
  // A file never carries handles: list fields and picture handles are 0.
  std::string bytes = readBytes(path);
  for (uint32_t off = 684; off < 700; off += 4) EXPECT_EQ(rdU32(bytesOf(bytes), off), 0u);
}

TEST_F(ChartFileTest, FileSizesOfNewCharts) {
  ChartDocRef doc = newDoc();
  addLists(doc);
  doc.chartKind() = kPedigree;
  std::string tree = save("tree.cht");
  uint64_t setup = MemSize(doc.devMode()) + MemSize(doc.devNames());
  // An empty list with 10 slots takes 68 bytes: 28 of list header and 10 slots of 4. There are
  // three of these besides the box list, and 720 is the file header.
  EXPECT_EQ(FileByteSize(tree), 720 + setup + ListBytesUsed(doc.boxes()) + 3 * 68);
  EXPECT_EQ(FileByteSize(tree), ChartFileSize());
  EXPECT_EQ(FileByteSize(tree), ChartFileBytes());
  doc.chartKind() = kTimeline;
  // Only the kind and this block are new, so the file must grow by exactly the 180 bytes of the
  // timeline header.
  doc.timeline() = MemAlloc(TimelineHeader::kSize);
  std::string timeline = save("timeline.cht");
  EXPECT_EQ(FileByteSize(timeline), FileByteSize(tree) + 180);
}

TEST_F(ChartFileTest, FileTypeByFirstWord) {
  struct Case {
    std::string bytes;
    int16_t type;
  };
  // The first word is little-endian: bytes 00 05 are 0x0500 and 00 04 are 0x0400, both type 1, and
  // the letters LO give 2. Files shorter than two bytes give -1. The length is passed to
  // std::string because the leading zero byte would otherwise end the text.
  const Case cases[] = {{std::string("\x00\x05", 2) + "rest", 1},
                        {std::string("\x00\x04", 2), 1},
                        {"LO\tDESC", 2},
                        {std::string("\x00\x06", 2), -1},
                        {"x", -1},
                        {"", -1}};
  for (const Case& c : cases) {
    std::string path = dir.file("t.bin");
    writeBytes(path, c.bytes);
    EXPECT_EQ(ChartFileType(specOf(path)), c.type) << c.bytes.size();
  }
  EXPECT_EQ(ChartFileType(specOf(dir.file("missing.cht"))), -2);
  ShowChartFileMessage(-2, true);
  ShowChartFileMessage(-1, true);
  ASSERT_EQ(scopedUi.ui.messages.size(), 2u);
  EXPECT_EQ(scopedUi.ui.messages[0].text, "File not found.");
  EXPECT_EQ(scopedUi.ui.messages[1].text, "The file is not a valid chart file.");
}

TEST_F(ChartFileTest, NewerVersionAndCheckWord) {
  treeChart();
  std::string good = readBytes(save("c.cht"));

  std::string newer = good;
  // ChartFileType answers -1 for this word, but the reader answers 1, so a newer file can be told
  // from a damaged one.
  wrU16(bytesOf(newer), 0, 0x0600);
  writeBytes(dir.file("newer.cht"), newer);
  size_t live = MemLiveBlocks();
  EXPECT_EQ(open(dir.file("newer.cht")), 1);
  EXPECT_EQ(CurrentDoc().boxes(), 0u);

  std::string kind = good;
  // The kind is changed alone, with nothing else in the header adjusted to it, and that is enough
  // for the file to be refused.
  kind[154] = static_cast<char>(kind[154] + 1);
  writeBytes(dir.file("kind.cht"), kind);
  EXPECT_EQ(open(dir.file("kind.cht")), 5);
  ChartDocRef doc = CurrentDoc();
  // The OR of the five handles is 0 only if each of them is 0.
  EXPECT_EQ(doc.boxes() | doc.captions() | doc.pictures() | doc.events() | doc.timeline(), 0u);
  // Only the two documents (and their printer blocks) were added.
  EXPECT_EQ(MemLiveBlocks(), live + 2 * 3);

  // Only the version word: still a newer file, not a damaged one.
  writeBytes(dir.file("newer2.cht"), std::string("\x00\x06", 2));
  EXPECT_EQ(open(dir.file("newer2.cht")), 1);
}

TEST_F(ChartFileTest, DamagedFilesAreRefusedWithoutLeaks) {
  treeChart();
  std::string good = readBytes(save("c.cht"));
  FileMap map(good);
  const size_t boxes = map.lists[0], captions = map.lists[1];
  // Gives the file position of a slot. A list block starts with its header, followed by one 4-byte
  // offset for each slot.
  auto slot = [&](size_t list, int i) { return list + kListHeaderSize + 4u * i; };
  // Slot offsets count from the start of the list block, not of the file, so the block's position
  // is added. The record found there begins with its 16-bit length.
  const size_t box0 = boxes + rdU32(bytesOf(good), slot(boxes, 0));

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // Offset 0 of a list block holds the used end, 8 the kind, 12 the capacity and 16 the count.
  // Many values go just past what the chart holds: count 501 with 500 slots, link or source box 3
  // with three boxes, 41 bytes for a picture of 40. The box table ends at 28 + 4 * 500 = 2028, so
  // offset 30 points into the table itself.
  const std::vector<Case> cases = {
      {"empty", [](std::string& s) { s.clear(); }},
      {"half header", [](std::string& s) { s.resize(400); }},
      {"header only", [](std::string& s) { s.resize(720); }},
      {"inside boxes", [&](std::string& s) { s.resize(box0 + 10); }},
      {"last byte missing", [](std::string& s) { s.pop_back(); }},
      {"boxes size past end", [](std::string& s) { wrU32(bytesOf(s), 700, 0x7FFFFFF0); }},
      {"boxes size wraps", [](std::string& s) { wrU32(bytesOf(s), 700, 0xFFFFFFFF); }},
      {"device mode past end", [](std::string& s) { wrU32(bytesOf(s), 676, 0x10000000); }},
      {"usedEnd differs",
       [&](std::string& s) { wrU32(bytesOf(s), boxes, rdU32(bytesOf(s), boxes) - 4); }},
      {"wrong kind", [&](std::string& s) { std::memcpy(&s[captions + 8], "BOXS", 4); }},
      {"count above capacity", [&](std::string& s) { wrI32(bytesOf(s), boxes + 16, 501); }},
      {"negative capacity", [&](std::string& s) { wrI32(bytesOf(s), boxes + 12, -1); }},
      {"table past block", [&](std::string& s) { wrI32(bytesOf(s), boxes + 12, 1 << 28); }},
      {"offset past block", [&](std::string& s) { wrU32(bytesOf(s), slot(boxes, 1), 0x00FFFFFF); }},
      {"offset in table", [&](std::string& s) { wrU32(bytesOf(s), slot(boxes, 1), 30); }},
      {"empty slot below count", [&](std::string& s) { wrU32(bytesOf(s), slot(boxes, 1), 0); }},
      {"slot beyond count", [&](std::string& s) { wrU32(bytesOf(s), slot(boxes, 7), 2028); }},
      {"overlapping records",
       [&](std::string& s) {
         // Record 1 now starts 4 bytes into record 0. Both offsets lie inside the block, so a
         // check of the range alone would not notice.
         wrU32(bytesOf(s), slot(boxes, 1), rdU32(bytesOf(s), slot(boxes, 0)) + 4);
       }},
      {"record length 0", [&](std::string& s) { wrI16(bytesOf(s), box0, 0); }},
      {"record length 32767", [&](std::string& s) { wrI16(bytesOf(s), box0, 32767); }},
      {"record below fixed size", [&](std::string& s) { wrI16(bytesOf(s), box0, 300); }},
      {"text without end", [&](std::string& s) { s[box0 + rdI16(bytesOf(s), box0) - 1] = 'x'; }},
      {"parent link out of range", [&](std::string& s) { wrI32(bytesOf(s), box0 + 168, 3); }},
      {"mother link below -1", [&](std::string& s) { wrI32(bytesOf(s), box0 + 184, -2); }},
      {"source box out of range", [](std::string& s) { wrI32(bytesOf(s), 252, 3); }},
      {"picture size past end", [&](std::string& s) { wrU32(bytesOf(s), map.pictures, 41); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a new copy, so the changes do not add up.
    std::string bad = good;
    c.damage(bad);
    writeBytes(dir.file("bad.cht"), bad);
    newDoc();
    // Counted after newDoc, so the document and its printer blocks are not taken for leftovers of
    // the failed read.
    size_t live = MemLiveBlocks();
    EXPECT_EQ(ReadChartFile(specOf(dir.file("bad.cht"))), 5);
    EXPECT_EQ(MemLiveBlocks(), live);
    ChartDocRef doc = CurrentDoc();
    // Lists read before the damaged part have to be freed and their fields cleared as well, or the
    // document would keep handles of freed blocks.
    EXPECT_EQ(doc.boxes() | doc.captions() | doc.pictures() | doc.events() | doc.timeline(), 0u);
  }
}

TEST_F(ChartFileTest, PictureOfSizeZeroAndWrongPictureCount) {
  treeChart();
  std::string bytes = readBytes(save("c.cht"));
  FileMap map(bytes);
  // Drop the picture's 40 bytes and store its size as 0; say 2 pictures.
  bytes.resize(map.pictures);
  bytes.append(4, '\0');
  // The word at 716 is the header's picture count. The picture list still holds one record, and
  // the file must open all the same.
  wrU32(bytesOf(bytes), 716, 2);
  writeBytes(dir.file("p.cht"), bytes);
  ASSERT_EQ(open(dir.file("p.cht")), 0);
  uint8_t pic[PictureRecord::kSize];
  ListCopyOut(CurrentDoc().pictures(), 0, pic, PictureRecord::kSize);
  // A picture of size 0 gets no block, so a handle of 0 is a normal value in a picture record.
  EXPECT_EQ(PictureRecord(pic).pictureData(), 0u);
  EXPECT_EQ(scopedUi.ui.beeps, std::vector<unsigned>{10});
}

TEST_F(ChartFileTest, ShortMemoryWhileReading) {
  treeChart();
  std::string path = save("c.cht");
  bool sawPictureResult = false;
  for (int n = 0; n < 12; ++n) {
    newDoc();
    size_t live = MemLiveBlocks();
    // Set after newDoc, so only the reader's own allocations run short. Each round lets one more
    // succeed, which moves the failure further into the file.
    SetMemFailAfter(n);
    int16_t r = ReadChartFile(specOf(path));
    SetMemFailAfter(-1);
    ASSERT_TRUE(r == 0 || r == 2 || r == 5) << r;
    // After 2 the document may keep the parts already read, so the block count is compared for 5
    // only.
    if (r == 5) {
      EXPECT_EQ(MemLiveBlocks(), live) << n;
    }
    sawPictureResult |= r == 2;
  }
  // At least one round has to fail at the point that gives 2, or the test would miss that path.
  EXPECT_TRUE(sawPictureResult);
}

TEST_F(ChartFileTest, RandomDamageNeverCrashesOrLeaks) {
  treeChart();
  std::string good = readBytes(save("c.cht"));
  // The fixed seed gives the same damage on every run, so a failing round can be repeated.
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    std::string bad = good;
    // One to eight bytes are replaced, all behind the 720-byte header, so the damage falls on the
    // printer blocks, the lists and the picture data.
    int flips = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < flips; ++i)
      bad[720 + rng() % (bad.size() - 720)] = static_cast<char>(rng());
    // Every third round also cuts the file short, possibly to nothing.
    if (round % 3 == 0) bad.resize(rng() % bad.size());
    if (round % 50 == 0) {
      // Every fiftieth round puts up to 3999 random bytes in place of the whole chart, header
      // included.
      bad.resize(rng() % 4000);
      for (char& c : bad) c = static_cast<char>(rng());
    }
    writeBytes(dir.file("r.cht"), bad);
    newDoc();
    size_t live = MemLiveBlocks();
    int16_t r = ReadChartFile(specOf(dir.file("r.cht")));
    ASSERT_TRUE(r == 0 || r == 1 || r == 2 || r == 5) << r;
    if (r != 0 && r != 2) {
      EXPECT_EQ(MemLiveBlocks(), live);
    }
    // Whatever was accepted can be saved again.
    if (r == 0) {
      EXPECT_EQ(WriteChartFile(specOf(dir.file("again.cht"))), 0);
    }
    // Freed in each round, so 300 documents do not pile up. The document stops being current
    // before it is destroyed, and its handle leaves docs so that TearDown does not destroy it
    // again.
    SetCurrentDoc(0);
    DestroyChartDoc(docs.back());
    docs.pop_back();
  }
}

TEST_F(ChartFileTest, MissingFontIsAskedOncePerName) {
  test::FixedFontCatalog catalog;
  catalog.list.push_back("Gone Sans");
  catalog.list.push_back("Lost Serif");
  catalog.list.push_back("Caption Face");
  BuildFontTable(catalog);
  // Built while the three extra faces are in the font table, since only then do their names have
  // numbers.
  ChartDocRef doc = treeChart();
  doc.boxFontNumber() = static_cast<uint16_t>(FontNumberOf("Gone Sans"));
  doc.captionFontNumber() = static_cast<uint16_t>(FontNumberOf("Caption Face"));
  uint8_t cap[CaptionRecord::kSize] = {};
  // The same face as the document's box font: two uses of one name, but one question.
  CaptionRecord(cap).fontNumber() = static_cast<uint16_t>(FontNumberOf("Gone Sans"));
  ListPut(doc.captions(), 0, cap, CaptionRecord::kSize, "one");
  CaptionRecord(cap).fontNumber() = static_cast<uint16_t>(FontNumberOf("Lost Serif"));
  ListPut(doc.captions(), 1, cap, CaptionRecord::kSize, "two");
  std::string path = save("fonts.cht");

  test::UseFixedFonts();  // the three faces are not installed here
  const int serif = FontNumberOf("Liberation Serif");
  scopedUi.ui.missingFontAnswer = serif;
  ASSERT_EQ(open(path), 0);
  // Caption Face is missing too, but as the document's own caption font it is not asked about; it
  // becomes the default font, as checked below.
  EXPECT_EQ(scopedUi.ui.fontQuestions, (std::vector<std::string>{"Gone Sans", "Lost Serif"}));
  doc = CurrentDoc();
  EXPECT_EQ(doc.boxFontNumber(), serif);
  EXPECT_EQ(doc.boxFontName().str(), "Liberation Serif");
  EXPECT_EQ(doc.captionFontNumber(), defaultFontNumber());
  ListCopyOut(doc.captions(), 1, cap, CaptionRecord::kSize);
  EXPECT_EQ(CaptionRecord(cap).fontNumber(), serif);

  // Opened again, even under another letter case, nothing more is asked.
  std::string bytes = readBytes(path);
  // The box font name starts at byte 312 of the header. The new spelling has the same nine
  // letters, so the bytes after it stay as they were.
  std::memcpy(&bytes[312], "GONE SANS", 9);
  writeBytes(dir.file("upper.cht"), bytes);
  ASSERT_EQ(open(dir.file("upper.cht")), 0);
  EXPECT_EQ(scopedUi.ui.fontQuestions.size(), 2u);
  EXPECT_EQ(CurrentDoc().boxFontNumber(), serif);
}

TEST_F(ChartFileTest, SaveSetsFileStateOnlyWhenWritten) {
  ChartDocRef doc = treeChart();
  doc.modified() = 1;
  std::string target = dir.file("kept.cht");
  writeBytes(target, "old contents");

  // A file size limit makes the writes fail part way.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit goes down, because an ordinary process cannot raise a lowered hard limit
  // again. 1000 bytes hold the header of 720 but not the box list, whose table alone takes 2000.
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  // With the signal ignored, a write past the limit returns an error and does not end the process.
  bool saved = SaveChartFile(specOf(target));
  // Lifted before the checks, as the limit holds for every file the process writes, a redirected
  // test log included.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_DFL);

  EXPECT_FALSE(saved);
  EXPECT_EQ(readBytes(target), "old contents");
  // The one entry is the old chart, so no half-written file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator{}),
            1);
  // A size limit is not a full disk: the message names the file and the cause.
  ASSERT_EQ(scopedUi.ui.messages.size(), 1u);
  EXPECT_EQ(scopedUi.ui.messages[0].number, kMsgWriteFailed);
  EXPECT_EQ(scopedUi.ui.messages[0].text,
            "Quorrel could not write the file \"" + target + "\": File too large.");
  EXPECT_EQ(doc.modified(), 1);
  EXPECT_EQ(doc.hasFile(), 0);
  EXPECT_TRUE(ChartFileOf(CurrentDocHandle()).empty());

  // A folder that cannot be made fails the same way.
  writeBytes(dir.file("plain"), "x");
  EXPECT_FALSE(SaveChartFile(specOf(dir.file("plain/sub/c.cht"))));

  // The same target without the limit. Only now do the modified flag, hasFile and the remembered
  // path change.
  ASSERT_TRUE(SaveChartFile(specOf(target)));
  EXPECT_EQ(doc.modified(), 0);
  EXPECT_EQ(doc.hasFile(), 1);
  EXPECT_EQ(JoinPath(ChartFileOf(CurrentDocHandle())), target);
  EXPECT_EQ(ChartFileType(specOf(target)), 1);
}

TEST_F(ChartFileTest, SaveKeepsPermissionsAndLinksAndRefusesWhatIsNoFile) {
  namespace fs = std::filesystem;
  ChartDocRef doc = treeChart();
  // A private chart stays private.
  std::string priv = save("private.cht");
  fs::permissions(priv, fs::perms(0600));
  ASSERT_TRUE(SaveChartFile(specOf(priv)));
  EXPECT_EQ(fs::status(priv).permissions(), fs::perms(0600));
  const std::string saved = readBytes(priv);

  // Saving through a link replaces the chart it points to.
  fs::create_symlink("private.cht", dir.file("link.cht"));
  // The old text is put back so that the comparison below proves that the save reached this file.
  writeBytes(priv, "old contents");
  ASSERT_TRUE(SaveChartFile(specOf(dir.file("link.cht"))));
  EXPECT_TRUE(fs::is_symlink(dir.file("link.cht")));
  EXPECT_EQ(readBytes(priv), saved);
  EXPECT_EQ(fs::status(priv).permissions(), fs::perms(0600));

  // A pipe, a device and a folder are never replaced; the message names them.
  ASSERT_EQ(mkfifo(dir.file("pipe.cht").c_str(), 0600), 0);
  fs::create_directory(dir.file("folder.cht"));
  writeBytes(dir.file("plain"), "x");
  struct Case {
    std::string target, why;
  } cases[] = {{dir.file("pipe.cht"), "Not a regular file"},
               {"/dev/full", "Not a regular file"},
               {dir.file("folder.cht"), "Is a directory"},
               {dir.file("plain/c.cht"), "Not a directory"}};
  doc.modified() = 1;
  for (const Case& c : cases) {
    // The fake collects messages, so it is emptied to find exactly one for each case.
    scopedUi.ui.messages.clear();
    EXPECT_FALSE(SaveChartFile(specOf(c.target))) << c.target;
    ASSERT_EQ(scopedUi.ui.messages.size(), 1u);
    EXPECT_EQ(scopedUi.ui.messages[0].number, kMsgWriteFailed);
    EXPECT_EQ(scopedUi.ui.messages[0].text,
              "Quorrel could not write the file \"" + c.target + "\": " + c.why + ".");
    EXPECT_EQ(doc.modified(), 1);
  }
  // Putting a new file in the target's place would have turned the pipe and the device into
  // regular files.
  EXPECT_TRUE(fs::is_fifo(dir.file("pipe.cht")));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(fs::is_empty(dir.file("folder.cht")));
  EXPECT_EQ(readBytes(dir.file("plain")), "x");

  // Only a full disk gives the disk-space message.
  FileFailure full;
  // Filled in by hand to check the wording for ENOSPC, which does not name the file.
  full.set("/x.cht", ENOSPC);
  scopedUi.ui.messages.clear();
  ShowWriteFailure(full);
  ASSERT_EQ(scopedUi.ui.messages.size(), 1u);
  EXPECT_EQ(scopedUi.ui.messages[0].text, "There is not enough free space on the disk");
}

TEST_F(ChartFileTest, ReadOnlyFolderIsNamedAndKeepsTheOldChart) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  namespace fs = std::filesystem;
  treeChart();
  fs::create_directory(dir.file("ro"));
  std::string target = dir.file("ro/kept.cht");
  writeBytes(target, "old contents");
  // The chart itself stays writable. Without write permission on the folder, though, no file can
  // be created or renamed in it.
  fs::permissions(dir.file("ro"), fs::perms(0555));
  EXPECT_FALSE(SaveChartFile(specOf(target)));
  // Given back before the checks, because files in the folder cannot be deleted without it.
  fs::permissions(dir.file("ro"), fs::perms(0755));
  ASSERT_EQ(scopedUi.ui.messages.size(), 1u);
  EXPECT_EQ(scopedUi.ui.messages[0].text,
            "Quorrel could not write the file \"" + target + "\": Permission denied.");
  EXPECT_EQ(readBytes(target), "old contents");
}

TEST_F(ChartFileTest, ChartTooLargeToOpenAgainIsNotSaved) {
  ChartDocRef doc = treeChart();
  // Two pictures of 2.2 GB: the file would pass the 4 GiB the reader takes.
  // The blocks are never touched, so they cost address space only.
  for (int i = 1; i <= 2; ++i) {
    // 2200 << 20 is 2,306,867,200, too large for a signed 32-bit number but not for an unsigned
    // one. One such picture stays below 4,294,967,296 bytes; two make 4,613,734,400.
    MemHandle data = MemAlloc(2200u << 20);
    if (!data) GTEST_SKIP() << "no room for the large blocks";
    uint8_t pic[PictureRecord::kSize] = {};
    PictureRecord(pic).pictureData() = data;
    ListPut(doc.pictures(), i, pic, PictureRecord::kSize, nullptr);
  }
  EXPECT_GT(ChartFileBytes(), kMaxChartFileBytes);
  std::string target = dir.file("big.cht");
  writeBytes(target, "old contents");
  doc.modified() = 1;
  EXPECT_FALSE(SaveChartFile(specOf(target)));
  ASSERT_EQ(scopedUi.ui.messages.size(), 1u);
  EXPECT_EQ(scopedUi.ui.messages[0].number, kMsgSaveTooLarge);
  // The old bytes and the single folder entry show that the refusal left the disk as it was.
  EXPECT_EQ(readBytes(target), "old contents");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator{}),
            1);
  EXPECT_EQ(doc.modified(), 1);
}

// Writes the sample charts that the fuzz corpus and the command-line checks
// start from: QUORREL_SEED_DIR=... test_document
// --gtest_also_run_disabled_tests --gtest_filter='*WriteSeedCharts'
TEST_F(ChartFileTest, DISABLED_WriteSeedCharts) {
  const char* out = std::getenv("QUORREL_SEED_DIR");
  ASSERT_NE(out, nullptr);
  // WriteChartFile takes the current document, so each write has to follow its builder directly.
  treeChart();
  EXPECT_EQ(WriteChartFile(specOf(std::string(out) + "/tree.cht")), 0);
  timelineChart();
  EXPECT_EQ(WriteChartFile(specOf(std::string(out) + "/timeline.cht")), 0);
  ChartDocRef doc = newDoc();
  // With 10 slots in place of 500 the empty box list takes 68 bytes instead of 2028.
  addLists(doc, 10);
  doc.chartKind() = kPedigree;
  EXPECT_EQ(WriteChartFile(specOf(std::string(out) + "/empty.cht")), 0);
}

TEST_F(ChartFileTest, FuzzCorpusReadsWithoutLeaks) {
  int files = 0;
  for (const auto& e :
       std::filesystem::directory_iterator(test::SourceDir() + "/fuzz/corpus/chart_file")) {
    SCOPED_TRACE(e.path().string());
    newDoc();
    size_t live = MemLiveBlocks();
    int16_t r = ReadChartFile(specOf(e.path().string()));
    EXPECT_TRUE(r == 0 || r == 1 || r == 5) << r;
    if (r != 0) {
      EXPECT_EQ(MemLiveBlocks(), live);
    }
    ++files;
  }
  // Without this an empty folder would pass with nothing read.
  EXPECT_GE(files, 3);
}
