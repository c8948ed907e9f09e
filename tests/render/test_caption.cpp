/*
 * Checks how a caption is measured, how its pointer is anchored to one side and how both are
 * drawn. MeasureCaption sets the size from the text and also anchors the pointer, so it runs
 * before drawing. AnchorPointer moves the start with the caption but places the tip only when the
 * pointer mode is 0, and then sets the mode to 2.
 */
#include <gtest/gtest.h>

#include "render/caption_painter.h"
#include "render_fixture.h"

using namespace q;
using q::test::DrawCall;
using q::test::RecordingContext;

namespace {

struct CaptionTest : test::RenderFixture {
  void SetUp() override {
    RenderFixture::SetUp();
    doc.captions() = ListCreate(10, 2000, "CAPS");
    fonts = std::make_unique<FontStateScope>(&screen, ref);
    uint8_t buf[kCaptionFixedSize] = {};
    CaptionRecord c(buf);
    c.x() = 100;
    c.y() = 100;
    c.fontNumber() = 1;
    c.borderWidth() = -1;
    c.borderColor() = 102;
    c.textStyle().fillColor() = 102;
    c.textStyle().firstPointSize() = 9;
    c.textStyle().otherPointSize() = 9;
    c.textStyle().firstTextColor() = 117;
    c.textStyle().otherTextColor() = 117;
    ASSERT_TRUE(ListPut(doc.captions(), 0, buf, kCaptionFixedSize, "Family\rreunion"));
  }
  void TearDown() override {
    // The font scope was given the reference context, so it ends before the base class takes the
    // document down.
    fonts.reset();
    RenderFixture::TearDown();
  }
  RecordingContext screen;
  std::unique_ptr<FontStateScope> fonts;
};

}  // namespace

TEST_F(CaptionTest, MeasuringSizesTheCaptionAndPlacesANewPointerTipOnce) {
  ListBinding list(doc.captions());
  CaptionRecord c(list[0]);
  c.pointerSide() = 3;
  MeasureCaption(c);
  // Fixed metrics: "Family" 6 x 4 + 8 wide; two 9-point lines 1 + 11 + 2 + 11 + 4.
  EXPECT_EQ(c.width(), 7 * 4 + 8);
  EXPECT_EQ(c.height(), 29);
  LineGeometryRef p = CaptionPointer(c);
  EXPECT_EQ(c.pointerMode(), 2);
  EXPECT_EQ(p.pointX(0), 100 + 36 / 2);
  EXPECT_EQ(p.pointY(0), 100);
  EXPECT_EQ(p.pointX(1), 118);
  // A new tip lies 25 units out from the chosen side: 100 - 25 = 75 above the top.
  EXPECT_EQ(p.pointY(1), 75);

  // Moved and measured again: the start follows, the tip stays.
  c.x() = 200;
  MeasureCaption(c);
  EXPECT_EQ(p.pointX(0), 218);
  EXPECT_EQ(p.pointX(1), 118);
  EXPECT_EQ(p.pointY(1), 75);

  // Side 0 hides the pointer but keeps its points.
  c.pointerSide() = 0;
  AnchorPointer(c);
  EXPECT_EQ(c.pointerMode(), 0);
  EXPECT_EQ(p.pointX(1), 118);

  const struct {
    uint16_t side;
    int32_t sx, sy, tx, ty;
  } sides[] = {{1, 200, 114, 175, 114}, {2, 236, 114, 261, 114}, {4, 218, 129, 218, 154}};
  for (const auto& s : sides) {
    // Clearing the mode makes each side place a fresh tip; otherwise the old one would stay. For
    // side 1 the start is the middle of the left edge, y = 100 + 29 / 2 = 114, and the tip x is
    // 200 - 25 = 175.
    c.pointerMode() = 0;
    c.pointerSide() = s.side;
    AnchorPointer(c);
    EXPECT_EQ((std::vector<int32_t>{p.pointX(0), p.pointY(0), p.pointX(1), p.pointY(1)}),
              (std::vector<int32_t>{s.sx, s.sy, s.tx, s.ty}))
        << "side " << s.side;
  }
}

TEST_F(CaptionTest, PointerHeadOnlyAtZoomOne) {
  ListBinding list(doc.captions());
  CaptionRecord c(list[0]);
  c.pointerSide() = 4;
  c.pointerWidth() = 2;
  c.pointerEnd() = 2;
  MeasureCaption(c);
  screen.clear();
  EXPECT_EQ(DrawCaption(doc, On(screen), c), 1);
  // The pointer, then a closed head: three strokes.
  const size_t atOne = screen.only({"lineTo"}).size();
  EXPECT_EQ(atOne, 1u + 3u);
  EXPECT_EQ(screen.only({"textOut", "extTextOut"}).size(), 2u);

  doc.zoom() = 2;
  screen.clear();
  DrawCaption(doc, On(screen), c);
  EXPECT_EQ(screen.only({"lineTo"}).size(), 1u);
  EXPECT_TRUE(screen.only({"textOut", "extTextOut"}).empty());
}

// A caption at the far edge of the coordinate range wraps its pointer ends
// as 32-bit values.
TEST_F(CaptionTest, PointerAtTheCoordinateLimitWraps) {
  ListBinding list(doc.captions());
  CaptionRecord c(list[0]);
  c.x() = INT32_MAX - 10;
  c.width() = 20;
  c.height() = 10;
  c.pointerSide() = 2;
  AnchorPointer(c);
  LineGeometryRef p = CaptionPointer(c);
  // The right edge is INT32_MAX - 10 + 20, ten past the maximum, which wraps to INT32_MIN + 9; the
  // tip is 25 further on.
  EXPECT_EQ(p.pointX(0), INT32_MIN + 9);
  EXPECT_EQ(p.pointX(1), INT32_MIN + 34);
}
