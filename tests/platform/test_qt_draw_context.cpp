#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <cstdlib>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "platform/qt_draw_context.h"
#include "platform/reference_context.h"
#include "render/font_state.h"
#include "render/surface.h"
#include "render/text_block.h"
#include "support/dib_kinds.h"
#include "support/test_ports.h"

using namespace q;

namespace {

FontSpec Sans(int points, int weight = kFontNormal) {
  return FontSpec{"Liberation Sans", -points, weight, false, false};
}

// A white image drawn on in pixel units (scale 1).
struct Canvas {
  explicit Canvas(int w = 80, int h = 60) : image(w, h, QImage::Format_RGB32) {
    image.fill(Qt::white);
    painter.begin(&image);
    dc = std::make_unique<QtDrawContext>(&painter, image.logicalDpiX());
  }
  ~Canvas() { finish(); }
  void finish() {
    dc.reset();
    if (painter.isActive()) painter.end();
  }
  bool dark(int x, int y) const { return qGray(image.pixel(x, y)) < 128; }
  QRgb at(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
  QImage image;
  QPainter painter;
  std::unique_ptr<QtDrawContext> dc;
};

}  // namespace

// Text is measured by the rules the charts were made with: height is ascent
// plus descent whatever the text, width the sum of whole-point advances with
// no kerning. Liberation Sans advances per 2048 em: A 1366, V 1366, H 1479,
// i 455, m 1706; ascent 1854, descent 434.
TEST(ReferenceMetrics, LiberationSansFollowsTheMeasuringRules) {
  ReferenceContext ref;
  struct Case {
    int points;
    int32_t him, av, ascent, descent;
  };
  const Case cases[] = {{9, 6 + 2 + 7, 12, 8, 2}, {14, 10 + 3 + 12, 18, 13, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    ref.selectFont(Sans(c.points));
    TextMetrics m = ref.textMetrics();
    EXPECT_EQ(m.ascent, c.ascent);
    EXPECT_EQ(m.descent, c.descent);
    EXPECT_EQ(m.height, c.ascent + c.descent);
    EXPECT_EQ(ref.textExtent("Him"), (Size{c.him, m.height}));
    EXPECT_EQ(ref.textExtent("AV").cx, c.av);  // no kerning pair
    for (const char* t : {"", "x", "Hg", "\xC0\xC9 \x80"})
      EXPECT_EQ(ref.textExtent(t).cy, m.height) << t;

    for (int weight : {kFontNormal, kFontBold}) {
      ref.selectFont(Sans(c.points, weight));
      const std::string text = "Smith, Anna Maria (1843-1901)";
      std::vector<int32_t> adv = ref.charAdvances(text);
      int32_t sum = 0, pieces = 0;
      for (int32_t a : adv) sum += a;
      for (char ch : text) pieces += ref.textExtent(std::string(1, ch)).cx;
      EXPECT_EQ(ref.textExtent(text).cx, sum);
      EXPECT_EQ(sum, pieces);

      // The same font measures alike on a 300-dpi page drawn in points.
      QImage page(50, 50, QImage::Format_RGB32);
      page.setDotsPerMeterX(11811);
      page.setDotsPerMeterY(11811);
      QPainter p(&page);
      QtDrawContext print(&p, 72);
      print.selectFont(Sans(c.points, weight));
      EXPECT_EQ(print.textExtent(text), ref.textExtent(text));
      EXPECT_EQ(print.textMetrics(), ref.textMetrics());
    }
  }
  // Back to an earlier font, directly and by restoring a saved state: its
  // own widths and metrics, not the last font's.
  ref.selectFont(Sans(9));
  EXPECT_EQ(ref.textExtent("Him"), (Size{cases[0].him, cases[0].ascent + cases[0].descent}));
  ref.save();
  ref.selectFont(Sans(14));
  ref.restore();
  EXPECT_EQ(ref.textExtent("Him").cx, cases[0].him);
  EXPECT_EQ(ref.textMetrics().ascent, cases[0].ascent);
}

struct QtTextBlockTest : ::testing::Test {
  void SetUp() override {
    test::UseFixedFonts();
    Preferences p;
    ApplyPreferenceDefaults(p);
    handle = NewChartDoc();
    SetCurrentDoc(handle);
    doc = CurrentDoc();
    InitChartDoc(doc, p);
    doc.boxes() = ListCreate(4, 1000, "BOXS");
    doc.boxFontNumber() = static_cast<uint16_t>(FontNumberOf("Arial"));
    doc.zoom() = 1;
    InstallReferenceContextFactory();
    CreateReferenceContext(doc);
    uint8_t buf[BoxRecord::kSize] = {};
    BoxRecord b(buf);
    b.x() = 10;
    b.y() = 10;
    b.textStyle().fillColor() = 80;
    b.textStyle().firstTextColor() = 117;
    b.textStyle().otherTextColor() = 117;
    b.textStyle().firstPointSize() = 14;
    b.textStyle().otherPointSize() = 9;
    ASSERT_TRUE(ListPut(doc.boxes(), 0, buf, BoxRecord::kSize, "HHH\rHHHH"));
  }
  void TearDown() override {
    SetCurrentDoc(0);
    DestroyChartDoc(handle);
    SetReferenceContextFactory(nullptr);
  }
  MemHandle handle = 0;
  ChartDocRef doc;
};

TEST_F(QtTextBlockTest, ScreenBaselinesAtZoomOneAreTheMeasuredOnes) {
  Canvas screen(200, 120);
  DrawContext* ref = ReferenceDC();
  auto fonts = std::make_unique<FontStateScope>(screen.dc.get(), ref);
  ListBinding list(doc.boxes());
  BoxRecord box(list[0]);
  MeasureBox(box);
  ref->selectFont(Sans(14));
  const int32_t descent14 = ref->textMetrics().descent;
  const int32_t h14 = ref->textMetrics().height;
  ref->selectFont(Sans(9));
  const int32_t h9 = ref->textMetrics().height;
  EXPECT_EQ(box.height(), 1 + h14 + descent14 + h9 + 4);

  screen.dc->setView(StoredView(doc));
  DrawTextBlock(doc, *screen.dc, box.p, box.textStyle(), RecordText(box.p, kBoxFixedSize));
  fonts.reset();
  screen.finish();

  // H sits on its baseline: the lowest inked row of each line is the one
  // just above it, and no ink reaches past the measured width.
  const int baseline1 = 10 + 1 + 14, baseline2 = baseline1 + descent14 + 9;
  auto lowestInk = [&](int top, int bottom) {
    int low = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 200; ++x)
        if (screen.dark(x, y)) low = y;
    return low;
  };
  EXPECT_EQ(lowestInk(10, baseline1 + 2), baseline1 - 1);
  EXPECT_EQ(lowestInk(baseline1 + 2, 120), baseline2 - 1);
  for (int y = 0; y < 120; ++y)
    for (int x = 10 + 4 + box.textStyle().lineWidths(0) - 8 + 1; x < 200; ++x)
      ASSERT_FALSE(screen.dark(x, y) && y < baseline1 + 2) << x << "," << y;
  // The fill lies under the text.
  EXPECT_EQ(screen.at(11, 11), 0xCFCF96u);
}

TEST_F(QtTextBlockTest, AtZoomTwoTheFillShowsButNoText) {
  Canvas screen(200, 120);
  auto fonts = std::make_unique<FontStateScope>(screen.dc.get(), ReferenceDC());
  ListBinding list(doc.boxes());
  BoxRecord box(list[0]);
  MeasureBox(box);
  doc.zoom() = 2;
  screen.dc->setView(StoredView(doc));
  DrawTextBlock(doc, *screen.dc, box.p, box.textStyle(), RecordText(box.p, kBoxFixedSize));
  fonts.reset();
  screen.finish();
  int filled = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) {
      EXPECT_FALSE(screen.dark(x, y)) << x << "," << y;
      filled += screen.at(x, y) == 0xCFCF96u;
    }
  EXPECT_EQ(filled, ((10 + box.width()) / 2 - 5) * ((10 + box.height()) / 2 - 5));
}

