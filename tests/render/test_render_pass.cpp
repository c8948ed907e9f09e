#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <set>

#include "pictures/dib.h"
#include "pictures/picture.h"
#include "render/caption_painter.h"
#include "render/chart_index.h"
#include "render/render_pass.h"
#include "render_fixture.h"
#include "support/document_bytes.h"

using namespace q;
using q::test::DrawCall;
using q::test::RecordingContext;

namespace {

struct RenderPassTest : test::RenderFixture {
  void SetUp() override {
    RenderFixture::SetUp();
    doc.captions() = ListCreate(10, 2000, "CAPS");
    doc.pictures() = ListCreate(10, 2000, "PICT");
    doc.pageWidth() = 540;
    doc.pageHeight() = 720;
    doc.frameOutside().width() = -1;
    doc.frameInside().width() = -1;
  }
  void SetBoxFill(int32_t i, uint16_t fill) {
    ListBinding list(doc.boxes());
    BoxRecord(list[i]).textStyle().fillColor() = fill;
  }
  void AddCaption(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t fill) {
    uint8_t buf[kCaptionFixedSize] = {};
    CaptionRecord c(buf);
    c.x() = x;
    c.y() = y;
    c.width() = w;
    c.height() = h;
    c.borderWidth() = -1;
    c.textStyle().fillColor() = fill;
    ASSERT_TRUE(ListPut(doc.captions(), ListCount(doc.captions()), buf, kCaptionFixedSize, ""));
  }
  void AddPicture(int32_t x, int32_t y, int32_t w, int32_t h, bool onTop) {
    uint8_t buf[kPictureFixedSize] = {};
    PictureRecord p(buf);
    NewPictureRecord(p, 0, 0);
    p.x() = x;
    p.y() = y;
    p.width() = w;
    p.height() = h;
    p.onTop() = onTop;
    const uint32_t px[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    p.pictureData() = BitmapToDib({2, 2, reinterpret_cast<const uint8_t*>(px), 8});
    ASSERT_TRUE(
        ListPut(doc.pictures(), ListCount(doc.pictures()), buf, kPictureFixedSize, nullptr));
  }
  // The x of every one-pixel dot drawn on row y.
  std::set<int64_t> DotsOnRow(int64_t y) const {
    std::set<int64_t> xs;
    for (size_t i = 0; i + 1 < screen.calls.size(); ++i) {
      const DrawCall& m = screen.calls[i];
      const DrawCall& l = screen.calls[i + 1];
      if (m.op == "moveTo" && l.op == "lineTo" && m.args[1] == y && l.args[1] == y &&
          l.args[0] == m.args[0] + 1)
        xs.insert(m.args[0]);
    }
    return xs;
  }
  RecordingContext screen;
};

std::set<int64_t> Steps(int64_t from, int64_t to, int64_t step) {
  std::set<int64_t> s;
  for (int64_t v = from; v < to; v += step) s.insert(v);
  return s;
}

}  // namespace

TEST_F(RenderPassTest, LayersAreDrawnInTheirFixedOrder) {
  // All four overlap: a later layer covers an earlier one.
  AddPicture(20, 20, 40, 40, true);
  AddCaption(10, 10, 50, 50, 30);
  AddPicture(15, 15, 40, 40, false);
  SetBoxFill(AddBox(0, 0, 60, 60, "Ann"), 20);
  DrawChart(doc, screen, {0, 0, 600, 400});
  std::vector<std::string> order;
  for (const DrawCall& c : screen.only({"drawDib", "fillRect"})) {
    if (c.op == "drawDib") order.push_back(c.args[0] == 20 ? "upper picture" : "lower picture");
    if (c.op == "fillRect") order.push_back(c.args[5] == 20 ? "box" : "caption");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"lower picture", "box", "caption", "upper picture"}));
  EXPECT_EQ(doc.viewRect(2), 600);
}

TEST_F(RenderPassTest, GridDotsAreAnInchApartAtEveryZoom) {
  doc.pageWidth() = 30000;
  doc.pageHeight() = 30000;
  DrawPageGrid(doc, On(screen), ChartExtentOf(doc), SCREEN_DPI);
  EXPECT_EQ(DotsOnRow(72), Steps(0, 600, 72));

  doc.zoom() = 4;
  screen.clear();
  DrawPageGrid(doc, On(screen), ChartExtentOf(doc), SCREEN_DPI);
  EXPECT_EQ(DotsOnRow(18), Steps(0, 600, 18));
  // The page break along the top edge stays dotted every 4 pixels (among
  // the grid's own dots).
  std::set<int64_t> top = Steps(0, 600, 4);
  top.merge(Steps(0, 600, 18));
  EXPECT_EQ(DotsOnRow(0), top);
}

