/*
 * Exports sample charts and small hand-made ones through the Qt devices to image, metafile, SVG
 * and PDF files, to the clipboard and to print jobs, then reads the results back byte by byte,
 * with Qt's readers or with outside programs. The fixture installs the fonts and devices once for
 * the suite, and for each test keeps the handles of its charts and a temporary directory.
 * ExportChartFile takes a chart's handle, while the passes and measuring calls take the current
 * document, so the tests make a chart current before they use those. Checks that depend on an
 * outside program are skipped where it is not installed.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "app/export_cli.h"
#include "app/headless.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "pictures/dib.h"
#include "pictures/picture.h"
#include "platform/export_devices.h"
#include "platform/image_loader.h"
#include "platform/png_export.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_draw_context.h"
#include "platform/qt_ports.h"
#include "platform/qt_printing.h"
#include "platform/reference_context.h"
#include "print/export.h"
#include "print/printer_settings.h"
#include "render/chart_index.h"
#include "render/palette.h"
#include "render/render_pass.h"
#include "render/surface.h"
#include "render/text_block.h"
#include "support/test_ports.h"
#include "tree/start_commands.h"

using namespace q;

namespace q::test {
void UseQtPrinters(bool on);
}

namespace {

struct ExportTest : ::testing::Test {
  // Runs once before the first test of the suite, as the font table and the factories are shared
  // by the whole process and hold nothing that belongs to a single chart.
  static void SetUpTestSuite() {
    QtFontCatalog catalog;
    BuildFontTable(catalog);
    InstallReferenceContextFactory();
    InstallQtExportDevices();
  }
  void SetUp() override {
    test::UseQtPrinters(true);
    ApplyPreferenceDefaults(prefs());
  }
  void TearDown() override {
    // The current document may be one of the charts about to be destroyed, so it is cleared first.
    SetCurrentDoc(0);
    for (MemHandle h : docs) DestroyChartDoc(h);
    test::UseQtPrinters(false);
  }
  // A sample built and laid out as a new chart of its kind.
  MemHandle Sample(const std::string& name) {
    // A failed build is recorded as a test failure and handed back as 0, because the ASSERT macros
    // cannot be used in a function that returns a value. Callers stop on 0 themselves.
    MemHandle h = BuildOrOpenChart(test::SourceDir() + "/samples/" + name);
    EXPECT_NE(h, 0u);
    if (!h) return 0;
    docs.push_back(h);
    LayOutNewChart(h);
    return h;
  }
  // An empty chart of pages w x h with one plain box.
  MemHandle Plain(int32_t pageW, int32_t pageH, int32_t boxX, int32_t boxY) {
    MemHandle h = NewChartDoc();
    docs.push_back(h);
    // The new chart stays current after the return, so callers can go straight on with
    // CurrentDoc(). The place of the one box decides how many pages the chart has.
    SetCurrentDoc(h);
    ChartDocRef doc = CurrentDoc();
    InitChartDoc(doc, prefs());
    doc.boxes() = ListCreate(10, 2000, "BOXS");
    doc.captions() = ListCreate(10, 2000, "CAPS");
    doc.pictures() = ListCreate(10, 2000, "PICT");
    doc.chartKind() = kDescendant;
    doc.pageWidth() = static_cast<uint16_t>(pageW);
    doc.pageHeight() = static_cast<uint16_t>(pageH);
    // A width of -1 switches a frame line off, so a chart has a frame only after FrameOn.
    doc.frameOutside().width() = -1;
    doc.frameInside().width() = -1;
    CreateReferenceContext(doc);
    uint8_t buf[BoxRecord::kSize] = {};
    BoxRecord b(buf);
    b.x() = boxX;
    b.y() = boxY;
    b.width() = 60;
    b.height() = 20;
    // Index 0 is this very box, so a link without a target has to hold -1.
    b.parentLink() = b.spouseLink() = b.spouseALink() = -1;
    b.fatherLink() = b.motherLink() = -1;
    b.borderWidth() = -1;
    b.borderColor() = 102;
    b.textStyle().fillColor() = 40;
    b.textStyle().firstPointSize() = 9;
    b.textStyle().otherPointSize() = 9;
    b.textStyle().firstTextColor() = 117;
    b.textStyle().otherTextColor() = 117;
    EXPECT_TRUE(ListPut(doc.boxes(), 0, buf, BoxRecord::kSize, "Ann"));
    return h;
  }
  void FrameOn(ChartDocRef doc) {
    doc.frameOutside().width() = 1;
    doc.frameOutside().color() = 117;
    doc.frameOutside().cornerStyle() = 1;
    doc.frameOutside().cornersOnly() = 0;
  }
  static std::string Read(const std::string& path) {
    std::string s;
    ReadWholeFile(path, s);
    return s;
  }

  // The charts TearDown destroys. A test that builds one without Sample or Plain has to add its
  // handle here, as the wall chart test does.
  std::vector<MemHandle> docs;
  test::TempDir dir;
};

// The records of an enhanced metafile, walked from the header to the end
// record; empty when a size does not add up.
struct EmfRecord {
  uint32_t type, size, offset;
};
std::vector<EmfRecord> WalkEmf(const std::string& f) {
  std::vector<EmfRecord> out;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(f.data());
  // The header is the first record: type 1, the signature at byte 40, the file's size at 48 and
  // the number of records at 52. The check for 88 bytes comes first, so that all of these reads
  // stay inside the string.
  if (f.size() < 88 || rdU32(p, 0) != 1 || std::memcmp(p + 40, " EMF", 4) != 0) return {};
  if (rdU32(p, 48) != f.size()) return {};
  uint32_t at = 0;
  while (at + 8 <= f.size()) {
    uint32_t type = rdU32(p, at), size = rdU32(p, at + 4);
    // A size below 8 would not even cover the type and size fields, and a size of 0 would keep the
    // loop on the same record for ever. Records are whole 32-bit words, hence the test for a
    // multiple of 4.
    if (size < 8 || size % 4 || at + size > f.size()) return {};
    out.push_back({type, size, at});
    at += size;
    if (type == 14) break;  // EMR_EOF
  }
  // The end record has to close the file exactly. Bytes after it, or a walk that runs out of data
  // without meeting it, count as a broken file.
  if (at != f.size() || out.empty() || out.back().type != 14) return {};
  // The header's count includes the header itself and the end record, both of which are in out.
  if (rdU32(p, 52) != out.size()) return {};
  return out;
}

}  // namespace

TEST_F(ExportTest, SampleChartsExportToEveryFormat) {
  MemHandle h = Sample("descendant.txt");
  ASSERT_NE(h, 0u);
  std::string error;
  // The ending of the name picks the format, and a.DIB checks that capitals are accepted too.
  for (const char* name : {"a.png", "a.bmp", "a.DIB", "a.emf", "a.svg", "a.pdf"}) {
    EXPECT_EQ(ExportChartFile(dir.file(name), h, error), 0) << name << ": " << error;
    EXPECT_GT(FileByteSize(dir.file(name)), 100u) << name;
  }
  Size bitmap;
  {
    CurrentDocScope s(h);
    bitmap = BitmapPassSize(CurrentDoc());
  }
  QImage png(QString::fromStdString(dir.file("a.png")));
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.width(), bitmap.cx);
  EXPECT_EQ(png.height(), bitmap.cy);
  // Something was drawn, and the far corner of the page area is paper.
  int dark = 0;
  // Looks at every third pixel of every third row, so the count of dark pixels is about a ninth of
  // what the whole image holds.
  for (int y = 0; y < png.height(); y += 3)
    for (int x = 0; x < png.width(); x += 3) dark += qGray(png.pixel(x, y)) < 128;
  EXPECT_GT(dark, 50);
  EXPECT_EQ(png.pixel(png.width() - 1, png.height() - 1), qRgb(255, 255, 255));

  QImage bmp(QString::fromStdString(dir.file("a.bmp")), "BMP");
  ASSERT_FALSE(bmp.isNull());
  // Both sides are brought to one pixel format first, so that only colours are compared and not
  // the way each file type stores them.
  EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), png.convertToFormat(QImage::Format_RGB32));

  EXPECT_FALSE(WalkEmf(Read(dir.file("a.emf"))).empty());
  EXPECT_NE(Read(dir.file("a.svg")).find("<svg"), std::string::npos);
  const std::string pdf = Read(dir.file("a.pdf"));
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
}

TEST_F(ExportTest, HandoffPicturesHangBelowTheirBoxesAndGoIntoTheMetafile) {
  test::ScopedUi ui;
  MemHandle h = Sample("pictures.txt");
  ASSERT_NE(h, 0u);
  // The text after << is evaluated only when the check fails, so messages[0] is never read from an
  // empty list.
  EXPECT_TRUE(ui.ui.messages.empty()) << ui.ui.messages[0].text;
  int32_t pictures = 0;
  {
    CurrentDocScope s(h);
    ChartDocRef doc = CurrentDoc();
    pictures = ListCount(doc.pictures());
    ASSERT_GT(pictures, 0);
    // Each picture hangs directly below a box, one point per pixel.
    int32_t px, py, pw;
    {
      ListBinding pics(doc.pictures());
      PictureRecord p(pics[0]);
      px = p.x();
      py = p.y();
      pw = p.width();
      EXPECT_EQ(pw, DibInfoOf(p.pictureData()).width);
    }
    bool below = false;
    ListBinding boxes(doc.boxes());
    for (int32_t i = 0; i < boxes.count(); ++i) {
      BoxRecord b(boxes[i]);
      // A match needs the same left edge and a box bottom equal to the picture's top. Which box it
      // is does not matter, so the results are gathered with |= over the whole list.
      below |= b.x() == px && b.y() + b.height() == py;
    }
    EXPECT_TRUE(below);
  }
  std::string error;
  ASSERT_EQ(ExportChartFile(dir.file("pictures.emf"), h, error), 0) << error;
  size_t images = 0;
  const std::string emf = Read(dir.file("pictures.emf"));
  const uint8_t* e = reinterpret_cast<const uint8_t*>(emf.data());
  for (const EmfRecord& r : WalkEmf(emf)) {
    if (r.type != 81) continue;  // EMR_STRETCHDIBITS
    ++images;
    // Its bitmap is whole: header and rows inside the record, as large as the
    // source rectangle says.
    const uint32_t offBmi = rdU32(e, r.offset + 48), cbBits = rdU32(e, r.offset + 60);
    // The offsets in the record count from its own start, so r.offset is added for each read from
    // the file but not in this comparison. The bitmap's header takes 40 bytes and the rows are
    // expected right after it, so offset, header and rows together must not pass the record's end.
    ASSERT_LE(offBmi + 40 + cbBits, r.size);
    DibPixels px;
    ASSERT_TRUE(DecodeDib({e + r.offset + offBmi, r.size - offBmi}, px));
    EXPECT_EQ(px.width, rdI32(e, r.offset + 40));
    EXPECT_EQ(px.height, rdI32(e, r.offset + 44));
    EXPECT_EQ(rdU32(e, r.offset + 68), 0x00CC0020u);  // SRCCOPY
  }
  // One record for each picture: none is left out and none is split into several. A metafile that
  // WalkEmf rejects gives an empty list, so it fails here as well.
  EXPECT_EQ(images, static_cast<size_t>(pictures));  // EMR_STRETCHDIBITS
}

TEST_F(ExportTest, TwoByThreePagesOfLetterBecomeA1080By2160Bitmap) {
  // The box ends at 1060 across and 2020 down. On pages of 540 x 720 that takes 2 across and 3
  // down, and the bitmap covers whole pages: 2 * 540 = 1080 by 3 * 720 = 2160.
  MemHandle h = Plain(540, 720, 1000, 2000);
  FrameOn(CurrentDoc());
  std::string error;
  ASSERT_EQ(ExportChartFile(dir.file("pages.bmp"), h, error), 0) << error;
  const std::string f = Read(dir.file("pages.bmp"));
  const uint8_t* p = reinterpret_cast<const uint8_t*>(f.data());
  ASSERT_GT(f.size(), 54u);
  EXPECT_EQ(f.substr(0, 2), "BM");
  // The file header takes 14 bytes, so 14 + n is offset n of the info header behind it.
  EXPECT_EQ(rdI32(p, 14 + 4), 1080);
  EXPECT_EQ(rdI32(p, 14 + 8), 2160);  // bottom-up
  EXPECT_EQ(rdU16(p, 14 + 14), 24);
  EXPECT_EQ(rdU32(p, 10), 54u);
  EXPECT_EQ(rdU32(p, 2), f.size());
  // A row is 1080 * 3 = 3240 bytes, already a multiple of 4, so no padding enters the sum. Another
  // page width could need it.
  EXPECT_EQ(f.size(), 54u + 1080u * 3u * 2160u);

  QImage image(QString::fromStdString(dir.file("pages.bmp")), "BMP");
  ASSERT_EQ(image.size(), QSize(1080, 2160));
  // White beyond the objects; the frame's left side runs 2 points in.
  EXPECT_EQ(image.pixel(500, 500), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(1079, 2159), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(2, 500), qRgb(0, 0, 0));
  EXPECT_NE(image.pixel(1010, 2010), qRgb(255, 255, 255)) << "the box's fill";
}

TEST_F(ExportTest, TheMetafileIsWellFormedAndHasNoFrame) {
  MemHandle h = Plain(540, 720, 100, 200);
  FrameOn(CurrentDoc());
  std::string error;
  // "EMF" in capitals is a metafile too.
  ASSERT_EQ(ExportChartFile(dir.file("chart.EMF"), h, error), 0) << error;
  const std::string f = Read(dir.file("chart.EMF"));
  std::vector<EmfRecord> records = WalkEmf(f);
  ASSERT_FALSE(records.empty());
  const uint8_t* p = reinterpret_cast<const uint8_t*>(f.data());
  // The frame (hundredths of a millimetre) is the drawn bounds: extent + 5.
  int32_t right, bottom;
  {
    CurrentDocScope s(h);
    ListBinding boxes(CurrentDoc().boxes());
    BoxRecord b(boxes[0]);
    // Taken from the record after the export and not from the 60 x 20 that Plain sets, since a box
    // can be fitted to its text on the way.
    right = b.x() + b.width() + 5;
    bottom = b.y() + b.height() + 5;
    EXPECT_EQ(MetafilePassSize(CurrentDoc()), (Size{right, bottom}));
  }
  EXPECT_EQ(rdI32(p, 24), 0);
  // Points become hundredths of a millimetre: an inch is 72 points or 2540 hundredths, so an edge
  // at 72 gives 2540. The division drops the remainder, and the file has to agree with that to the
  // unit.
  EXPECT_EQ(rdI32(p, 32), right * 2540 / 72);
  EXPECT_EQ(rdI32(p, 36), bottom * 2540 / 72);
  // The description names the program.
  const uint32_t descChars = rdU32(p, 60), descAt = rdU32(p, 64);
  // The program's name and version take 11 UTF-16 units. More may follow them in the description,
  // so only the first 11 are compared.
  ASSERT_GE(descChars, 11u);
  std::u16string desc;
  for (uint32_t i = 0; i < 11; ++i) desc.push_back(static_cast<char16_t>(rdU16(p, descAt + 2 * i)));
  EXPECT_EQ(desc, u"Quorrel 5.2");
  size_t lines = 0, text = 0, rects = 0;
  for (const EmfRecord& r : records) {
    lines += r.type == 54;  // EMR_LINETO
    text += r.type == 84;   // EMR_EXTTEXTOUTW
    rects += r.type == 43;  // EMR_RECTANGLE
  }
  // Plain's box has no border and no relatives to be connected with, so a line record could only
  // come from the frame that FrameOn switched on.
  EXPECT_EQ(lines, 0u) << "the chart frame stays out of the metafile";
  EXPECT_EQ(text, 1u);
  EXPECT_GE(rects, 1u);

  // The bitmap of the same chart has the frame.
  ASSERT_EQ(ExportChartFile(dir.file("chart.png"), h, error), 0) << error;
  QImage png(QString::fromStdString(dir.file("chart.png")));
  EXPECT_EQ(png.pixel(2, 300), qRgb(0, 0, 0));
}

// Another reader of metafiles, where one is installed.
TEST_F(ExportTest, TheMetafileOpensInAnotherProgram) {
  const char* readers[] = {"/usr/bin/inkscape", "/usr/bin/libreoffice", "/usr/bin/soffice"};
  const char* reader = nullptr;
  // The loop does not stop at a match, so the last program found is used and an office program is
  // preferred to Inkscape.
  for (const char* r : readers)
    if (FileExists(r)) reader = r;
  if (!reader) GTEST_SKIP() << "no other program that reads metafiles is installed";
  MemHandle h = Sample("pedigree.txt");
  std::string error;
  ASSERT_EQ(ExportChartFile(dir.file("p.emf"), h, error), 0) << error;
  // A profile of its own, so that the reader's first start cannot depend on
  // the user's settings.
  std::string cmd = "HOME=" + dir.path() + " timeout 120 " + std::string(reader) +
                    (std::string(reader).find("inkscape") != std::string::npos
                         ? " --export-type=png --export-filename=" + dir.file("p.png") + " "
                         : " --headless --convert-to png --outdir " + dir.path() + " ") +
                    dir.file("p.emf") + " >/dev/null 2>&1";
  // When its 120 seconds run out, timeout returns a status other than 0, so a reader that hangs
  // fails the test here and does not block the suite.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Both command lines lead to this name: Inkscape is told it, and the office program derives it
  // from p.emf.
  EXPECT_FALSE(QImage(QString::fromStdString(dir.file("p.png"))).isNull());
}

TEST_F(ExportTest, RefusalsLeaveNoFileBehind) {
  std::string error;
  MemHandle h = Plain(540, 720, 0, 0);
  // An unknown ending gives status 1 and a text that lists the endings which would work.
  EXPECT_EQ(ExportChartFile(dir.file("chart.gif"), h, error), 1);
  EXPECT_NE(error.find(".bmp, .dib, .png, .emf, .svg and .pdf"), std::string::npos) << error;
  EXPECT_FALSE(FileExists(dir.file("chart.gif")));

  // 60,000 x 30,000 pixels would pass 1 GiB: refused before anything is made
  // (a PNG is written in strips and has no such limit).
  MemHandle huge = Plain(20000, 20000, 59000, 29000);
  for (const char* name : {"huge.bmp"}) {
    EXPECT_EQ(ExportChartFile(dir.file(name), huge, error), 1) << name;
    // The message says why, and what can hold the chart.
    EXPECT_EQ(error, MessageText(kMsgBitmapTooLarge));
    EXPECT_NE(error.find("PNG, PDF or SVG"), std::string::npos) << error;
    EXPECT_FALSE(FileExists(dir.file(name)));
  }
  test::ScopedUi ui;
  CurrentDocScope s(huge);
  // Copying needs the whole bitmap as well. ExportChartFile hands its reason back in error, while
  // this command reports to the user, so the message is caught by the ScopedUi above.
  EXPECT_EQ(CopyChartToClipboard(CurrentDoc()), kExportFailed);
  ASSERT_EQ(ui.ui.messages.size(), 1u);
  EXPECT_EQ(ui.ui.messages[0].number, kMsgCopyTooLarge);
  EXPECT_NE(MessageText(kMsgCopyTooLarge).find("too large"), std::string::npos);

  // An existing target survives a failed export.
  ASSERT_TRUE(WriteFileAtomically(dir.file("keep.bmp"), "old", 3));
  // The three old bytes must still be there afterwards, so the target may not be emptied or opened
  // for writing before the bitmap is known to fit.
  EXPECT_EQ(ExportBitmap(CurrentDoc(), dir.file("keep.bmp")), kExportFailed);
  EXPECT_EQ(Read(dir.file("keep.bmp")), "old");
}

TEST_F(ExportTest, PdfHasEveryPage) {
  MemHandle h = Plain(540, 720, 1000, 2000);  // 2 x 3 pages
  std::string error;
  ASSERT_EQ(ExportChartFile(dir.file("pages.pdf"), h, error), 0) << error;
  const std::string pdf = Read(dir.file("pages.pdf"));
  size_t pages = 0;
  // The nodes that group pages are marked /Type /Pages, which contains the searched text too.
  // Comparing 12 characters, one more than the search, leaves them out of the count.
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1))
    pages += pdf.compare(at, 12, "/Type /Pages") != 0;
  EXPECT_EQ(pages, 6u);
}

TEST_F(ExportTest, ClipboardTakesTheChartAndText) {
  InstallQtClipboard();
  MemHandle h = Plain(300, 200, 10, 10);
  CurrentDocScope s(h);
  ASSERT_EQ(CopyChartToClipboard(CurrentDoc()), kExportDone);
  QImage copied = QGuiApplication::clipboard()->image();
  // The box at (10, 10) fits on one page, so the copy is exactly one page of 300 x 200.
  EXPECT_EQ(copied.size(), QSize(300, 200));

  EXPECT_TRUE(SetClipboardText(kClipboardOemText, "Ann\rBo\r\nCy\r"));
  // The lone carriage return, the pair and the carriage return at the end each come back as a
  // single line feed.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Ann\nBo\nCy\n");
  // The clipboard port is global, so it is taken out again and later tests do not write to the
  // real clipboard.
  setClipboard(nullptr);
}

// In the kClipboardOemText format a carriage return without a line feed gets one, while
// kClipboardText keeps its characters as they are. Both end in one zero byte, so a, CR, b becomes
// the five bytes a, CR, LF, b, 0.
TEST(ClipboardText, OemTextGetsLineFeeds) {
  struct Case {
    uint32_t format;
    std::string text, bytes;
  } cases[] = {
      {kClipboardOemText, "a\rb", std::string("a\r\nb", 4) + '\0'},
      {kClipboardOemText, "a\r\nb\r", std::string("a\r\nb\r") + '\0'},  // last CR stays bare
      {kClipboardText, "a\rb", std::string("a\rb") + '\0'},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> got = ClipboardTextBytes(c.format, c.text);
    EXPECT_EQ(std::string(got.begin(), got.end()), c.bytes) << c.text;
  }
  // Empty text is refused and not stored as a lone zero byte.
  EXPECT_FALSE(SetClipboardText(kClipboardOemText, ""));
}

// All the files, good and bad, are made first and loaded afterwards. The bad ones differ in how
// far a loader gets with them: no name, no file, no image, a size that is too large, and pixels
// that run out.
TEST(QtImageLoader, ReadsImagesKeepingIndexedDepthAndRefusesBadOnes) {
  test::TempDir dir;
  QImage rgb(200, 150, QImage::Format_ARGB32);
  rgb.fill(qRgba(255, 0, 0, 255));
  ASSERT_TRUE(rgb.save(QString::fromStdString(dir.file("red.png"))));
  QImage indexed(20, 10, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)});
  indexed.fill(1);
  // Where Qt cannot write GIF, PNG bytes go under the same name. The loader then has to judge the
  // file by its contents and not by its ending.
  ASSERT_TRUE(indexed.save(QString::fromStdString(dir.file("blue.gif"))) ||
              indexed.save(QString::fromStdString(dir.file("blue.gif")), "PNG"));
  ASSERT_TRUE(WriteFileAtomically(dir.file("text.png"), "not an image", 12));
  // A PNG whose header claims 100,000 x 100,000 pixels, and nothing else.
  auto crc32 = [](const uint8_t* p, size_t n) {
    // The CRC-32 that closes each PNG chunk. With a wrong checksum the files below would be
    // refused for that reason, and the check of their size would not be reached.
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
      c ^= p[i];
      // 0u - (c & 1) is all ones when the lowest bit is set and 0 otherwise, so the polynomial is
      // mixed in only for a set bit, without a branch.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
  };
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  // Appends one chunk to png: the length, the type, the data and the checksum, with both numbers
  // highest byte first. The length counts the data alone, but the checksum covers the type as
  // well, which is why c joins the two.
  auto chunk = [&](const char* type, std::vector<uint8_t> data) {
    std::vector<uint8_t> c(type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    for (uint32_t v : {static_cast<uint32_t>(data.size())})
      for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
    png.insert(png.end(), c.begin(), c.end());
    const uint32_t crc = crc32(c.data(), c.size());
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(crc >> shift));
  };
  // qCompress puts a length of 4 bytes before the zlib stream. PNG wants the bare stream, so they
  // are cut off.
  const QByteArray z = qCompress(QByteArray(16, 0)).mid(4);
  // Headers claiming 100,000 and 8,000 pixels both ways, and 16 bytes of
  // pixels: refused from the header, before any decoding.
  for (auto [file, side] : {std::pair{"huge.png", 100000}, std::pair{"big.png", 8000}}) {
    png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    std::vector<uint8_t> ihdr = {0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};
    // Writes side into the width and the height at once, highest byte first: 100,000 is 0x000186A0
    // and becomes 0, 1, 0x86, 0xA0.
    for (int i = 0; i < 4; ++i) ihdr[i] = ihdr[4 + i] = static_cast<uint8_t>(side >> (24 - 8 * i));
    chunk("IHDR", ihdr);
    chunk("IDAT", std::vector<uint8_t>(z.begin(), z.end()));
    chunk("IEND", {});
    ASSERT_TRUE(WriteFileAtomically(dir.file(file), png.data(), png.size()));
  }
  // Files cut short, which decoders would fill with grey; and whole ones,
  // a progressive JPEG among them.
  QImage photo(120, 90, QImage::Format_RGB32);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) photo.setPixel(x, y, qRgb(x * 2, y * 2, (x * y) % 256));
  ASSERT_TRUE(photo.save(QString::fromStdString(dir.file("whole.png"))));
  ASSERT_TRUE(photo.save(QString::fromStdString(dir.file("whole.jpg")), "JPEG", 90));
  {
    QImageWriter w(QString::fromStdString(dir.file("progressive.jpg")), "JPEG");
    w.setProgressiveScanWrite(true);
    ASSERT_TRUE(w.write(photo));
  }
  // Two thirds of a file keep its header, so its type and size can still be read and the loss
  // shows only while the pixels are decoded. That is why these files are expected to give
  // kImageCantRead and not kImageInvalidFormat.
  for (const char* name : {"whole.png", "whole.jpg"}) {
    std::string f;
    ASSERT_TRUE(ReadWholeFile(dir.file(name), f));
    ASSERT_TRUE(
        WriteFileAtomically(dir.file(std::string("cut-") + name), f.data(), f.size() * 2 / 3));
  }

  // The handle in a loaded image belongs to the caller. It is locked only while its bytes are
  // decoded and freed once the checks are done.
  QtImageLoader loader;
  LoadedImage red = loader.load(dir.file("red.png"));
  ASSERT_EQ(red.code, kImageLoaded) << red.reason;
  DibInfo info = DibInfoOf(red.dib);
  EXPECT_EQ(info.width, 200);
  EXPECT_EQ(info.rows(), 150);
  EXPECT_EQ(info.bitCount, 24);
  DibPixels px;
  {
    uint8_t* p = MemLock(red.dib);
    ASSERT_TRUE(DecodeDib({p, MemSize(red.dib)}, px));
    MemUnlock(red.dib);
  }
  EXPECT_EQ(px.rgb[0], 0xFF0000u);
  MemFree(red.dib);

  LoadedImage blue = loader.load(dir.file("blue.gif"));
  ASSERT_EQ(blue.code, kImageLoaded) << blue.reason;
  // An image with a palette must not grow to 24 bits a pixel on loading.
  EXPECT_LE(DibInfoOf(blue.dib).bitCount, 8);
  MemFree(blue.dib);

  for (const char* name : {"whole.png", "whole.jpg", "progressive.jpg"}) {
    LoadedImage r = loader.load(dir.file(name));
    EXPECT_EQ(r.code, kImageLoaded) << name << ": " << r.reason;
    if (std::string(name) == "whole.png") {
      // An opaque image keeps its colours exactly.
      uint8_t* p = MemLock(r.dib);
      ASSERT_TRUE(DecodeDib({p, MemSize(r.dib)}, px));
      MemUnlock(r.dib);
      // Pixel (10, 20) of photo, with rows counted from the top: red 10 * 2 = 20, green 20 * 2 =
      // 40 and blue 10 * 20 = 200.
      EXPECT_EQ(px.rgb[20 * 120 + 10], (20u << 16) | (40u << 8) | 200u);
    }
    MemFree(r.dib);
  }
  struct Case {
    const char* file;
    int code;
  } bad[] = {{"missing.jpg", kImageNotFound},
             {"text.png", kImageInvalidFormat},
             {"huge.png", kImageNoMemory},
             {"big.png", kImageNoMemory},
             {"cut-whole.png", kImageCantRead},
             {"cut-whole.jpg", kImageCantRead},
             {"", kImageInvalidName}};
  for (const Case& c : bad) {
    // The empty name is passed on as it is, because dir.file would turn it into a path.
    LoadedImage r = loader.load(*c.file ? dir.file(c.file) : std::string());
    EXPECT_EQ(r.code, c.code) << c.file;
    // A refusal carries no handle, so there is nothing to free in this loop.
    EXPECT_EQ(r.dib, 0u);
    EXPECT_FALSE(r.reason.empty());
  }
}

// A chart drawn whole keeps every pixel of the bitmap pass; strips of any
// height, cutting through boxes, lines and text, keep them too, but for a
// slanted line that crosses a strip's edge, which may move by a pixel.
TEST_F(ExportTest, PngStripsKeepTheBitmapsPixels) {
  for (const char* name : {"descendant.txt", "pedigree.txt", "hourglass.txt", "siblings.txt",
                           "timeline.txt", "pictures.txt"}) {
    SCOPED_TRACE(name);
    // The chart stays current for the whole round, since the bitmap pass and each of the PNG
    // exports draw from CurrentDoc().
    CurrentDocScope current(Sample(name));
    const Size size = BitmapPassSize(CurrentDoc());
    std::unique_ptr<BitmapSurface> whole = exportDevices().createBitmap(size);
    ASSERT_TRUE(whole);
    DrawBitmapPass(CurrentDoc(), whole->context());
    const BitmapView px = whole->pixels();
    // The inner QImage only wraps the memory of the surface. The conversion makes a copy of its
    // own with three bytes a pixel, without the unused fourth byte that could spoil a comparison
    // of bytes.
    const QImage expected = QImage(px.bits, px.width, px.height, px.stride, QImage::Format_RGB32)
                                .convertToFormat(QImage::Format_RGB888);
    // The run with 0 has to match exactly. Strips of 37 rows cut through objects at uneven places,
    // and with strips of 1 every row is an edge.
    for (int32_t rows : {0, 37, 1}) {
      const std::string out = dir.file("strips-" + std::to_string(rows) + ".png");
      ASSERT_EQ(ExportChartPng(CurrentDoc(), out, rows), kExportDone);
      const QImage got = QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGB888);
      ASSERT_EQ(got.size(), expected.size()) << rows;
      int differ = 0;
      // Counts rows that differ and not pixels. Comparing width * 3 bytes leaves out the padding
      // at the end of a scan line, which has no defined contents.
      for (int y = 0; y < got.height(); ++y)
        differ +=
            std::memcmp(got.constScanLine(y), expected.constScanLine(y), got.width() * 3) != 0;
      EXPECT_LE(differ, rows == 0 ? 0 : 4) << "rows differing with strips of " << rows;
    }
  }
}

namespace {

// Where LibreOffice is installed; empty when it is not.
std::string Office() {
  for (const char* p : {"/usr/bin/soffice", "/usr/bin/libreoffice"})
    if (FileExists(p)) return p;
  return {};
}

// Where a box should appear and in which colour, noted from the chart before the conversion and
// looked up in the converted image afterwards.
struct BoxPlace {
  QRect chart;  // in points
  QRgb fill;
};

}  // namespace

// LibreOffice shows every tree kind's metafile whole: its rightmost and its
// lowest box keep their fill and their text where the chart puts them. The
// scale and place of the picture on LibreOffice's page come from the boxes
// of the leftmost box's colour.
TEST_F(ExportTest, LibreOfficeShowsTheWholeMetafileOfEveryTreeKind) {
  const std::string office = Office();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  const char* kinds[] = {"descendant", "pedigree", "siblings", "single_page_pedigree", "hourglass"};
  std::map<std::string, std::vector<BoxPlace>> boxes;
  std::string files;
  for (const char* kind : kinds) {
    MemHandle h = Sample(std::string(kind) + ".txt");
    std::string error;
    ASSERT_EQ(ExportChartFile(dir.file(std::string(kind) + ".emf"), h, error), 0) << error;
    files += " " + dir.file(std::string(kind) + ".emf");
    CurrentDocScope s(h);
    ListBinding list(CurrentDoc().boxes());
    for (int32_t i = 0; i < list.count(); ++i) {
      BoxRecord b(list[i]);
      if (b.textStyle().fillColor() == 102) continue;
      const Rgb rgb = ResolveColor(Color(b.textStyle().fillColor()));
      boxes[kind].push_back(
          {QRect(b.x(), b.y(), b.width(), b.height()), qRgb(rgb.r, rgb.g, rgb.b)});
    }
    ASSERT_GT(boxes[kind].size(), 3u) << kind;
  }
  // One run converts all the metafiles and names each PNG after its metafile, which the loop below
  // relies on to find them.
  const std::string cmd = "HOME=" + dir.path() + " timeout 300 " + office +
                          " --headless --convert-to png --outdir " + dir.path() + files +
                          " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    QImage png = QImage(QString::fromStdString(dir.file(std::string(kind) + ".png")))
                     .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(png.isNull());
    const std::vector<BoxPlace>& all = boxes[kind];
    auto inkBounds = [&](QRgb fill) {
      // Grows r by each pixel of exactly this colour, with the alpha byte masked out. It stays
      // empty when the colour does not occur.
      QRect r;
      for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
          if ((png.pixel(x, y) & 0xFFFFFF) == (fill & 0xFFFFFF)) r |= QRect(x, y, 1, 1);
      return r;
    };
    const BoxPlace* left = &all[0];
    for (const BoxPlace& b : all)
      if (b.chart.left() < left->chart.left()) left = &b;
    QRect chartBounds, pngBounds = inkBounds(left->fill);
    for (const BoxPlace& b : all)
      if (b.fill == left->fill) chartBounds |= b.chart;
    ASSERT_FALSE(pngBounds.isEmpty()) << "no box of the leftmost colour shows";
    // If the boxes of that colour span 500 points and their pixels 1000, the scale is 2. With a
    // left edge at 10 points and at pixel 120, ox is 120 - 2 * 10 = 100. This holds only while all
    // boxes of the colour show whole, as a missing one would shrink the pixel bounds.
    const double scale = double(pngBounds.width()) / chartBounds.width();
    const double ox = pngBounds.left() - scale * chartBounds.left();
    const double oy = pngBounds.top() - scale * chartBounds.top();
    auto map = [&](double x, double y) {
      return QPoint(int(std::lround(ox + scale * x)), int(std::lround(oy + scale * y)));
    };

    // A picture cut off on the right or at the bottom loses these boxes first. They may be one and
    // the same box, which is then checked twice.
    const BoxPlace *right = &all[0], *bottom = &all[0];
    for (const BoxPlace& b : all) {
      if (b.chart.right() > right->chart.right()) right = &b;
      if (b.chart.bottom() > bottom->chart.bottom()) bottom = &b;
    }
    for (const BoxPlace* b : {right, bottom}) {
      const QRect& c = b->chart;
      // Its fill at its middle, and the ink of its first line's text.
      const QPoint middle = map(c.center().x(), c.bottom() - 2);
      ASSERT_TRUE(png.rect().contains(middle)) << middle.x() << "," << middle.y();
      int fill = 0, ink = 0;
      // The area starts 3 points inside the left and right edges and 2 inside the top and bottom,
      // so that a dark border is not counted as text.
      const QPoint a = map(c.left() + 3, c.top() + 2), z = map(c.right() - 3, c.bottom() - 2);
      for (int y = a.y(); y <= z.y(); ++y)
        for (int x = a.x(); x <= z.x(); ++x) {
          // Rounding can put the edge of the area just outside the image, where pixel() has no
          // valid answer, so both coordinates are held inside it.
          const QRgb p =
              png.pixel(std::clamp(x, 0, png.width() - 1), std::clamp(y, 0, png.height() - 1));
          fill += (p & 0xFFFFFF) == (b->fill & 0xFFFFFF);
          ink += qGray(p) < 100;
        }
      const int area = (z.x() - a.x() + 1) * (z.y() - a.y() + 1);
      // The limits are loose because text covers part of the fill, and smoothed letter edges are
      // neither the fill colour nor dark.
      EXPECT_GT(fill, area / 3) << "box at " << c.x() << "," << c.y();
      EXPECT_GT(ink, area / 40) << "text of the box at " << c.x() << "," << c.y();
    }
  }
}

// The metafile's frame reaches past the last box's border and shadow.
TEST_F(ExportTest, TheMetafileFrameHasRoomForTheLastShadow) {
  struct Case {
    int16_t border, shadow;
    int32_t room;
  } cases[] = {{-1, 0, 5}, {-1, 2, 5}, {2, 7, 10}, {1, 7, 9}};
  // The expected rooms fit border + shadow + 1 with a floor of 5: 2 + 7 + 1 = 10 and 1 + 7 + 1 =
  // 9, while the two cases without a border stay at 5.
  for (const Case& c : cases) {
    MemHandle h = Plain(540, 720, 100, 200);
    CurrentDocScope s(h);
    {
      ListBinding list(CurrentDoc().boxes());
      BoxRecord b(list[0]);
      b.borderWidth() = c.border;
      b.borderColor() = 117;
      b.shadowDepth() = c.shadow;
    }
    // 160 and 220 are the far edges of Plain's box, 100 + 60 and 200 + 20. Nothing has been
    // exported yet, so the box still has the size it was given.
    EXPECT_EQ(MetafilePassSize(CurrentDoc()), (Size{160 + c.room, 220 + c.room}))
        << c.border << " " << c.shadow;
  }
}

namespace {

// What a command prints; empty when it cannot be run.
std::string Output(const std::string& cmd) {
  std::string out;
  // The exit status is not looked at, so an empty result means that the command did not start or
  // that it printed nothing. Callers judge by the text.
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace

// Turned to landscape in its page setup, a chart prints on landscape pages
// of its printer's paper, as pdfinfo reads them.
TEST_F(ExportTest, ALandscapeChartGoesOnLandscapePagesOfItsPaper) {
  if (!FileExists("/usr/bin/pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  MemHandle h = Sample("descendant.txt");
  PrinterMode mode;
  {
    CurrentDocScope s(h);
    ChartDocRef doc = CurrentDoc();
    // The order matters: the orientation is written into the locked device mode, the mode is read
    // back, the printer's capabilities are asked for that mode, and the metrics and the chart's
    // page size follow from them. An earlier step done later would leave the chart with upright
    // pages.
    PrinterBlock block = PrinterBlockOf(doc);
    uint8_t* dm = MemLock(block.devMode());
    ASSERT_NE(dm, nullptr);
    wrI16(dm, kDmOrientation, kLandscape);
    MemUnlock(block.devMode());
    ASSERT_TRUE(ReadDevMode(block.devMode(), mode));
    PrinterCaps caps;
    ASSERT_TRUE(printerPort().printerCaps(mode, caps));
    ReadPrinterMetrics(caps, block);
    CompleteChartPrinter(doc);
    ASSERT_GT(doc.pageWidth(), doc.pageHeight());
  }
  int16_t paperW = mode.paperWidth, paperL = mode.paperLength;
  PaperSizeOfCode(mode.paperSize, paperW, paperL);
  std::string error;
  ASSERT_EQ(ExportChartFile(dir.file("wide.pdf"), h, error), 0) << error;
  // With a page range pdfinfo prints a size line for each page and not one for the whole document,
  // so every page is checked.
  const std::string info = Output("pdfinfo -f 1 -l 1000 " + dir.file("wide.pdf") + " 2>&1");
  int pages = 0;
  std::istringstream lines(info);
  for (std::string line; std::getline(lines, line);) {
    double w = 0, hgt = 0;
    // %*d reads the page number without storing it, so a page line gives exactly 2 values. Other
    // lines give fewer and are passed over.
    if (std::sscanf(line.c_str(), "Page %*d size: %lf x %lf", &w, &hgt) != 2) continue;
    // Paper is measured in tenths of a millimetre, 254 to the inch, and PDF in points, 72 to the
    // inch: a length of 2794 gives 792 points.
    EXPECT_NEAR(w, paperL * 72 / 254.0, 1.0);  // the paper's length runs across
    EXPECT_NEAR(hgt, paperW * 72 / 254.0, 1.0);
    ++pages;
  }
  EXPECT_GT(pages, 0) << info;
}

// Every person's full name is one string in the SVG, placed character by
// character at the measured advances, and in the text pdftotext reads from
// the PDF (for every box that one page shows whole: a name across a page
// edge is cut on paper too).
TEST_F(ExportTest, NamesAreWholeStringsInSvgAndPdf) {
  const bool pdftotext = FileExists("/usr/bin/pdftotext");
  size_t pdfNames = 0;
  for (const char* kind : {"descendant", "pedigree", "siblings", "hourglass"}) {
    SCOPED_TRACE(kind);
    MemHandle h = Sample(std::string(kind) + ".txt");
    struct Name {
      std::string text;
      int32_t width;
      bool onOnePage;
    };
    std::vector<Name> names;
    {
      CurrentDocScope s(h);
      ChartDocRef doc = CurrentDoc();
      const int32_t pw = doc.pageWidth(), ph = doc.pageHeight();
      const int32_t stepX = pw - doc.pageSetup().overlap(), stepY = ph - doc.pageSetup().overlap();
      // Tells whether a stretch lies whole on the page it starts on. Pages begin step apart but
      // are page long, because neighbours overlap. With a step of 500 and a page of 540, a box at
      // 480 that is 50 long ends at 530 and fits, while one at 490 that is 60 long ends at 550 and
      // does not.
      auto within = [](int32_t at, int32_t size, int32_t step, int32_t page) {
        const int32_t first = at / step;
        return at + size <= first * step + page;
      };
      ListBinding list(doc.boxes());
      for (int32_t i = 0; i < list.count(); ++i) {
        BoxRecord b(list[i]);
        std::string_view text = RecordText(list[i], kBoxFixedSize);
        // Lines of a box's text are parted by carriage returns and the name is the first one.
        // Without a carriage return find gives npos, and substr then takes the whole text.
        names.push_back(
            {std::string(text.substr(0, text.find('\r'))), b.textStyle().lineWidths(0) - 8,
             within(b.x(), b.width(), stepX, pw) && within(b.y(), b.height(), stepY, ph)});
      }
    }
    ASSERT_GT(names.size(), 5u);
    std::string error;
    ASSERT_EQ(ExportChartFile(dir.file("n.svg"), h, error), 0) << error;
    ASSERT_EQ(ExportChartFile(dir.file("n.pdf"), h, error), 0) << error;
    const QString svg = QString::fromUtf8(QByteArray::fromStdString(Read(dir.file("n.svg"))));
    const QString pdfText =
        pdftotext ? QString::fromUtf8(QByteArray::fromStdString(
                        Output("pdftotext -enc UTF-8 " + dir.file("n.pdf") + " - 2>/dev/null")))
                  : QString();
    for (const Name& n : names) {
      const QString name = StringFromAnsi(n.text);
      SCOPED_TRACE(n.text);
      // The SVG holds characters such as & in escaped form, so the name is escaped before the
      // search. The > before it and the closing tag after it make sure that it is the whole string
      // of one element.
      const qsizetype at = svg.indexOf(">" + name.toHtmlEscaped() + "</text>");
      ASSERT_GE(at, 0);
      // x="x0 x1 ...": a position for every character, all within the
      // line's measured width.
      const qsizetype start = svg.lastIndexOf("<text ", at);
      const QString tag = svg.mid(start, at - start);
      const qsizetype x = tag.indexOf(" x=\"");
      const QStringList xs = tag.mid(x + 4, tag.indexOf('"', x + 4) - x - 4).split(' ');
      EXPECT_EQ(xs.size(), name.size());
      // Runs from the start of the first character to the start of the last, so the last one's own
      // width is missing and the distance has to stay below the line's width.
      EXPECT_LT(xs.back().toInt() - xs.front().toInt(), n.width);
      if (pdftotext && n.onOnePage) {
        EXPECT_TRUE(pdfText.contains(name));
        ++pdfNames;
      }
    }
    EXPECT_EQ(svg.count("<text "), svg.count("</text>"));
  }
  if (pdftotext) {
    // Without this the test would also pass if no name were ever found to lie whole on one page.
    EXPECT_GT(pdfNames, 40u);
  }
}

// A page's text layer holds only what the page shows: a box on the second
// page across leaves no text on the first.
TEST_F(ExportTest, APdfPageHoldsNoTextOfItsNeighbours) {
  if (!FileExists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  MemHandle h = Plain(540, 720, 560, 100);  // 2 pages across, the box on the second
  {
    CurrentDocScope s(h);
    ListBinding list(CurrentDoc().boxes());
    MeasureBox(BoxRecord(list[0]));
  }
  std::string error;
  ASSERT_EQ(ExportChartFile(dir.file("two.pdf"), h, error), 0) << error;
  const std::string file = dir.file("two.pdf");
  EXPECT_EQ(Output("pdftotext -f 1 -l 1 " + file + " - 2>/dev/null").find("Ann"),
            std::string::npos);
  // Shows that the name is in the file at all, since the check of the first page would also hold
  // for a PDF without any text.
  EXPECT_NE(Output("pdftotext -f 2 -l 2 " + file + " - 2>/dev/null").find("Ann"),
            std::string::npos);
}

// A picture across four pages goes into the PDF and the print job once,
// and each page shows it.
TEST_F(ExportTest, APictureIsEmbeddedOnceInAPdfAndAPrintJob) {
  MemHandle h = Plain(540, 720, 10, 10);
  {
    CurrentDocScope s(h);
    ChartDocRef doc = CurrentDoc();
    // 654 x 600, red above green, across the corner of the first four pages.
    const int32_t w = 654, ht = 600;
    std::vector<uint32_t> rgb(static_cast<size_t>(w) * ht);
    for (int32_t y = 0; y < ht; ++y)
      std::fill_n(rgb.begin() + static_cast<ptrdiff_t>(y) * w, w,
                  y < ht / 2 ? 0xFF0000u : 0x00FF00u);
    uint8_t buf[kPictureFixedSize] = {};
    PictureRecord pic(buf);
    NewPictureRecord(pic, 0, 0);
    // The middle of the picture lies on the corner where the four pages meet: it starts at 540 -
    // 327 = 213 across and 720 - 300 = 420 down, and so reaches from the first pages into the
    // second ones in both directions.
    pic.x() = 540 - w / 2;
    pic.y() = 720 - ht / 2;
    pic.width() = w;
    pic.height() = ht;
    pic.pictureData() =
        BitmapToDib({w, ht, reinterpret_cast<const uint8_t*>(rgb.data()), ptrdiff_t{w} * 4});
    ASSERT_TRUE(ListPut(doc.pictures(), 0, buf, kPictureFixedSize, ""));
  }
  // Counts the image objects in the PDF. A page that shows a picture again refers to the same
  // object, so the count does not grow with the pages.
  auto images = [](const std::string& pdf) {
    size_t n = 0;
    for (size_t at = pdf.find("/Subtype /Image"); at != std::string::npos;
         at = pdf.find("/Subtype /Image", at + 1))
      ++n;
    return n;
  };
  std::string error;
  ASSERT_EQ(ExportChartFile(dir.file("pic.pdf"), h, error), 0) << error;
  EXPECT_EQ(images(Read(dir.file("pic.pdf"))), 1u);
  // A print job on the PDF printer embeds it once as well.
  {
    CurrentDocScope s(h);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.file("printed.pdf")));
    QtPrintJob job(printer);
    EXPECT_EQ(PrintChart(CurrentDoc(), job), 4);  // sheets printed
  }
  // Read after the block, when the job and the printer are gone and the file is complete.
  EXPECT_EQ(images(Read(dir.file("printed.pdf"))), 1u);
  // The counts above have been checked by now, so without this tool the test ends as passed and is
  // not reported as skipped.
  if (!FileExists("/usr/bin/pdftoppm")) return;
  // Pages 1 (top left) and 2 (below it) at 36 dpi: red near the bottom right
  // of the first, green near the top right of the second.
  ASSERT_EQ(
      std::system(("pdftoppm -r 36 -png " + dir.file("pic.pdf") + " " + dir.file("page")).c_str()),
      0);
  QImage first(QString::fromStdString(dir.file("page-1.png")));
  QImage second(QString::fromStdString(dir.file("page-2.png")));
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  // At 36 dpi a pixel is 2 points, so the samples lie 40 points in from the paper's edges, inside
  // the picture and clear of the blank margin.
  const QRgb red = first.pixel(first.width() - 20, first.height() - 20);
  const QRgb green = second.pixel(second.width() - 20, 20);
  EXPECT_GT(qRed(red), 200);
  EXPECT_LT(qGreen(red), 60);
  EXPECT_GT(qGreen(green), 200);
  EXPECT_LT(qRed(green), 60);
}

namespace {

// A wall chart as a family program hands it over: many generations, the
// later ones long, with spouses, so that connecting lines run down many
// pages along the same columns.
std::string WallChartHandoff(int people) {
  std::string s =
      "LOGO\tx\r\nRUFF\tWall\r\nTYPE\tDESC\r\nHOME\t1\r\nSTRT\tWall\r\n"
      "TITLE\tGEN\tID\tPARENT\tSPOUSE\tSEQU\tRLINK\tBOLD\r\n";
  // Each person's parent is k / 3, and the generation counts how often k can be divided by 3
  // before it falls to 1 or below, plus one. Person 10 goes 10, 3, 1 and is in generation 3 with
  // parent 3, who is in generation 2. Even numbers name the next person as spouse.
  for (int k = 1; k <= people; ++k) {
    int gen = 1;
    for (int v = k; v > 1; v /= 3) ++gen;
    const std::string spouse = k % 2 == 0 ? std::to_string(k + 1) : "";
    // The \xc2 stands in a literal of its own, because the b after it is a hex digit and would be
    // read as part of the same escape.
    s += "Person " + std::to_string(k) + "\xc2" + "b. 12 Mar 1901\t" + std::to_string(gen) + "\t" +
         std::to_string(k) + "\t" + std::to_string(k / 3) + "\t" + spouse + "\t" +
         std::to_string(k) + "\t" + std::to_string(k) + "\t1\r\n";
  }
  return s;
}

QImage PageImage(int32_t column, int32_t row, bool indexed) {
  ChartDocRef doc = CurrentDoc();
  QImage image(doc.pageWidth(), doc.pageHeight(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  {
    // The index lasts as long as this object, so it is in force during the drawing of this one
    // page or, without indexed, not at all.
    std::optional<ChartIndexScope> index;
    if (indexed) index.emplace(doc);
    // At 72 dpi a pixel is a point, so the page fills the image exactly. The context draws through
    // painter and has to be gone before painter.end(), which is what the inner block is for.
    QtDrawContext dc(&painter, 72);
    dc.setClipRect({0, 0, doc.pageWidth(), doc.pageHeight()});
    DrawPrintedPage(doc, dc, column, row);
  }
  painter.end();
  return image;
}

}  // namespace

TEST_F(ExportTest, AWallChartPrintsThroughTheIndexPixelForPixelAsWalkingIt) {
  const std::string path = dir.file("wall.txt");
  const std::string text = WallChartHandoff(1500);
  ASSERT_TRUE(WriteFileAtomically(path, text.data(), text.size()));
  MemHandle h = BuildOrOpenChart(path);
  ASSERT_NE(h, 0u);
  docs.push_back(h);
  LayOutNewChart(h);
  CurrentDocScope current(h);
  // The page counts used below follow from the chart's extent, so it is brought up to date first.
  UpdateChartExtent();
  ChartDocRef doc = CurrentDoc();
  ASSERT_GT(doc.pagesAcross() * doc.pagesDown(), 40u);
  for (uint32_t row = 0; row < doc.pagesDown(); ++row)
    for (uint32_t column = 0; column < doc.pagesAcross(); ++column)
      ASSERT_EQ(PageImage(column, row, true), PageImage(column, row, false))
          << "page " << column << ", " << row;
}

TEST_F(ExportTest, ATallChartGoesToSvgBandByBandAsOneDrawing) {
  // A box across the first band's edge (16,000 rows down), one far down in
  // the third band.
  MemHandle h = Plain(540, 720, 100, 15990);
  {
    // The record is copied into a buffer of its own, because ListPut may move the list's block
    // while it adds the new box.
    ChartDocRef doc = CurrentDoc();
    std::vector<uint8_t> box(BoxRecord::kSize);
    ListCopyOut(doc.boxes(), 0, box.data(), BoxRecord::kSize);
    BoxRecord(box.data()).y() = 40000;
    ASSERT_TRUE(ListPut(doc.boxes(), 1, box.data(), BoxRecord::kSize, "Bob"));
  }
  std::string error;
  ASSERT_EQ(ExportChartFile(dir.file("tall.svg"), h, error), 0) << error;
  const std::string svg = Read(dir.file("tall.svg"));
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<svg"), 1u);
  EXPECT_EQ(count("</svg>"), 1u);
  // One clip for each band. Bands are 16,000 rows high, so the box at 40,000 lies in the third,
  // which runs from 32,000 to 48,000.
  EXPECT_EQ(count("<clipPath"), 3u);
  EXPECT_EQ(count(">Ann<"), 2u) << "drawn in both bands it reaches";
  EXPECT_EQ(count(">Bob<"), 1u);
  // Another reader sees one drawing: the box is filled on both sides of the
  // bands' edge.
  QSvgRenderer reader(QString::fromStdString(dir.file("tall.svg")));
  ASSERT_TRUE(reader.isValid());
  // Shows 40 rows of the chart from 15,980 on at one pixel a point, so the bands meet at row 20 of
  // the image. Rows 12 and 23 are 15,992 and 16,003, inside the box on either side of that edge,
  // and rows 5 and 30 are 15,985 and 16,010, above and below the box.
  reader.setViewBox(QRectF(0, 15980, 540, 40));
  QImage image(540, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  reader.render(&painter);
  painter.end();
  // (The box is measured to its text: 15990 to 16005 down, 100 to 124 across.)
  const QRgb fill = image.pixel(122, 12);
  EXPECT_NE(fill, qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(122, 23), fill);
  EXPECT_EQ(image.pixel(122, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(122, 30), qRgb(255, 255, 255));
}

TEST_F(ExportTest, AJobCancelledOnThePdfPrinterLeavesNoFile) {
  MemHandle h = Plain(540, 720, 1000, 2000);  // 2 x 3 pages
  CurrentDocScope s(h);
  test::ScopedUi ui;
  ui.ui.cancelAtStep = 2;
  const std::string out = dir.file("cancelled.pdf");
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(out));
    QtPrintJob job(printer);
    // Two of the six sheets have been printed when the cancel takes effect.
    EXPECT_EQ(PrintChart(CurrentDoc(), job), 2);
  }
  EXPECT_EQ(ui.ui.progressOpened, std::vector<std::string>{"Printing page 1 of 6..."});
  // Cancelling is the user's own choice, so it is not reported as an error.
  EXPECT_TRUE(ui.ui.messages.empty());
  // Looked for only after the block, when the job and the printer are gone and can no longer write
  // or remove the file.
  EXPECT_FALSE(FileExists(out));
}