TEST(QtPixels, ShapesFollowTheDeviceContextRules) {
  Canvas c;
  auto& dc = *c.dc;
  dc.fillRect({2, 2, 6, 5}, Brush::Solid(12));
  dc.selectPen(Pen{PenStyle::Solid, 1, Color(12)});
  dc.moveTo({10, 2});
  dc.lineTo({15, 2});  // end pixel left out
  dc.moveTo({20, 8});
  dc.lineTo({20, 3});  // upward: the start pixel is drawn, the end one not
  dc.selectBrush(Brush::Null());
  dc.rectangle({30, 2, 36, 8});
  dc.selectPen(Pen{PenStyle::InsideFrame, 2, Color(12)});
  dc.rectangle({40, 2, 48, 10});
  dc.selectPen(Pen{PenStyle::Dot, 3, Color(12)});  // wide: solid whatever its style
  dc.moveTo({2, 20});
  dc.lineTo({30, 20});
  dc.fillRect({50, 2, 52, 4}, Brush::Solid(5000));  // outside the palette: black
  dc.setPixel({60, 2}, Color(80));
  c.finish();

  EXPECT_TRUE(c.dark(2, 2) && c.dark(5, 4));
  EXPECT_FALSE(c.dark(6, 2) || c.dark(2, 5));
  EXPECT_TRUE(c.dark(10, 2) && c.dark(14, 2));
  EXPECT_FALSE(c.dark(15, 2));
  EXPECT_TRUE(c.dark(20, 8) && c.dark(20, 4));
  EXPECT_FALSE(c.dark(20, 3));
  EXPECT_TRUE(c.dark(30, 2) && c.dark(35, 7) && c.dark(35, 2) && c.dark(30, 7));
  EXPECT_FALSE(c.dark(36, 2) || c.dark(30, 8) || c.dark(32, 4));
  EXPECT_TRUE(c.dark(40, 2) && c.dark(41, 3) && c.dark(47, 9) && c.dark(46, 8));
  EXPECT_FALSE(c.dark(42, 4) || c.dark(48, 2) || c.dark(39, 2) || c.dark(40, 10));
  for (int x = 2; x < 30; ++x) EXPECT_TRUE(c.dark(x, 20) && c.dark(x, 19) && c.dark(x, 21)) << x;
  EXPECT_EQ(c.at(50, 2), 0u);
  EXPECT_EQ(c.at(60, 2), 0xCFCF96u);
}