TEST_F(RenderPassTest, AChartExactlyOnePageWideShowsTwoPageColumns) {
  AddBox(0, 0, 540, 30, "Ann");
  doc.viewWidth() = 1200;
  const ChartExtent drawn = DrawChart(doc, screen, {0, 0, 1200, 400});
  EXPECT_EQ(drawn.pagesAcross, 2u);
  EXPECT_EQ(drawn.pagesDown, 1u);
  // Row 4 meets only the vertical page breaks: the left edge, one page in,
  // and the right end of the second page.
  EXPECT_EQ(DotsOnRow(4), (std::set<int64_t>{0, 540, 1080}));
}

TEST_F(RenderPassTest, ExportPassesDrawTheFrameOnlyIntoBitmaps) {
  doc.frameOutside().width() = 1;
  doc.frameOutside().color() = 117;
  doc.frameOutside().cornerStyle() = 0;
  doc.frameOutside().cornersOnly() = 0;
  DrawMetafilePass(doc, screen);
  EXPECT_TRUE(screen.only({"lineTo"}).empty());
  DrawBitmapPass(doc, screen);
  EXPECT_EQ(screen.only({"lineTo"}).size(), 4u);
  EXPECT_TRUE(DotsOnRow(4).empty()) << "no page grid outside the screen";
}

TEST_F(RenderPassTest, ExportPassesUseTheirSettingsAndPutEverythingBack) {
  AddBox(1000, 2000, 50, 50, "Ann");
  doc.zoom() = 3;
  doc.originX() = 77;
  doc.originY() = 88;
  FontStateScope view(&screen, ref);

  EXPECT_EQ(BitmapPassSize(doc), (Size{1080, 2160}));  // 2 x 3 pages of 540 x 720
  EXPECT_EQ(MetafilePassSize(doc), (Size{1055, 2055}));

  RecordingContext target;
  DrawBitmapPass(doc, target);
  // The box was drawn at its chart position, one pixel per point.
  auto fills = target.only({"frameRect", "fillRect", "extTextOut", "textOut"});
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(target.only({"extTextOut", "textOut"}).front().args[0], 1004);
  EXPECT_EQ(doc.zoom(), 3);
  EXPECT_EQ(doc.originX(), 77u);
  EXPECT_EQ(doc.originY(), 88u);
  EXPECT_EQ(doc.viewWidth(), 600);
  EXPECT_EQ(doc.viewRect(2), 600);
  EXPECT_EQ(target.view(), ViewMapping{}) << "the target's own view comes back";
  EXPECT_EQ(currentFontState(), view.get());
  // The pass measured nothing on its own target: text keeps the reference's
  // advances.
  EXPECT_FALSE(target.only({"extTextOut"}).empty());
}

TEST_F(RenderPassTest, PrintedPageShowsItsWindowOfTheChart) {
  AddBox(600, 10, 50, 20, "Ann");
  doc.pageSetup().overlap() = 18;
  RecordingContext printer;
  DrawPrintedPage(doc, printer, 1, 0);
  // Page column 1 starts at 540 - 18.
  auto text = printer.only({"extTextOut", "textOut"});
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].args[0], 600 - 522 + 4);
  DrawPrintedPage(doc, printer, 0, 0);
  EXPECT_EQ(printer.only({"extTextOut", "textOut"}).size(), 1u) << "off the first page";
}

TEST_F(RenderPassTest, ExtentCountsEveryObjectWhereverTheViewIs) {
  AddBox(0, 0, 100, 50, "Ann");
  AddCaption(300, 10, 40, 20, 102);
  AddPicture(10, 900, 20, 30, false);
  doc.originX() = 5000;  // nothing in view
  UpdateChartExtent();
  EXPECT_EQ(doc.extentX(), 340u);
  EXPECT_EQ(doc.extentY(), 930u);
  EXPECT_EQ(doc.pagesDown(), 2u);
}

