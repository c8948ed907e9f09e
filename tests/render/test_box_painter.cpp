#include <gtest/gtest.h>

#include "render/box_painter.h"
#include "render/line_painter.h"
#include "render_fixture.h"

using namespace q;
using q::test::DrawCall;
using q::test::RecordingContext;

namespace {

struct BoxPainterTest : test::RenderFixture {
  void SetUp() override {
    RenderFixture::SetUp();
    fonts = std::make_unique<FontStateScope>(&screen, ref);
  }
  void TearDown() override {
    fonts.reset();
    RenderFixture::TearDown();
  }
  // Box 0 at (10, 10) 50 x 20 with the given frame, drawn on `screen`.
  void Draw(int16_t borderWidth, uint16_t borderColor, uint16_t shadow,
            const std::string& text = "Ann") {
    if (ListCount(doc.boxes()) == 0) AddBox(10, 10, 50, 20, text);
    ListBinding list(doc.boxes());
    BoxRecord b(list[0]);
    b.borderWidth() = borderWidth;
    b.borderColor() = borderColor;
    b.shadowDepth() = shadow;
    b.shadowColor() = 101;
    b.textStyle().fillColor() = 40;
    screen.clear();
    EXPECT_EQ(DrawBox(doc, On(screen), b), 1);
  }
  std::vector<DrawCall> Shapes() const {
    return screen.only({"rectangle", "frameRect", "fillRect", "moveTo", "lineTo"});
  }

  RecordingContext screen;
  std::unique_ptr<FontStateScope> fonts;
};

DrawCall Call(const char* op, std::vector<int64_t> args) { return {op, std::move(args), ""}; }

}  // namespace

// The box covers pixels 10..59 x 10..29; its fill is drawn on exactly that.
TEST_F(BoxPainterTest, BorderRingsLieOutsideTheBoxAndTheShadowOutsideTheBorder) {
  Draw(0, 117, 3);
  std::vector<DrawCall> want{
      Call("rectangle", {9, 9, 61, 31}),  // hairline: the first ring around the box
      // Shadow: three lines, starting in the column right of the ring (61).
      Call("moveTo", {61, 12}), Call("lineTo", {61, 31}), Call("lineTo", {11, 31}),
      Call("moveTo", {62, 12}), Call("lineTo", {62, 32}), Call("lineTo", {11, 32}),
      Call("moveTo", {63, 12}), Call("lineTo", {63, 33}), Call("lineTo", {11, 33}),
      Call("fillRect", {10, 10, 60, 30, 0, 40})};
  EXPECT_EQ(Shapes(), want);
  // The border pen stays inside the rectangle; the target's pen comes back.
  EXPECT_EQ(screen.only({"selectPen"}).front(), (DrawCall{"selectPen", {6, 1, 117}, ""}));
  EXPECT_EQ(screen.pen(), Pen{});

  // "2 pt": three rings, a three-pixel inside-frame pen.
  Draw(2, 117, 0);
  EXPECT_EQ(screen.only({"rectangle"}), (std::vector<DrawCall>{Call("rectangle", {7, 7, 63, 33})}));
  EXPECT_EQ(screen.only({"selectPen"}).front().args, (std::vector<int64_t>{6, 3, 117}));

  // No border colour: no ring, and the shadow one pixel closer to the box.
  Draw(1, 102, 1);
  EXPECT_EQ(screen.only({"rectangle"}).size(), 0u);
  EXPECT_EQ(screen.only({"moveTo"}).front().args, (std::vector<int64_t>{60, 11}));
}

TEST_F(BoxPainterTest, AtOtherZoomsABoxIsAnOutlineAroundItsFill) {
  doc.zoom() = 3;
  Draw(2, 117, 5);
  // 10 / 3 = 3, 60 / 3 = 20, 30 / 3 = 10: outline one pixel out, no shadow.
  EXPECT_EQ(Shapes(), (std::vector<DrawCall>{Call("frameRect", {2, 2, 21, 11, 0, 117}),
                                             Call("fillRect", {3, 3, 20, 10, 0, 40})}));
  EXPECT_TRUE(screen.only({"textOut", "extTextOut"}).empty());
}

TEST_F(BoxPainterTest, VisibilityCountsTheShadow) {
  struct Case {
    int32_t originX;
    bool drawn;
  } cases[] = {
      {59, true},   // right edge on the view's left edge
      {63, true},   // only the 3-pixel shadow reaches the view
      {64, false},  // wholly left of the view
  };
  for (const Case& c : cases) {
    doc.originX() = static_cast<uint32_t>(c.originX);
    Draw(0, 117, 3);
    EXPECT_EQ(!screen.only({"rectangle"}).empty(), c.drawn) << c.originX;
  }
}

TEST_F(BoxPainterTest, AnInvisibleBoxStillDrawsItsLines) {
  AddBox(-500, 10, 50, 20, "Ann");
  {
    ListBinding list(doc.boxes());
    BoxRecord b(list[0]);
    LineGeometryRef g = b.connectGeometry();
    g.pointCount() = 2;
    g.pointX(0) = -450;
    g.pointY(0) = 20;
    g.pointX(1) = 100;
    g.pointY(1) = 20;
  }
  ListBinding list(doc.boxes());
  EXPECT_EQ(DrawBox(doc, On(screen), BoxRecord(list[0])), 1);
  EXPECT_TRUE(screen.only({"rectangle", "fillRect"}).empty());
  EXPECT_EQ(screen.only({"lineTo"}), (std::vector<DrawCall>{Call("lineTo", {100, 20})}));
}

TEST_F(BoxPainterTest, ShortRecordsAreSkipped) {
  uint8_t tiny[2] = {2, 0};
  screen.clear();
  EXPECT_EQ(DrawBox(doc, On(screen), BoxRecord(tiny)), 0);
  EXPECT_TRUE(screen.calls.empty());
}

TEST_F(BoxPainterTest, ExtentCountsTheBoxAndTheSideBySideJog) {
  AddBox(100, 50, 80, 30);
  ListBinding list(doc.boxes());
  BoxRecord b(list[0]);
  int64_t r = 0, bottom = 0;
  BoxExtent(b, r, bottom);
  EXPECT_EQ(r, 180);
  EXPECT_EQ(bottom, 80);
  b.lineShape() = 1;
  BoxExtent(b, r, bottom);
  EXPECT_EQ(r, 180) << "no parent line, no jog";
  b.parentGeometry().pointCount() = 2;
  BoxExtent(b, r, bottom);
  EXPECT_EQ(r, 192);
}

// A damaged chart may hold a box reaching the end of the coordinate range;
// growing it for the border and shadow must not overflow.
TEST_F(BoxPainterTest, ABoxReachingTheCoordinateLimitIsFramedWithoutOverflow) {
  AddBox(0, 0, INT32_MAX, INT32_MAX, "Ann");
  Draw(2, 117, 7);
  const std::vector<DrawCall> rects = screen.only({"rectangle"});
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].args[0], -3);
  EXPECT_GT(rects[0].args[2], 1 << 29);
}