TEST(QtPixels, PackedDibsStretchAndDamagedOnesAreSkipped) {
  // 2 x 2, 24 bits, bottom-up: bottom row red, green; top row blue, white.
  std::vector<uint8_t> dib(40 + 2 * 8, 0);
  dib[0] = 40;
  dib[4] = 2;
  dib[8] = 2;
  dib[12] = 1;
  dib[14] = 24;
  const uint8_t rows[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  std::copy(rows, rows + 16, dib.begin() + 40);
  Canvas c;
  c.dc->drawDib({0, 0, 4, 4}, dib, {0, 0, 2, 2});
  std::vector<uint8_t> cut(dib.begin(), dib.end() - 5);
  c.dc->drawDib({10, 0, 14, 4}, cut, {0, 0, 2, 2});
  std::vector<uint8_t> huge = dib;
  huge[9] = 0x7F;  // height beyond the data
  c.dc->drawDib({20, 0, 24, 4}, huge, {0, 0, 2, 2});
  c.finish();
  EXPECT_EQ(c.at(0, 0), 0x0000FFu);
  EXPECT_EQ(c.at(3, 0), 0xFFFFFFu);
  EXPECT_EQ(c.at(0, 3), 0xFF0000u);
  EXPECT_EQ(c.at(3, 3), 0x00FF00u);
  EXPECT_EQ(c.at(11, 1), 0xFFFFFFu);
  EXPECT_EQ(c.at(21, 1), 0xFFFFFFu);
}

TEST(QtPixels, VectorDevicesTakeTheSameCalls) {
  QBuffer svgBytes;
  svgBytes.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&svgBytes);
  svg.setSize(QSize(200, 100));
  svg.setResolution(72);
  QBuffer pdfBytes;
  pdfBytes.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&pdfBytes);
  pdf.setResolution(300);
  for (QPaintDevice* dev : {static_cast<QPaintDevice*>(&svg), static_cast<QPaintDevice*>(&pdf)}) {
    QPainter p(dev);
    QtDrawContext dc(&p, 72);
    dc.selectFont(Sans(9));
    dc.setTextAlign(kTaBaseline);
    dc.setBkMode(BkMode::Transparent);
    dc.textOut({10, 20}, "Smith");
    dc.selectPen(Pen{PenStyle::DashDot, 0, Color(41)});
    dc.moveTo({10, 30});
    dc.lineTo({100, 30});
    dc.ellipse({10, 40, 30, 60});
    EXPECT_EQ(dc.caps().logPixelsX, 72);
  }
  EXPECT_GT(svgBytes.data().size(), 200);
  EXPECT_TRUE(svgBytes.data().contains("<svg"));
  EXPECT_TRUE(pdfBytes.data().startsWith("%PDF"));
}

namespace {

MemHandle Block(const std::vector<uint8_t>& bytes) {
  MemHandle h = MemAlloc(static_cast<uint32_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), MemLock(h));
  MemUnlock(h);
  return h;
}

}  // namespace

