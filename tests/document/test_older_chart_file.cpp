/*
 * Checks the conversion of older chart files into current chart documents. Tests fill an OldFile,
 * turn it into raw bytes with bytes(), then either write those to a temporary file for
 * ReadChartFile or pass them straight to ReadOlderChartData. The outcome is read back from the
 * current document, so newDoc() has to run before a read; open() does that itself. Documents pile
 * up in the fixture and are destroyed together after the test. The failure tests also compare the
 * count of live memory blocks before and after, to show that a refused file leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/older_chart_file.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "foundation/record_list.h"
#include "print/printer_settings.h"
#include "render/font_table.h"
#include "render/surface.h"
#include "support/fake_printer.h"
#include "support/fixed_metrics_context.h"
#include "support/test_ports.h"

using namespace q;

namespace {

// Lays out an older chart file byte by byte: the 260-byte header (whose last
// bytes overlap the two skipped blocks), the blocks, then the box, caption
// and picture records.
struct OldFile {
  // Field values are those stored in the file, not those of the converted record. Parent and
  // spouse are one-based box numbers with 0 for none: parent 1 is expected back as link 0, and
  // parent 0 as link -1.
  struct Box {
    int16_t x = 0, y = 0, width = 40, height = 20, color = 0;
    uint16_t flags = 0;
    int16_t generation = 0, sequence = 0, parent = 0, spouse = 0;
    int16_t otherSize = 8, firstSize = 10, bold = 0;
    std::string text;
  };
  struct Caption {
    int16_t x = 0, y = 0, width = 60, height = 30, color = 0;
    uint16_t flags = 0;
    std::string font = "Arial";
    int16_t size = 12, bold = 0, centered = 0;
    std::string text;
  };
  struct Picture {
    int16_t x = 0, y = 0, width = 50, height = 50;
    uint16_t flags = 0, corner = 0, onTop = 0;
    std::string data;
  };

  // A default OldFile is a descendant chart of variant 20 with no records. Tests change only the
  // fields they are about, so a new default here shifts the expectations of several tests.
  int16_t pedigree = 0, descendant = 1, orientation = 0, trim = 0;
  uint16_t outside = 0, inside = 0, variant = 20;
  std::string boxFont = "Arial", captionFont = "Arial";
  // The content of these blocks is ignored, but their lengths place everything after them. The
  // damage test computes the first box offset from 5 and 3, so change both places together.
  std::string skippedA = "AAAAA", skippedB = "BBB";
  std::vector<Box> boxes;
  std::vector<Caption> captions;
  std::vector<Picture> pictures;

  // Grows the string with zero bytes when the value would not fit, so wrU16 never writes past the
  // end. In bytes() the header and records already have their full size, and no growth takes
  // place.
  static void put16(std::string& s, size_t off, uint16_t v) {
    if (s.size() < off + 2) s.resize(off + 2);
    wrU16(reinterpret_cast<uint8_t*>(s.data()), off, v);
  }
  // Replaces exactly as many bytes as the text has, so the record keeps its size and later offsets
  // stay right as long as the text fits its field. No terminator is written; the zero bytes the
  // record was filled with follow the name.
  static void putText(std::string& s, size_t off, const std::string& t) {
    s.replace(off, t.size(), t);
  }

  // Builds the file in reading order. The counts come from the vectors, so the result is
  // consistent by construction; tests that need a wrong count or size patch the finished bytes
  // instead.
  std::string bytes() const {
    std::string h(260, '\0');
    put16(h, 0, 0x0400);
    put16(h, 8, static_cast<uint16_t>(pedigree));
    put16(h, 10, static_cast<uint16_t>(boxes.size()));
    put16(h, 12, static_cast<uint16_t>(captions.size()));
    put16(h, 14, static_cast<uint16_t>(pictures.size()));
    put16(h, 20, static_cast<uint16_t>(orientation));
    put16(h, 22, static_cast<uint16_t>(descendant));
    put16(h, 24, static_cast<uint16_t>(trim));
    put16(h, 28, outside);
    put16(h, 30, inside);
    put16(h, 34, variant);
    putText(h, 94, boxFont);
    putText(h, 138, captionFont);
    // The two lengths sit at odd offsets and fill bytes 255 to 258. Byte 259 is therefore the
    // first one after them, and it already belongs to the skipped data.
    put16(h, 255, static_cast<uint16_t>(skippedA.size()));
    put16(h, 257, static_cast<uint16_t>(skippedB.size()));
    // Drops the header's last byte, because the blocks start on it. With the default 5 and 3 bytes
    // the first box begins at 259 + 8 = 267, not at 268.
    std::string out = h.substr(0, 259) + skippedA + skippedB;
    // With both blocks empty the output would be 259 bytes long, so the last header byte is put
    // back to keep the full 260.
    if (out.size() < 260) out += h[259];
    for (const Box& b : boxes) {
      std::string r(46, '\x7F');  // reserved bytes are ignored
      // Array position times two is the offset in the record: parent is entry 8 and lands at 16,
      // spouse at 18. The 0 in entry 5 only holds the place of the flags, which are unsigned and
      // are written at offset 10 afterwards.
      const int16_t v[] = {b.x,         b.y,          b.width,    b.height, b.color,
                           0,           b.generation, b.sequence, b.parent, b.spouse,
                           b.otherSize, b.firstSize,  b.bold};
      for (size_t i = 0; i < std::size(v); ++i) put16(r, 2 * i, static_cast<uint16_t>(v[i]));
      put16(r, 10, b.flags);
      // The carriage return ends the text, so a text must not contain one itself. Line breaks
      // inside a text are stored as tabs.
      out += r + b.text + '\r';
    }
    for (const Caption& c : captions) {
      // Only the first five fields are contiguous; the font name at 12 has room up to the size at
      // 50. Zero filling matters here because it ends the font name.
      std::string r(96, '\0');
      const int16_t v[] = {c.x, c.y, c.width, c.height, c.color};
      for (size_t i = 0; i < std::size(v); ++i) put16(r, 2 * i, static_cast<uint16_t>(v[i]));
      put16(r, 10, c.flags);
      putText(r, 12, c.font);
      put16(r, 50, static_cast<uint16_t>(c.size));
      put16(r, 52, static_cast<uint16_t>(c.bold));
      put16(r, 54, static_cast<uint16_t>(c.centered));
      out += r + c.text + '\r';
    }
    for (const Picture& p : pictures) {
      std::string r(32, '\0');
      const int16_t v[] = {p.x, p.y, p.width, p.height};
      for (size_t i = 0; i < std::size(v); ++i) put16(r, 2 * i, static_cast<uint16_t>(v[i]));
      put16(r, 12, p.flags);
      put16(r, 14, p.corner);
      put16(r, 16, p.onTop);
      // The size is split into two 16-bit halves, low half first. For 70000 bytes the low half is
      // 4464 and the high half 1, since 65536 + 4464 = 70000.
      put16(r, 22, static_cast<uint16_t>(p.data.size() & 0xFFFF));
      put16(r, 24, static_cast<uint16_t>(p.data.size() >> 16));
      // Picture data has no end mark; the size alone tells where the next picture starts.
      out += r + p.data;
    }
    return out;
  }
};

// A descendant chart of three boxes, a caption and a picture.
OldFile sampleFile(size_t pictureBytes = 70000) {
  // The default picture size is above 65535 so that the high half of the stored size is used.
  // Tests that build many files or cut them up pass 64 or 100 instead.
  OldFile f;
  f.orientation = 2;
  f.trim = 4;
  // The low bits hold 2, which is expected back as an outside width of 2. The inside value has no
  // low bits set and is expected as width -1, while its bit 3 gives colour 101 instead of 117.
  f.outside = (1u << 1) | (1u << 4) | (1u << 7) | (1u << 11);
  f.inside = 0x0008;  // no line
  f.boxFont = "Times New Roman";
  f.captionFont = "Courier New";
  OldFile::Box b0;
  b0.x = 100;
  b0.y = -30;
  b0.color = 4;
  // Several settings are packed into one word. By the expected results, the low bits are the
  // shadow depth (1), bit 3 selects shadow colour 101 over 117, bit 8 turns the border on, 2 from
  // bit 9 is the line shape and 3 from bit 12 the line width. Captions and pictures share the
  // shadow and border bits.
  b0.flags = 1 | (1u << 3) | (1u << 8) | (1u << 15) | (2u << 9) | (3u << 12);
  b0.generation = 0;
  b0.sequence = 7;
  b0.otherSize = 8;
  b0.firstSize = 11;
  b0.bold = 1;
  b0.text = "Ann Smith\t1843";
  OldFile::Box b1;
  b1.x = 300;
  b1.y = 200;
  b1.generation = 1;
  b1.sequence = 5;
  // Boxes 1 and 2 name each other as spouses, one-based: 3 here means box 2, and the 2 below means
  // box 1. Box 2 also keeps an empty text, which is expected back as a single space.
  b1.parent = 1;
  b1.spouse = 3;
  b1.text = "Tom";
  OldFile::Box b2;
  b2.generation = 1;
  b2.spouse = 2;
  f.boxes = {b0, b1, b2};
  OldFile::Caption c;
  c.x = 10;
  c.y = 20;
  c.color = 9;
  c.flags = 2 | (1u << 8);
  c.font = "Arial";
  c.size = 14;
  c.bold = 1;
  c.centered = 1;
  c.text = "Family\tReunion";
  f.captions = {c};
  OldFile::Picture p;
  p.x = 500;
  p.y = 600;
  p.width = 80;
  p.height = 90;
  p.flags = 2 | (1u << 3) | (1u << 8);
  p.corner = 5;
  p.onTop = 1;
  p.data.resize(pictureBytes);
  // Multiplying by 7 runs through all 256 byte values before repeating, so from 76 bytes on the
  // data contains a carriage return (75 * 7 = 525 = 2 * 256 + 13). A reader that treated picture
  // data as text would stop there.
  for (size_t i = 0; i < p.data.size(); ++i) p.data[i] = static_cast<char>(i * 7);
  f.pictures = {p};
  return f;
}

FileSpec specOf(const std::string& path) {
  FileSpec f;
  SplitPath(path, f);
  return f;
}

std::vector<uint8_t> recordOf(ListHandle list, int32_t i) {
  std::vector<uint8_t> r(400);
  int16_t n = ListCopyOut(list, i, r.data(), static_cast<int16_t>(r.size()));
  // A negative result is clamped to 0 and gives an empty vector; cast directly to size_t it would
  // ask for an enormous size.
  r.resize(static_cast<size_t>(std::max<int16_t>(n, 0)));
  return r;
}

struct OlderChartTest : ::testing::Test {
  test::ScopedUi scopedUi;
  test::ScopedPrinter printer;
  test::TempDir dir;
  std::vector<MemHandle> docs;

  void SetUp() override {
    test::UseFixedFonts();
    ApplyPreferenceDefaults(prefs());
    // Installed before any document exists, so each document of the test gets its reference
    // context from here. TearDown removes it only after the documents are gone.
    SetReferenceContextFactory(
        [](ChartDocRef) { return std::make_unique<test::FixedMetricsContext>(); });
  }
  void TearDown() override {
    // No document may be current while the documents are destroyed, or the current one would refer
    // to a destroyed handle.
    SetCurrentDoc(0);
    for (MemHandle d : docs) DestroyChartDoc(d);
    SetReferenceContextFactory(nullptr);
  }

  // A current document as the frame makes one before reading a file.
  ChartDocRef newDoc() {
    MemHandle h = NewChartDoc();
    // Recorded at once so that TearDown frees the document even if a later check fails. Earlier
    // documents of the same test stay alive, which is why memory counts are taken after this call.
    docs.push_back(h);
    SetCurrentDoc(h);
    ChartDocRef doc = CurrentDoc();
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(InitPrinterSettings(PrinterBlockOf(doc)), 1);
    InitChartDoc(doc, prefs());
    return doc;
  }

  std::string write(const std::string& data, const std::string& name = "old.cht") {
    std::string path = dir.file(name);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone opens the path. Reusing the default name replaces the previous file.
    std::ofstream(path, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
    return path;
  }

  // Opens the bytes through the chart file reader, as the open command does.
  int16_t open(const std::string& data) {
    newDoc();
    return ReadChartFile(specOf(write(data)));
  }
};

}  // namespace

TEST_F(OlderChartTest, ConvertsEveryRecordFieldByField) {
  OldFile f = sampleFile();
  ASSERT_EQ(open(f.bytes()), 0);
  ChartDocRef doc = CurrentDoc();

  EXPECT_EQ(doc.fileVersion(), kFileVersion);
  EXPECT_EQ(doc.chartKind(), kDescendant);
  // Header values are translated, not copied: orientation 2 becomes 3, and trim 4 becomes 2.
  EXPECT_EQ(doc.orientation(), 3);
  EXPECT_EQ(doc.trimMode(), 2);
  EXPECT_EQ(doc.sourceBox(), 0);
  // A complete conversion marks the chart as changed. The short memory test expects 0 when
  // pictures were lost.
  EXPECT_EQ(doc.modified(), 1);
  EXPECT_EQ(rdU16(doc.headerBytes(), kHdrUnusedOption), 0);
  EXPECT_EQ(doc.maxGeneration(), 1);
  EXPECT_EQ(doc.boxFontNumber(), FontNumberOf("Times New Roman"));
  EXPECT_EQ(doc.captionFontNumber(), FontNumberOf("Courier New"));
  EXPECT_EQ(doc.frameOutside().width(), 2);
  EXPECT_EQ(doc.frameOutside().color(), 117);
  EXPECT_EQ(doc.frameOutside().cornerStyle(), 1);
  EXPECT_NE(doc.frameOutside().cornersOnly(), 0u);
  EXPECT_EQ(doc.frameInside().width(), -1);
  EXPECT_EQ(doc.frameInside().color(), 101);
  // The chart takes the default printer and its page.
  EXPECT_NE(doc.devMode(), 0u);
  EXPECT_NE(doc.pageWidth(), 0);
  EXPECT_NE(ReferenceDC(doc), nullptr);

  ASSERT_EQ(ListCount(doc.boxes()), 3);
  ASSERT_EQ(ListCount(doc.captions()), 1);
  ASSERT_EQ(ListCount(doc.pictures()), 1);
  EXPECT_EQ(ListCount(doc.events()), 0);

  std::vector<uint8_t> r0 = recordOf(doc.boxes(), 0);
  BoxRecord b0(r0.data());
  EXPECT_EQ(b0.x(), 100);
  EXPECT_EQ(b0.y(), -30);
  EXPECT_EQ(b0.borderColor(), 117);           // later variant: black border ...
  EXPECT_EQ(b0.textStyle().fillColor(), 35);  // ... filled with the colour
  EXPECT_EQ(b0.borderWidth(), 1);
  EXPECT_EQ(b0.shadowDepth(), 1);
  EXPECT_EQ(b0.shadowColor(), 101);
  EXPECT_EQ(b0.lineShape(), 2);
  EXPECT_EQ(b0.lineStyle().width(), 3);
  EXPECT_EQ(b0.lineStyle().color(), 101);
  EXPECT_EQ(b0.lineStyle().pattern(), 0);
  EXPECT_EQ(b0.personId(), 0);
  EXPECT_EQ(b0.relatedLink(), 0);
  EXPECT_EQ(b0.sequence(), 7);
  EXPECT_EQ(b0.parentLink(), -1);
  EXPECT_EQ(b0.spouseLink(), -1);
  EXPECT_EQ(b0.spouseALink(), -1);
  EXPECT_EQ(b0.fatherLink(), -1);
  EXPECT_EQ(b0.motherLink(), -1);
  EXPECT_EQ(b0.textStyle().firstTextColor(), 117);
  EXPECT_EQ(b0.textStyle().otherTextColor(), 117);
  EXPECT_EQ(b0.textStyle().firstPointSize(), 11);
  EXPECT_EQ(b0.textStyle().otherPointSize(), 8);
  EXPECT_EQ(b0.textStyle().firstLineBold(), 1u);
  // The tab from the file has become the carriage return that separates lines in a current record.
  EXPECT_EQ(ListRecordText(doc.boxes(), 0, kBoxFixedSize), "Ann Smith\r1843");
  // Measured on the chart's printer: two lines.
  EXPECT_GT(b0.textStyle().lineWidths(0), 0);
  EXPECT_GT(b0.textStyle().lineWidths(1), 0);
  EXPECT_EQ(b0.textStyle().lineWidths(2), 0);

  std::vector<uint8_t> r1 = recordOf(doc.boxes(), 1);
  BoxRecord b1(r1.data());
  EXPECT_EQ(b1.borderWidth(), -1);
  EXPECT_EQ(b1.shadowColor(), 117);
  EXPECT_EQ(b1.lineStyle().color(), 117);
  EXPECT_EQ(b1.borderColor(), 117);
  EXPECT_EQ(b1.textStyle().fillColor(), 12);  // colour index 0
  EXPECT_EQ(b1.personId(), 1);
  EXPECT_EQ(b1.generation(), 1);
  EXPECT_EQ(b1.parentLink(), 0);
  EXPECT_EQ(b1.spouseLink(), 2);
  // Lines are routed: to the spouse, which a box with both draws.
  EXPECT_GT(b1.spouseGeometry().pointCount(), 0);
  EXPECT_EQ(ListRecordText(doc.boxes(), 2, kBoxFixedSize), " ");

  std::vector<uint8_t> rc = recordOf(doc.captions(), 0);
  CaptionRecord c(rc.data());
  EXPECT_EQ(c.x(), 10);
  EXPECT_EQ(c.y(), 20);
  EXPECT_EQ(c.fontNumber(), FontNumberOf("Arial"));
  EXPECT_EQ(c.borderColor(), 117);
  EXPECT_EQ(c.textStyle().fillColor(), 72);
  EXPECT_EQ(c.borderWidth(), 1);
  EXPECT_EQ(c.shadowDepth(), 2);
  EXPECT_EQ(c.shadowColor(), 117);
  EXPECT_EQ(c.pointerSide(), 0);
  EXPECT_EQ(c.pointerWidth(), 1);
  EXPECT_EQ(c.pointerColor(), 117);
  EXPECT_EQ(c.pointerEnd(), 0);
  EXPECT_EQ(c.textStyle().firstPointSize(), 14);
  // An old caption stores a single size, so 14 has to reach both the first line and the others.
  EXPECT_EQ(c.textStyle().otherPointSize(), 14);
  EXPECT_EQ(c.textStyle().firstLineBold(), 1u);
  EXPECT_EQ(c.textStyle().centered(), 1u);
  EXPECT_EQ(ListRecordText(doc.captions(), 0, kCaptionFixedSize), "Family\rReunion");
  EXPECT_GT(c.textStyle().lineWidths(1), 0);

  std::vector<uint8_t> rp = recordOf(doc.pictures(), 0);
  PictureRecord p(rp.data());
  EXPECT_EQ(p.x(), 500);
  EXPECT_EQ(p.y(), 600);
  EXPECT_EQ(p.width(), 80);
  EXPECT_EQ(p.height(), 90);
  EXPECT_EQ(p.borderColor(), 117);
  EXPECT_EQ(p.borderWidth(), 1);
  EXPECT_EQ(p.shadowColor(), 101);
  EXPECT_EQ(p.shadowDepth(), 2);
  EXPECT_EQ(p.cornerStyle(), 5);
  EXPECT_EQ(p.onTop(), 1);
  ASSERT_EQ(MemSize(p.pictureData()), 70000u);  // size has a high half
  const uint8_t* data = MemLock(p.pictureData());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 70000), f.pictures[0].data);
  MemUnlock(p.pictureData());
}

TEST_F(OlderChartTest, ConvertedChartSavesAndReopensInTheCurrentFormat) {
  ASSERT_EQ(open(sampleFile(64).bytes()), 0);
  // A different name from the default of write(), so the saved chart does not overwrite the older
  // file it came from.
  std::string saved = dir.file("new.cht");
  ASSERT_EQ(WriteChartFile(specOf(saved)), kWriteOk);
  newDoc();
  ASSERT_EQ(ReadChartFile(specOf(saved)), kReadOk);
  ChartDocRef doc = CurrentDoc();
  EXPECT_EQ(doc.fileVersion(), kFileVersion);
  EXPECT_EQ(ListCount(doc.boxes()), 3);
  EXPECT_EQ(ListRecordText(doc.boxes(), 0, kBoxFixedSize), "Ann Smith\r1843");
  EXPECT_EQ(ListCount(doc.pictures()), 1);
}

TEST_F(OlderChartTest, ColoursOfTheTwoVariants) {
  // From variant 20 on, as far as the cases go, the colour fills the box and the border stays 117;
  // variants 0 and 19 put it on the border and fill with 102. Index 4 shows the swap: 35 is the
  // fill for variant 20 and the border for variant 0. Captions follow the same rule.
  struct Case {
    uint16_t variant;
    int16_t index;
    uint16_t border, fill;
  } cases[] = {
      {20, 4, 117, 35},
      {0, 4, 35, 102},
      {19, 15, 22, 102},
      {20, 8, 117, 11},
      // An index the old table does not have: a plain black border.
      {20, 16, 117, 102},
      {0, -1, 117, 102},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.variant << " " << k.index);
    OldFile f;
    f.variant = k.variant;
    f.boxes.resize(1);
    f.boxes[0].color = k.index;
    f.captions.resize(1);
    f.captions[0].color = k.index;
    ASSERT_EQ(open(f.bytes()), 0);
    std::vector<uint8_t> b = recordOf(CurrentDoc().boxes(), 0);
    EXPECT_EQ(BoxRecord(b.data()).borderColor(), k.border);
    EXPECT_EQ(BoxRecord(b.data()).textStyle().fillColor(), k.fill);
    std::vector<uint8_t> c = recordOf(CurrentDoc().captions(), 0);
    EXPECT_EQ(CaptionRecord(c.data()).borderColor(), k.border);
    EXPECT_EQ(CaptionRecord(c.data()).textStyle().fillColor(), k.fill);
  }
}

TEST_F(OlderChartTest, ChartKindAndPedigreeLinks) {
  // Flags win; without them box 1's sequence decides.
  struct Case {
    int16_t pedigree, descendant;
    int boxes;
    int16_t sequence1;
    uint16_t kind;
  } cases[] = {
      {1, 1, 3, 9, kPedigree},   {0, 1, 3, 1, kDescendant}, {0, 0, 3, 1, kPedigree},
      {0, 0, 3, 2, kPedigree},   {0, 0, 3, 3, kDescendant}, {0, 0, 1, 1, kDescendant},
      {0, 0, 0, 1, kDescendant},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.pedigree << k.descendant << k.boxes << k.sequence1);
    OldFile f;
    f.pedigree = k.pedigree;
    f.descendant = k.descendant;
    f.boxes.resize(static_cast<size_t>(k.boxes));
    if (k.boxes > 1) f.boxes[1].sequence = k.sequence1;
    ASSERT_EQ(open(f.bytes()), 0);
    EXPECT_EQ(CurrentDoc().chartKind(), k.kind);
  }

  // In a pedigree the old parent links point the other way round.
  OldFile f;
  f.pedigree = 1;
  f.boxes.resize(3);
  // Both boxes name box 0 as their parent. After conversion box 0 holds the links instead, the
  // first of the two as father and the second as mother, and neither keeps a parent link.
  f.boxes[1].parent = 1;
  f.boxes[2].parent = 1;
  ASSERT_EQ(open(f.bytes()), 0);
  ListHandle boxes = CurrentDoc().boxes();
  std::vector<uint8_t> b0 = recordOf(boxes, 0), b1 = recordOf(boxes, 1), b2 = recordOf(boxes, 2);
  EXPECT_EQ(BoxRecord(b0.data()).fatherLink(), 1);
  EXPECT_EQ(BoxRecord(b0.data()).motherLink(), 2);
  EXPECT_EQ(BoxRecord(b1.data()).parentLink(), -1);
  EXPECT_EQ(BoxRecord(b2.data()).parentLink(), -1);
}

TEST_F(OlderChartTest, MissingFontsAskForBoxAndCaptionRecordFontsOnly) {
  OldFile f;
  f.boxFont = "Old Box Face";
  // The header's caption font is missing too, yet no question is expected for it; the default font
  // is taken silently. The questions come in order, box font first.
  f.captionFont = "Old Caption Default";
  f.boxes.resize(1);
  f.captions.resize(1);
  f.captions[0].font = "Old Caption Face";
  ASSERT_EQ(open(f.bytes()), 0);
  EXPECT_EQ(scopedUi.ui.fontQuestions,
            (std::vector<std::string>{"Old Box Face", "Old Caption Face"}));
  ChartDocRef doc = CurrentDoc();
  EXPECT_EQ(doc.captionFontNumber(), defaultFontNumber());
  // The name fields name the font finally used.
  EXPECT_EQ(doc.boxFontName().str(), FontNameOf(doc.boxFontNumber()));
}

TEST_F(OlderChartTest, DamagedFilesAreRefusedAndLeaveTheDocumentAsItWas) {
  const std::string good = sampleFile(100).bytes();
  // Patches a fresh copy each time, so every case has just one fault and the faults cannot mask
  // each other.
  auto with16 = [&](size_t off, uint16_t v) {
    std::string s = good;
    OldFile::put16(s, off, v);
    return s;
  };
  // 259 header bytes plus the two skipped blocks of 5 and 3 bytes give 267; the text follows the
  // 46-byte record at 313.
  const size_t firstBox = 259 + 5 + 3;
  const size_t firstText = firstBox + 46;
  struct Case {
    const char* what;
    std::string data;
  };
  // Links are one-based, so with three boxes 4 is the first number out of range; 0xFFFE is -2 as a
  // signed value. With two captions claimed, the second would swallow the picture record up to the
  // carriage return in its data, leaving 24 bytes where a picture needs 32. A high half of 1 turns
  // the picture size of 100 into 65636.
  std::vector<Case> cases = {
      {"empty", ""},
      {"header cut short", good.substr(0, 200)},
      {"negative box count", with16(10, 0xFFFF)},
      {"negative picture count", with16(14, 0x8000)},
      {"more boxes than stored", with16(10, 40)},
      {"more captions than stored", with16(12, 2)},
      {"skipped blocks past the end", with16(255, 0xFFFF)},
      {"box text without its end", good.substr(0, firstText + 5)},
      {"parent beyond the boxes", with16(firstBox + 16, 4)},
      {"negative parent", with16(firstBox + 16, 0xFFFE)},
      {"spouse beyond the boxes", with16(firstBox + 18, 9)},
      {"picture data past the end", good.substr(0, good.size() - 1)},
      {"picture size with a high half", with16(good.size() - 100 - 32 + 24, 1)},
  };
  {
    // A text too long for one record.
    OldFile f;
    f.boxes.resize(1);
    // This file is complete and its counts are right, so it can be refused only for the length of
    // the text.
    f.boxes[0].text = std::string(32600, 'x');
    cases.push_back({"text too long for a record", f.bytes()});
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ChartDocRef doc = newDoc();
    // Counted after newDoc() so that the document's own blocks are in the baseline. A refusal must
    // give back whatever the reader allocated and leave the handles in the document untouched.
    size_t live = MemLiveBlocks();
    MemHandle devMode = doc.devMode();
    EXPECT_EQ(ReadOlderChartData(k.data), kReadDamaged);
    EXPECT_EQ(MemLiveBlocks(), live);
    EXPECT_EQ(doc.boxes(), 0u);
    EXPECT_EQ(doc.chartKind(), kNoChartKind);
    EXPECT_EQ(doc.devMode(), devMode);
  }
  EXPECT_TRUE(scopedUi.ui.fontQuestions.empty());

  // Every shorter piece of a good file is refused as well.
  for (size_t n = 0; n < good.size(); n += (n < 400 ? 1 : 7)) {
    newDoc();
    size_t live = MemLiveBlocks();
    ASSERT_EQ(ReadOlderChartData(std::string_view(good).substr(0, n)), kReadDamaged) << n;
    EXPECT_EQ(MemLiveBlocks(), live) << n;
  }
  // The file reader refuses what cannot be opened.
  newDoc();
  EXPECT_EQ(ReadOlderChartFile(specOf(dir.file("missing.cht"))), kReadDamaged);
}

TEST_F(OlderChartTest, ShortMemoryKeepsThePicturesReadSoFar) {
  OldFile f = sampleFile(100);
  // Three pictures let memory run out between them, so that a partial result can hold fewer than
  // were stored.
  f.pictures.push_back(f.pictures[0]);
  f.pictures.push_back(f.pictures[0]);
  const std::string data = f.bytes();
  bool sawPictureResult = false;
  // Moves the point of failure on by one with each pass. Result 5 means nothing was kept, 2 that
  // boxes are complete but pictures are missing, and 0 that all went well.
  for (int n = 0; n < 40; ++n) {
    ChartDocRef doc = newDoc();
    size_t live = MemLiveBlocks();
    SetMemFailAfter(n);
    int16_t r = ReadOlderChartData(data);
    // Lifted before any check, because a failing ASSERT leaves the test at once and TearDown would
    // then run with allocations still failing.
    SetMemFailAfter(-1);
    ASSERT_TRUE(r == 0 || r == 2 || r == 5) << n << " " << r;
    if (r == 5) {
      EXPECT_EQ(MemLiveBlocks(), live) << n;
      EXPECT_EQ(doc.boxes(), 0u);
    }
    if (r == 2) {
      sawPictureResult = true;
      EXPECT_LT(ListCount(doc.pictures()), 3);
      EXPECT_EQ(ListCount(doc.boxes()), 3);
      EXPECT_EQ(doc.modified(), 0);
    }
  }
  // Without this the test could pass with the loop never reaching a failure among the pictures,
  // and the checks for result 2 would not have run.
  EXPECT_TRUE(sawPictureResult);
}

// Writes the fuzz seeds: QUORREL_SEED_DIR=fuzz/corpus/older_chart_file
//   build/test_document --gtest_also_run_disabled_tests --gtest_filter='*WriteOlderSeeds'
TEST_F(OlderChartTest, DISABLED_WriteOlderSeeds) {
  // The directory has to exist already, since opening a stream creates the file but not its
  // folder.
  const char* out = std::getenv("QUORREL_SEED_DIR");
  ASSERT_NE(out, nullptr);
  auto put = [&](const std::string& name, const std::string& data) {
    std::ofstream(std::string(out) + "/" + name, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
  };
  const std::string good = sampleFile(64).bytes();
  put("sample.cht", good);
  OldFile pedigree;
  pedigree.pedigree = 1;
  pedigree.boxes.resize(3);
  pedigree.boxes[1].parent = 1;
  pedigree.boxes[2].parent = 1;
  pedigree.boxes[0].text = "Root\tline";
  put("pedigree.cht", pedigree.bytes());
  // Even without records this is 267 bytes long, as the default skipped blocks are still written.
  put("header-only.cht", OldFile{}.bytes());
  // The sample is 632 bytes long here, so the cut at 316 falls three characters into the first
  // box's text.
  put("truncated.cht", good.substr(0, good.size() / 2));
  put("empty.cht", "");
}