TEST_F(RenderPassTest, MeasuringSizesBoxesAndCaptionsAndTheExtent) {
  AddBox(0, 0, 1, 1, "Smith");
  uint8_t buf[kCaptionFixedSize] = {};
  CaptionRecord c(buf);
  c.x() = 700;
  c.textStyle().firstPointSize() = 9;
  c.textStyle().otherPointSize() = 9;
  ASSERT_TRUE(ListPut(doc.captions(), 0, buf, kCaptionFixedSize, "Note"));
  MeasureChart();
  ListBinding boxes(doc.boxes());
  EXPECT_EQ(BoxRecord(boxes[0]).width(), 5 * 4 + 8);
  EXPECT_EQ(BoxRecord(boxes[0]).height(), 16);
  EXPECT_EQ(doc.extentX(), 700u + 4 * 4 + 8);
}

TEST_F(RenderPassTest, ExportsTallerThanTheViewSizeAreDrawnWhole) {
  SetBoxFill(AddBox(10, 68000, 50, 20, "Ann"), 20);
  {
    ListBinding list(doc.boxes());
    LineGeometryRef line = BoxRecord(list[0]).connectGeometry();
    line.pointCount() = 2;
    line.pointX(0) = 30;
    line.pointY(0) = 40000;
    line.pointX(1) = 30;
    line.pointY(1) = 68000;
  }
  DrawMetafilePass(doc, screen);
  // The box at its chart position, once.
  std::vector<DrawCall> fills;
  for (const DrawCall& c : screen.only({"fillRect"}))
    if (c.args[5] == 20) fills.push_back(c);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].args, (std::vector<int64_t>{10, 68000, 60, 68020, 0, 20}));
  // The line, split where the pieces meet, still reaches from 40000 to 68000.
  std::vector<DrawCall> strokes = screen.only({"moveTo", "lineTo"});
  ASSERT_FALSE(strokes.empty());
  EXPECT_EQ(strokes.front(), (DrawCall{"moveTo", {30, 40000}, ""}));
  EXPECT_EQ(strokes.back(), (DrawCall{"lineTo", {30, 68000}, ""}));
  EXPECT_EQ(doc.viewWidth(), 600) << "settings put back";
}