// Every stored form shows its four colours, drawn from a picture block and
// from plain bytes, on a pixel device and on a point device at 2 pixels per
// point.
TEST(QtPictures, EveryDibKindShowsItsColours) {
  for (const test::DibKind& kind : test::DibKinds()) {
    SCOPED_TRACE(kind.name);
    MemHandle block = Block(kind.bytes);
    Canvas c(40, 20);
    c.dc->drawDibBlock({0, 0, 8, 8}, block, {0, 0, 2, 2});
    c.dc->drawDib({10, 0, 18, 8}, kind.bytes, {0, 0, 2, 2});
    c.finish();
    QImage fine(40, 40, QImage::Format_RGB32);
    fine.fill(Qt::white);
    fine.setDotsPerMeterX(5669);  // 144 dpi
    fine.setDotsPerMeterY(5669);
    {
      QPainter p(&fine);
      QtDrawContext points(&p, 72);
      points.drawDibBlock({2, 2, 10, 10}, block, {0, 0, 2, 2});
    }
    for (int left : {0, 10}) {
      EXPECT_EQ(c.at(left + 1, 1), kind.colors[0]);
      EXPECT_EQ(c.at(left + 6, 1), kind.colors[1]);
      EXPECT_EQ(c.at(left + 1, 6), kind.colors[2]);
      EXPECT_EQ(c.at(left + 7, 7), kind.colors[3]);
      EXPECT_EQ(c.at(left + 8, 8), 0xFFFFFFu);
    }
    EXPECT_EQ(fine.pixel(4, 4) & 0xFFFFFF, kind.colors[0]);
    EXPECT_EQ(fine.pixel(19, 4) & 0xFFFFFF, kind.colors[1]);
    EXPECT_EQ(fine.pixel(4, 19) & 0xFFFFFF, kind.colors[2]);
    EXPECT_EQ(fine.pixel(19, 19) & 0xFFFFFF, kind.colors[3]);
    EXPECT_EQ(fine.pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);
    MemFree(block);
  }
}

// A picture block is converted once for each size it shows at, and again
// only when the block changes.
TEST(QtPictures, APictureIsConvertedOncePerBlockAndSize) {
  const std::vector<test::DibKind> kinds = test::DibKinds();
  MemHandle block = Block(kinds[1].bytes);
  const uint64_t before = PictureConversions();
  for (int i = 0; i < 3; ++i) {
    Canvas c;
    c.dc->drawDibBlock({0, 0, 8, 8}, block, {0, 0, 2, 2});
  }
  EXPECT_EQ(PictureConversions() - before, 1u);
  {
    Canvas c;
    c.dc->drawDibBlock({0, 0, 16, 16}, block, {0, 0, 2, 2});
    c.dc->drawDibBlock({20, 0, 36, 16}, block, {0, 0, 2, 2});
  }
  EXPECT_EQ(PictureConversions() - before, 2u);
  // A block keeps its two sizes used last: resized once more, the first
  // size is made again when it comes back, the second is still there.
  {
    Canvas c;
    c.dc->drawDibBlock({0, 0, 24, 24}, block, {0, 0, 2, 2});
    c.dc->drawDibBlock({0, 0, 16, 16}, block, {0, 0, 2, 2});
    EXPECT_EQ(PictureConversions() - before, 3u);
    c.dc->drawDibBlock({0, 0, 8, 8}, block, {0, 0, 2, 2});
    EXPECT_EQ(PictureConversions() - before, 4u);
  }

  // Freed and allocated again, the handle comes back with other contents.
  MemFree(block);
  MemHandle other = Block(kinds[0].bytes);
  ASSERT_EQ(other, block);
  Canvas c;
  c.dc->drawDibBlock({0, 0, 8, 8}, other, {0, 0, 2, 2});
  c.finish();
  EXPECT_EQ(PictureConversions() - before, 5u);
  EXPECT_EQ(c.at(6, 1), kinds[0].colors[1]);
  MemFree(other);
}

