#include <gtest/gtest.h>

#include "render/frame_painter.h"
#include "render_fixture.h"

using namespace q;
using q::test::DrawCall;
using q::test::RecordingContext;

namespace {

struct FrameTest : test::RenderFixture {
  void SetUp() override {
    RenderFixture::SetUp();
    doc.pageWidth() = 500;
    doc.pageHeight() = 300;
    doc.pagesAcross() = 1;
    doc.pagesDown() = 1;
    doc.viewWidth() = 600;
    doc.viewHeight() = 400;
    Line(doc.frameOutside(), -1, 0);
    Line(doc.frameInside(), -1, 0);
  }
  static void Line(FrameLineRef l, int16_t width, uint16_t corner, uint32_t cornersOnly = 0) {
    l.width() = width;
    l.color() = 117;
    l.cornerStyle() = corner;
    l.cornersOnly() = cornersOnly;
  }
  std::vector<DrawCall> Strokes() const { return screen.only({"moveTo", "lineTo", "arc"}); }
  RecordingContext screen;
};

DrawCall Move(int64_t x, int64_t y) { return {"moveTo", {x, y}, ""}; }
DrawCall To(int64_t x, int64_t y) { return {"lineTo", {x, y}, ""}; }

}  // namespace

TEST_F(FrameTest, PenWidthFollowsTheZoomAndMovesTheFarSidesIn) {
  Line(doc.frameOutside(), 3, 0);
  DrawChartFrame(doc, On(screen), StoredExtent(doc));
  EXPECT_EQ(screen.only({"selectPen"}).front().args, (std::vector<int64_t>{0, 3, 117}));
  // L = T = 2, R = 500 - 2 - 2, B = 300 - 2 - 2; open corners 25 long.
  EXPECT_EQ(Strokes(),
            (std::vector<DrawCall>{Move(2, 271), To(2, 27), Move(27, 2), To(471, 2), Move(496, 27),
                                   To(496, 271), Move(471, 296), To(27, 296)}));
  EXPECT_EQ(screen.pen(), Pen{}) << "the target's pen comes back";

  doc.zoom() = 2;
  screen.clear();
  DrawChartFrame(doc, On(screen), StoredExtent(doc));
  EXPECT_EQ(screen.only({"selectPen"}).front().args, (std::vector<int64_t>{0, 1, 117}));
  // d = 12, right edge 250 - 2 with no inward move for a one-pixel pen.
  EXPECT_EQ(Strokes()[4], Move(248, 14));
}

TEST_F(FrameTest, CornerStyles) {
  struct Case {
    uint16_t style;
    std::vector<DrawCall> topLeft;  // the left side's corner strokes
  } cases[] = {
      {1, {Move(2, 27), To(2, 2), To(27, 2)}},
      {2, {Move(2, 27), To(27, 27), To(27, 2)}},
      {3, {Move(2, 27), To(27, 2)}},
      // Round: the quarter of the ellipse (2, 2)..(54, 54) from C to E; inset
      // round: of the ellipse centred on the corner, from E to C.
      {4, {Move(2, 27), DrawCall{"arc", {2, 2, 54, 54, 27, 2, 2, 27}, ""}}},
      {5, {Move(2, 27), DrawCall{"arc", {-24, -24, 28, 28, 2, 27, 27, 2}, ""}}},
  };
  for (const Case& c : cases) {
    Line(doc.frameOutside(), 1, c.style, 1);
    screen.clear();
    DrawChartFrame(doc, On(screen), StoredExtent(doc));
    std::vector<DrawCall> s = Strokes();
    s.resize(std::min(s.size(), c.topLeft.size()));
    EXPECT_EQ(s, c.topLeft) << "style " << c.style;
  }
}

TEST_F(FrameTest, CornersOnlyWithoutCornersDrawsNothing) {
  Line(doc.frameOutside(), 2, 0, 1);
  DrawChartFrame(doc, On(screen), StoredExtent(doc));
  EXPECT_TRUE(Strokes().empty());
}

TEST_F(FrameTest, InsideLineRunsFivePointsInAtZoomOneAndOnTheOutsideLineFromZoomSix) {
  Line(doc.frameOutside(), 1, 0);
  Line(doc.frameInside(), 1, 0);
  DrawChartFrame(doc, On(screen), StoredExtent(doc));
  std::vector<DrawCall> s = Strokes();
  ASSERT_EQ(s.size(), 16u);
  EXPECT_EQ(s[0], Move(2, 273));
  EXPECT_EQ(s[8], Move(7, 268));
  doc.zoom() = 6;
  screen.clear();
  DrawChartFrame(doc, On(screen), StoredExtent(doc));
  s = Strokes();
  ASSERT_EQ(s.size(), 16u);
  EXPECT_EQ(s[0], s[8]);
}

// A page area ending at the top of the coordinate range (a chart stretched
// there by a damaged record) still frames its visible top-left corner.
TEST_F(FrameTest, APageAreaAtTheCoordinateLimitIsFramedWithoutOverflow) {
  doc.pageWidth() = 512;
  doc.pageHeight() = 512;
  doc.pagesAcross() = 1u << 22;  // 512 x 2^22 = 2^31 points
  doc.pagesDown() = 1u << 22;
  Line(doc.frameOutside(), 2, kCornerRound);
  Line(doc.frameInside(), 1, kCornerInsetRound);
  DrawChartFrame(doc, On(screen), StoredExtent(doc));
  const std::vector<DrawCall> s = Strokes();
  // The outside line's left side runs up from the view's bottom edge.
  EXPECT_NE(std::find(s.begin(), s.end(), Move(2, 400)), s.end());
  EXPECT_NE(std::find(s.begin(), s.end(), To(2, 27)), s.end());
}