namespace {

// A crowded chart over many pages: boxes with borders, shadows and lines
// that run across pages (some wide, some with arrowheads), captions with
// pointers lying over boxes and each other, pictures of both layers on top.
struct IndexedPassTest : RenderPassTest {
  void SetUp() override {
    RenderPassTest::SetUp();
    std::mt19937 rng(14);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    doc.parentLine().width() = 6;
    doc.spouseLine().width() = 3;
    for (int i = 0; i < 150; ++i) {
      const int32_t x = pick(-40, 4 * 540), y = pick(-40, 6 * 720);
      const int32_t b = AddBox(x, y, pick(20, 120), pick(15, 60), "P" + std::to_string(i));
      SetBoxFill(b, static_cast<uint16_t>(pick(11, 98)));
      ListBinding list(doc.boxes());
      BoxRecord box(list[b]);
      box.borderWidth() = static_cast<int16_t>(pick(-1, 3));
      box.borderColor() = 117;
      box.shadowDepth() = static_cast<uint16_t>(pick(0, 8));
      box.spouseLink() = i % 3 == 0 ? 0 : -1;
      box.lineStyle().width() = static_cast<uint16_t>(pick(0, 4));
      for (LineGeometryRef line :
           {box.connectGeometry(), box.spouseGeometry(), box.parentGeometry()}) {
        if (pick(0, 2) == 0) continue;
        // An elbow from the box to a point anywhere on the chart.
        const int32_t tx = pick(-60, 4 * 540 + 60), ty = pick(-60, 6 * 720 + 60);
        line.pointCount() = static_cast<int16_t>(pick(2, 4));
        line.pointX(0) = x + 10;
        line.pointY(0) = y;
        line.pointX(1) = x + 10;
        line.pointY(1) = ty;
        line.pointX(2) = tx;
        line.pointY(2) = ty;
        line.pointX(3) = tx + pick(-200, 200);
        line.pointY(3) = ty + pick(-200, 200);
      }
    }
    for (int i = 0; i < 40; ++i) {
      AddCaption(pick(0, 4 * 540), pick(0, 6 * 720), pick(30, 300), pick(20, 200),
                 static_cast<uint16_t>(pick(11, 98)));
      ListBinding list(doc.captions());
      CaptionRecord c(list[i]);
      c.shadowDepth() = static_cast<int16_t>(pick(0, 6));
      c.borderWidth() = static_cast<int16_t>(pick(-1, 2));
      c.pointerSide() = static_cast<uint16_t>(pick(0, 4));
      c.pointerEnd() = static_cast<uint16_t>(pick(0, 2));
      c.pointerWidth() = static_cast<uint16_t>(pick(0, 5));
      AnchorPointer(c);
      // Some pointers are dragged far from their caption.
      if (c.pointerMode() == 2 && i % 4 == 0) {
        LineGeometryRef line(c.p + 200);
        line.pointX(1) = pick(0, 4 * 540);
        line.pointY(1) = pick(0, 6 * 720);
      }
    }
    for (int i = 0; i < 30; ++i)
      AddPicture(pick(-20, 4 * 540), pick(-20, 6 * 720), pick(10, 400), pick(10, 400), i % 2);
    doc.pageSetup().overlap() = 18;
    // Risers: boxes low on the chart whose lines climb through many pages
    // along a few shared columns, in a few pens, among the boxes above.
    for (int i = 0; i < 60; ++i) {
      const int32_t y = pick(4 * 720, 6 * 720);
      const int32_t r = AddBox(pick(0, 4 * 540), y, 40, 20, "R" + std::to_string(i));
      ListBinding list(doc.boxes());
      BoxRecord box(list[r]);
      box.lineStyle().width() = static_cast<uint16_t>(pick(0, 2));
      LineGeometryRef line = box.connectGeometry();
      const int32_t x = 100 + 400 * pick(0, 4);
      line.pointCount() = 3;
      line.pointX(0) = box.x();
      line.pointY(0) = y + 10;
      line.pointX(1) = x;
      line.pointY(1) = y + 10;
      line.pointX(2) = x;
      line.pointY(2) = pick(-50, 720);
    }
    // Just outside the second page column and row: a wide line whose pen
    // still reaches in, a shadow that reaches in, an arrowhead tip beside
    // the page.
    constexpr int32_t kLeft = 540 - 18, kTop = 720 - 18;
    const int32_t b = AddBox(kLeft - 200, kTop - 200, 40, 20, "edge");
    const int32_t s = AddBox(kLeft - 47, 5, 40, 20, "shadow");
    {
      ListBinding list(doc.boxes());
      LineGeometryRef line = BoxRecord(list[b]).parentGeometry();
      line.pointCount() = 2;
      line.pointX(0) = kLeft - 5;
      line.pointY(0) = kTop - 180;
      line.pointX(1) = kLeft - 5;
      line.pointY(1) = kTop + 300;
      BoxRecord(list[s]).shadowDepth() = 8;
    }
    AddCaption(kLeft - 100, kTop + 50, 40, 20, 30);
    ListBinding captions(doc.captions());
    CaptionRecord c(captions[captions.count() - 1]);
    c.pointerSide() = 2;
    c.pointerEnd() = 1;
    AnchorPointer(c);
    LineGeometryRef pointer(c.p + 200);
    pointer.pointX(1) = kLeft - 3;
  }
  // The calls that draw: the palette call is a no-op on every device and is
  // made for each object the painters look at, drawn or not.
  static std::vector<DrawCall> Drawing(const RecordingContext& dc) {
    std::vector<DrawCall> out;
    for (const DrawCall& c : dc.calls)
      if (c.op != "useChartPalette") out.push_back(c);
    return out;
  }
};

}  // namespace

TEST_F(IndexedPassTest, PagesAndStripsThroughTheIndexDrawWhatTheListsDraw) {
  UpdateChartExtent();
  const int32_t across = static_cast<int32_t>(doc.pagesAcross());
  const int32_t down = static_cast<int32_t>(doc.pagesDown());
  ASSERT_GE(across * down, 20);
  size_t drawnPages = 0;
  for (int32_t row = 0; row < down; ++row)
    for (int32_t column = 0; column < across; ++column) {
      RecordingContext walked, indexed;
      DrawPrintedPage(doc, walked, column, row);
      {
        ChartIndexScope index(doc);
        ASSERT_NE(ActiveChartIndex(doc), nullptr);
        DrawPrintedPage(doc, indexed, column, row);
      }
      ASSERT_EQ(Drawing(indexed), Drawing(walked)) << "page " << column << ", " << row;
      // The index left most objects of the chart out of the page.
      EXPECT_LT(indexed.only({"useChartPalette"}).size(), walked.only({"useChartPalette"}).size());
      drawnPages += walked.calls.size() > 20;
    }
  EXPECT_GT(drawnPages, 10u);

  const Size size = BitmapPassSize(doc);
  for (int32_t top = 0; top < size.cy; top += 500) {
    RecordingContext walked, indexed;
    DrawBitmapPassStrip(doc, walked, top, 500);
    {
      ChartIndexScope index(doc);
      DrawBitmapPassStrip(doc, indexed, top, 500);
    }
    ASSERT_EQ(Drawing(indexed), Drawing(walked)) << "strip at " << top;
  }
}