// A 1-bit 16384 x 16000 picture (32 MB) would be a 1 GiB image at full
// size: shrunk it is made at the size it shows, and at full size only the
// part on the device is made, in bands.
TEST(QtPictures, AHugeOneBitPictureDrawsWithoutAFullSizeImage) {
  const int32_t w = 16384, h = 16000, stride = w / 8;
  std::vector<uint8_t> head(40 + 8, 0);
  wrU32(head.data(), 0, 40);
  wrI32(head.data(), 4, w);
  wrI32(head.data(), 8, h);
  wrU16(head.data(), 12, 1);
  wrU16(head.data(), 14, 1);
  wrU32(head.data(), 32, 2);
  head[40] = head[41] = head[42] = 255;  // entry 0 white, entry 1 black
  MemHandle block = MemAlloc(static_cast<uint32_t>(head.size() + size_t{stride} * h));
  ASSERT_NE(block, 0u);
  uint8_t* p = MemLock(block);
  std::copy(head.begin(), head.end(), p);
  for (int32_t y = 0; y < h; ++y)
    std::fill_n(p + head.size() + size_t{stride} * y, stride / 2, 0xFF);
  MemUnlock(block);

  Canvas shrunk(300, 200);
  shrunk.dc->drawDibBlock({0, 0, 300, 200}, block, {0, 0, w, h});
  shrunk.finish();
  EXPECT_EQ(shrunk.at(149, 100), 0u);
  EXPECT_EQ(shrunk.at(150, 100), 0xFFFFFFu);

  Canvas full(200, 100);
  full.dc->drawDibBlock({-8100, -50, -8100 + w, -50 + h}, block, {0, 0, w, h});
  full.finish();
  EXPECT_EQ(full.at(0, 0), 0u);
  EXPECT_EQ(full.at(91, 99), 0u);
  EXPECT_EQ(full.at(92, 0), 0xFFFFFFu);
  EXPECT_EQ(full.at(199, 99), 0xFFFFFFu);
  MemFree(block);
}

// The same pictures on the vector devices: an SVG drawing read back by Qt's
// renderer, and a PDF page rasterised by pdftoppm, show every form's colours.
TEST(QtPictures, EveryDibKindShowsItsColoursInSvgAndPdf) {
  const std::vector<test::DibKind> kinds = test::DibKinds();
  const int w = static_cast<int>(kinds.size()) * 30;
  std::vector<MemHandle> blocks;
  for (const test::DibKind& k : kinds) blocks.push_back(Block(k.bytes));
  auto drawAll = [&](QPaintDevice* dev) {
    QPainter p(dev);
    QtDrawContext dc(&p, 72);
    for (size_t i = 0; i < blocks.size(); ++i) {
      const int32_t x = static_cast<int32_t>(i) * 30;
      dc.drawDibBlock({x, 0, x + 20, 20}, blocks[i], {0, 0, 2, 2});
    }
  };
  auto check = [&](const QImage& image, const char* device) {
    for (size_t i = 0; i < kinds.size(); ++i) {
      SCOPED_TRACE(std::string(device) + " " + kinds[i].name);
      const int x = static_cast<int>(i) * 30;
      EXPECT_EQ(image.pixel(x + 5, 5) & 0xFFFFFF, kinds[i].colors[0]);
      EXPECT_EQ(image.pixel(x + 15, 5) & 0xFFFFFF, kinds[i].colors[1]);
      EXPECT_EQ(image.pixel(x + 5, 15) & 0xFFFFFF, kinds[i].colors[2]);
      EXPECT_EQ(image.pixel(x + 15, 15) & 0xFFFFFF, kinds[i].colors[3]);
    }
  };

  QBuffer svgBytes;
  svgBytes.open(QIODevice::WriteOnly);
  {
    QSvgGenerator svg;
    svg.setOutputDevice(&svgBytes);
    svg.setSize(QSize(w, 20));
    svg.setViewBox(QRect(0, 0, w, 20));
    svg.setResolution(72);
    drawAll(&svg);
  }
  QSvgRenderer renderer(svgBytes.data());
  ASSERT_TRUE(renderer.isValid());
  QImage fromSvg(w, 20, QImage::Format_RGB32);
  fromSvg.fill(Qt::white);
  {
    QPainter p(&fromSvg);
    renderer.render(&p, QRectF(0, 0, w, 20));
  }
  check(fromSvg, "SVG");

  if (std::system("command -v pdftoppm >/dev/null 2>&1") == 0) {
    test::TempDir dir;
    {
      QPdfWriter pdf(QString::fromStdString(dir.file("kinds.pdf")));
      pdf.setResolution(72);
      pdf.setPageSize(QPageSize(QSizeF(w, 20), QPageSize::Point, QString(), QPageSize::ExactMatch));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      drawAll(&pdf);
    }
    const std::string cmd =
        "pdftoppm -r 72 -png -singlefile " + dir.file("kinds.pdf") + " " + dir.file("kinds");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    QImage fromPdf(QString::fromStdString(dir.file("kinds.png")));
    ASSERT_FALSE(fromPdf.isNull());
    check(fromPdf.convertToFormat(QImage::Format_RGB32), "PDF");
  }
  for (MemHandle b : blocks) MemFree(b);
}
