#include <gtest/gtest.h>

#include "render/line_painter.h"
#include "render_fixture.h"

using namespace q;
using q::test::DrawCall;
using q::test::RecordingContext;

namespace {

struct LinePainterTest : test::RenderFixture {
  void SetUp() override {
    RenderFixture::SetUp();
    screen.selectPen(own);
    screen.clear();
  }
  // A geometry in its own 36-byte block.
  LineGeometryRef Line(std::initializer_list<Point> pts, int16_t count = -1) {
    std::fill(std::begin(bytes), std::end(bytes), 0);
    LineGeometryRef g(bytes);
    int i = 0;
    for (Point p : pts) {
      g.pointX(i) = p.x;
      g.pointY(i) = p.y;
      ++i;
    }
    g.pointCount() = count >= 0 ? count : static_cast<int16_t>(i);
    return g;
  }
  std::vector<DrawCall> Strokes() const { return screen.only({"moveTo", "lineTo"}); }

  uint8_t bytes[LineGeometryRef::kSize] = {};
  RecordingContext screen;
  Pen own{PenStyle::Solid, 3, Color(105)};
};

DrawCall Move(int64_t x, int64_t y) { return {"moveTo", {x, y}, ""}; }
DrawCall To(int64_t x, int64_t y) { return {"lineTo", {x, y}, ""}; }

}  // namespace

TEST_F(LinePainterTest, SegmentsAreConvertedClippedAndDrawnLeftToRight) {
  doc.zoom() = 2;
  doc.originX() = 100;
  // Down, then a middle segment far beyond both sides, then up out of view.
  DrawLine(On(screen), Line({{300, 10}, {300, 100}, {5000, 100}, {-3000, 100}}, 7), LineStyle{});
  EXPECT_EQ(Strokes(), (std::vector<DrawCall>{Move(100, 5), To(100, 50), Move(100, 50), To(600, 50),
                                              Move(0, 50), To(600, 50)}));
  // A pen per drawn segment, and the target's own pen back at the end.
  EXPECT_EQ(screen.only({"selectPen"}).size(), 6u);
  EXPECT_EQ(screen.pen(), own);
}

TEST_F(LinePainterTest, SegmentsOutOfViewAndDiagonalsWithBothEndsOutAreSkipped) {
  struct Case {
    std::vector<Point> pts;
    size_t strokes;
  };
  const Case cases[] = {
      {{{-50, -10}, {700, 500}}, 0},  // diagonal across the view, both ends out
      {{{-50, -10}, {300, 200}}, 2},  // one end in: drawn unclipped
      {{{10, 400}, {500, 400}}, 0},   // horizontal on the bottom edge
      {{{10, -1}, {500, -1}}, 0},     // one unit above: out of view for a hairline
      {{{600, 10}, {600, 90}}, 0},    // vertical on the right edge
      {{{20, 20}, {20, 20}}, 2},      // a point: a vertical of length 0
      {{{20, 20}}, 0},                // one point draws nothing
  };
  for (const Case& c : cases) {
    screen.clear();
    LineGeometryRef g(bytes);
    for (size_t i = 0; i < c.pts.size(); ++i) {
      g.pointX(static_cast<int>(i)) = c.pts[i].x;
      g.pointY(static_cast<int>(i)) = c.pts[i].y;
    }
    g.pointCount() = static_cast<int16_t>(c.pts.size());
    DrawLine(On(screen), g, LineStyle{});
    EXPECT_EQ(Strokes().size(), c.strokes) << c.pts[0].x << "," << c.pts[0].y;
  }
  // The unclipped diagonal keeps its ends as they are.
  DrawLine(On(screen), Line({{-50, -10}, {300, 200}}), LineStyle{});
  EXPECT_EQ(Strokes(), (std::vector<DrawCall>{Move(-50, -10), To(300, 200)}));
}

TEST_F(LinePainterTest, PensFollowWidthAndPattern) {
  struct Case {
    int16_t width, pattern;
    PenStyle style;
  };
  const Case cases[] = {
      {0, 1, PenStyle::Dot},   {1, 2, PenStyle::DashDot}, {0, 3, PenStyle::DashDotDot},
      {1, 7, PenStyle::Solid}, {2, 1, PenStyle::Solid},   {5, 3, PenStyle::Solid},
  };
  for (const Case& c : cases) {
    screen.clear();
    DrawLine(On(screen), Line({{10, 10}, {90, 10}}), LineStyle{c.width, 41, c.pattern, 0});
    auto pens = screen.only({"selectPen"});
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[0], (DrawCall{"selectPen", {static_cast<int64_t>(c.style), c.width, 41}, ""}))
        << c.width << "/" << c.pattern;
  }
  // A negative width selects no pen at all.
  screen.clear();
  DrawLine(On(screen), Line({{10, 10}, {90, 10}}), LineStyle{-1, 41, 0, 0});
  EXPECT_TRUE(screen.only({"selectPen"}).empty());
}