// However stale the document's extent and whatever view its window keeps,
// no pass writes a byte of the document: each works out its own view and
// extent, and returns what the caller is to keep.
TEST_F(IndexedPassTest, NoPassWritesIntoTheDocument) {
  doc.extentX() = 0;
  doc.extentY() = 0;
  doc.pagesAcross() = 0;
  doc.pagesDown() = 0;
  doc.zoom() = 3;
  doc.originX() = 77;
  doc.originY() = 88;
  doc.viewRect(2) = 123;
  const std::vector<uint8_t> before = test::DocumentBytes(doc);
  RecordingContext dc;
  const Size vector = MetafilePassSize(doc);
  const struct {
    const char* name;
    std::function<void()> run;
  } passes[] = {
      {"screen",
       [&] {
         DrawChart(doc, dc, {0, 0, 600, 400});
       }},
      {"printed page", [&] { DrawPrintedPage(doc, dc, 1, 2); }},
      {"metafile", [&] { DrawMetafilePass(doc, dc); }},
      {"bitmap", [&] { DrawBitmapPass(doc, dc); }},
      {"bitmap strip", [&] { DrawBitmapPassStrip(doc, dc, 700, 300); }},
      {"metafile strip", [&] { DrawMetafilePassStrip(doc, dc, vector, 700, 300); }},
  };
  for (bool indexed : {false, true}) {
    std::optional<ChartIndexScope> index;
    if (indexed) index.emplace(doc);
    for (const auto& pass : passes) {
      dc.clear();
      pass.run();
      EXPECT_FALSE(dc.only({"fillRect"}).empty()) << pass.name;
      EXPECT_EQ(test::DocumentBytes(doc), before) << pass.name << (indexed ? ", indexed" : "");
      EXPECT_EQ(dc.view(), ViewMapping{}) << pass.name;
    }
  }
  // The screen pass returns the extent the document would keep.
  UpdateChartExtent(doc);
  EXPECT_EQ(DrawChart(doc, dc, {0, 0, 600, 400}), StoredExtent(doc));
}

TEST_F(IndexedPassTest, AnIndexOfAnotherStateOfTheChartIsNotUsed) {
  ChartIndexScope index(doc);
  ASSERT_NE(ActiveChartIndex(doc), nullptr);
  AddBox(10, 10, 40, 20, "late");
  EXPECT_EQ(ActiveChartIndex(doc), nullptr);
  RecordingContext printer;
  DrawPrintedPage(doc, printer, 0, 0);
  bool late = false;
  for (const DrawCall& c : printer.only({"extTextOut", "textOut"})) late |= c.text == "late";
  EXPECT_TRUE(late);
}

TEST_F(RenderPassTest, ALineRepeatedOverAPageIsStrokedOnceUntilAFrameMayCoverIt) {
  // Boxes far below the page, each with a line up through the page along
  // the same column; one box on the page comes between the third and the
  // fourth.
  auto addRiser = [&](int32_t y) {
    const int32_t b = AddBox(100, y, 40, 20, "far");
    ListBinding list(doc.boxes());
    LineGeometryRef line = BoxRecord(list[b]).connectGeometry();
    line.pointCount() = 2;
    line.pointX(0) = 30;
    line.pointY(0) = y;
    line.pointX(1) = 30;
    line.pointY(1) = -100;
  };
  for (int32_t i = 0; i < 3; ++i) addRiser(5000 + 100 * i);
  AddBox(10, 300, 40, 20, "on the page");
  for (int32_t i = 0; i < 3; ++i) addRiser(6000 + 100 * i);
  // Walking the lists, and through the index, which finds the far boxes by
  // their lines' column.
  for (bool indexed : {false, true}) {
    std::optional<ChartIndexScope> index;
    if (indexed) index.emplace(doc);
    RecordingContext printer;
    DrawPrintedPage(doc, printer, 0, 0);
    EXPECT_EQ(printer.only({"lineTo"}).size(), 2u) << indexed;
    std::vector<std::string> order;
    for (const DrawCall& c : printer.calls)
      if (c.op == "lineTo" || c.op == "extTextOut" || c.op == "textOut")
        order.push_back(c.op == "lineTo" ? "line" : c.text);
    EXPECT_EQ(order, (std::vector<std::string>{"line", "on the page", "line"})) << indexed;
  }
}
