#include <gtest/gtest.h>

#include <set>

#include "pictures/dib.h"
#include "pictures/picture.h"
#include "render/render_pass.h"
#include "render_fixture.h"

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
    SetDrawTarget(nullptr);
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
  DrawChart(screen, {0, 0, 600, 400});
  std::vector<std::string> order;
  for (const DrawCall& c : screen.only({"drawDib", "fillRect"})) {
    if (c.op == "drawDib") order.push_back(c.args[0] == 20 ? "upper picture" : "lower picture");
    if (c.op == "fillRect") order.push_back(c.args[5] == 20 ? "box" : "caption");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"lower picture", "box", "caption", "upper picture"}));
  EXPECT_EQ(drawTarget(), nullptr);
  EXPECT_EQ(doc.viewRect(2), 600);
}

TEST_F(RenderPassTest, GridDotsAreAnInchApartAtEveryZoom) {
  doc.pageWidth() = 30000;
  doc.pageHeight() = 30000;
  SetDrawTarget(&screen);
  DrawPageGrid(SCREEN_DPI);
  EXPECT_EQ(DotsOnRow(72), Steps(0, 600, 72));

  doc.zoom() = 4;
  screen.clear();
  DrawPageGrid(SCREEN_DPI);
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
  DrawChart(screen, {0, 0, 1200, 400});
  EXPECT_EQ(doc.pagesAcross(), 2u);
  EXPECT_EQ(doc.pagesDown(), 1u);
  // Row 4 meets only the vertical page breaks: the left edge, one page in,
  // and the right end of the second page.
  EXPECT_EQ(DotsOnRow(4), (std::set<int64_t>{0, 540, 1080}));
}

TEST_F(RenderPassTest, ExportPassesDrawTheFrameOnlyIntoBitmaps) {
  doc.frameOutside().width() = 1;
  doc.frameOutside().color() = 117;
  doc.frameOutside().cornerStyle() = 0;
  doc.frameOutside().cornersOnly() = 0;
  DrawMetafilePass(screen);
  EXPECT_TRUE(screen.only({"lineTo"}).empty());
  DrawBitmapPass(screen);
  EXPECT_EQ(screen.only({"lineTo"}).size(), 4u);
  EXPECT_TRUE(DotsOnRow(4).empty()) << "no page grid outside the screen";
}

TEST_F(RenderPassTest, ExportPassesUseTheirSettingsAndPutEverythingBack) {
  AddBox(1000, 2000, 50, 50, "Ann");
  doc.zoom() = 3;
  doc.originX() = 77;
  doc.originY() = 88;
  FontStateScope view(&screen, ref);
  RecordingContext other;
  SetDrawTarget(&other);

  EXPECT_EQ(BitmapPassSize(), (Size{1080, 2160}));  // 2 x 3 pages of 540 x 720
  EXPECT_EQ(MetafilePassSize(), (Size{1055, 2055}));

  RecordingContext target;
  DrawBitmapPass(target);
  // The box was drawn at its chart position, one pixel per point.
  auto fills = target.only({"frameRect", "fillRect", "extTextOut", "textOut"});
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(target.only({"extTextOut", "textOut"}).front().args[0], 1004);
  EXPECT_EQ(doc.zoom(), 3);
  EXPECT_EQ(doc.originX(), 77u);
  EXPECT_EQ(doc.originY(), 88u);
  EXPECT_EQ(doc.viewWidth(), 600);
  EXPECT_EQ(doc.viewRect(2), 600);
  EXPECT_EQ(drawTarget(), &other);
  EXPECT_EQ(currentFontState(), view.get());
  // The pass measured nothing on its own target: text keeps the reference's
  // advances.
  EXPECT_FALSE(target.only({"extTextOut"}).empty());
}

TEST_F(RenderPassTest, PrintedPageShowsItsWindowOfTheChart) {
  AddBox(600, 10, 50, 20, "Ann");
  doc.pageSetup().overlap() = 18;
  RecordingContext printer;
  DrawPrintedPage(printer, 1, 0);
  // Page column 1 starts at 540 - 18.
  auto text = printer.only({"extTextOut", "textOut"});
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].args[0], 600 - 522 + 4);
  DrawPrintedPage(printer, 0, 0);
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
  EXPECT_EQ(drawTarget(), nullptr);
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
  DrawMetafilePass(screen);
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