TEST_F(LinePainterTest, ArrowheadsPointAlongTheLastSegment) {
  doc.originX() = 100;
  doc.originY() = 100;
  struct Case {
    Point from;
    int16_t head;
    std::vector<DrawCall> strokes;  // tip at (200, 200) - origin = (100, 100)
  };
  const Case cases[] = {
      // Straight down: the open head's strokes rise left and right.
      {{200, 50}, kArrowOpen, {Move(100, 100), To(97, 97), Move(100, 100), To(103, 97)}},
      // Pointing right: the strokes go back to the left.
      {{50, 200}, kArrowOpen, {Move(100, 100), To(97, 97), Move(100, 100), To(97, 103)}},
      // Up-right (sector 1) closed: the third stroke joins the two ends.
      {{150, 250},
       kArrowClosed,
       {Move(100, 100), To(96, 100), Move(100, 100), To(100, 104), Move(96, 100), To(100, 104)}},
      // Cross on an even sector stands diagonal, on an odd one upright.
      {{200, 50}, kArrowCross, {Move(97, 97), To(103, 103), Move(97, 103), To(103, 97)}},
      {{150, 250}, kArrowCross, {Move(100, 96), To(100, 104), Move(96, 100), To(104, 100)}},
      // Unknown heads draw as open ones.
      {{200, 50}, 9, {Move(100, 100), To(97, 97), Move(100, 100), To(103, 97)}},
  };
  for (const Case& c : cases) {
    screen.clear();
    DrawArrowhead(On(screen), Line({c.from, {200, 200}}), LineStyle{1, 12, 0, c.head});
    EXPECT_EQ(Strokes(), c.strokes) << c.from.x << "," << c.from.y << " head " << c.head;
    EXPECT_EQ(screen.pen(), own);
  }
  // A tip further than 4 units outside the clipping rectangle draws nothing.
  screen.clear();
  DrawArrowhead(On(screen), Line({{200, 50}, {705, 200}}), LineStyle{1, 12, 0, 1});
  EXPECT_TRUE(Strokes().empty());
}

TEST(ArrowSector, CompassSectorsClockwiseFromUp) {
  struct Case {
    int dx, dy, sector;
  };
  const Case cases[] = {{0, -5, 0}, {5, -5, 1},  {5, 0, 2}, {5, 5, 3},    {0, 5, 4},  {-5, 5, 5},
                        {-5, 0, 6}, {-5, -5, 7}, {0, 0, 0}, {-1, -10, 0}, {10, -4, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(ArrowSector(0, 0, c.dx, c.dy), c.sector) << c.dx << "," << c.dy;
}

TEST_F(LinePainterTest, OffsetsMoveLinesRecordsAndCaptionPointers) {
  LineGeometryRef g = Line({{1, 2}, {3, 4}, {5, 6}}, 2);
  OffsetLine(g, 10, -1);
  EXPECT_EQ(g.pointX(0) + 0, 11);
  EXPECT_EQ(g.pointY(1) + 0, 3);
  EXPECT_EQ(g.pointX(2) + 0, 5);  // beyond the count: untouched

  AddBox(5, 6, 10, 10);
  doc.captions() = ListCreate(4, 1000, "CAPS");
  uint8_t cap[CaptionRecord::kSize] = {};
  CaptionRecord c(cap);
  c.x() = 1;
  c.pointerTip(0) = 50;
  c.pointerTip(1) = 60;
  ASSERT_TRUE(ListPut(doc.captions(), 0, cap, CaptionRecord::kSize, ""));
  OffsetChart(3, 4);
  {
    ListBinding b(doc.boxes());
    EXPECT_EQ(BoxRecord(b[0]).x() + 0, 8);
    OffsetRecord(0, -8, 0);
    OffsetRecord(5, 1, 1);  // no such record
    EXPECT_EQ(BoxRecord(b[0]).x() + 0, 0);
    doc.originX() = 2;
    doc.originY() = 1;
    EXPECT_EQ(RecordViewRect(StoredView(doc), b[0]), (Rect{-2, 9, 8, 19}));
  }
  ListBinding b(doc.captions());
  EXPECT_EQ(CaptionRecord(b[0]).x() + 0, 4);
  EXPECT_EQ(CaptionRecord(b[0]).pointerTip(0) + 0, 53);
  EXPECT_EQ(CaptionRecord(b[0]).pointerTip(1) + 0, 64);
}
