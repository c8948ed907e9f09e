/*
 * Pins down how mouse input maps onto chart objects: hits on rectangles and size handles, double
 * clicks, move and resize drags, and the order in which layers are offered a press. Objects are
 * bare 20-byte record blocks built by Head, so the geometry is tested without a document or a
 * drawing target. The DoubleClick and MoveTrack tests feed one object a sequence of inputs, and
 * each expectation there depends on the calls before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/record_list.h"
#include "render/hit_test.h"

using namespace q;

namespace {

// The rectangle is four 32-bit values from byte 4 on; bytes 0 to 3 stay zero, so a test that needs
// them must fill them in.
std::vector<uint8_t> Head(int32_t x, int32_t y, int32_t w, int32_t h) {
  std::vector<uint8_t> r(20, 0);
  wrI32(r.data(), 4, x);
  wrI32(r.data(), 8, y);
  wrI32(r.data(), 12, w);
  wrI32(r.data(), 16, h);
  return r;
}

}  // namespace

TEST(HitTest, InsideIsStrictAndFollowsTheCoordinateModel) {
  std::vector<uint8_t> r = Head(100, 50, 40, 20);
  // At zoom 1 with no origin, pixels equal chart units. The rectangle spans 100..140 by 50..70, so
  // 101 and 139 are the outermost x values that hit.
  ViewMapping one{1, 0, 0};
  EXPECT_TRUE(HitObject(one, r.data(), 101, 51));
  EXPECT_TRUE(HitObject(one, r.data(), 139, 69));
  EXPECT_FALSE(HitObject(one, r.data(), 100, 60));  // left edge
  EXPECT_FALSE(HitObject(one, r.data(), 140, 60));  // right edge
  EXPECT_FALSE(HitObject(one, r.data(), 120, 70));  // bottom edge
  // Zoom 2 with an origin: pixel (p * 2 + origin).
  ViewMapping two{2, 60, 20};
  EXPECT_TRUE(HitObject(two, r.data(), 21, 16));   // chart (102, 52)
  EXPECT_FALSE(HitObject(two, r.data(), 20, 16));  // chart (100, 52): the edge
  // Each edge is (chart - origin) / zoom: (100 - 60) / 2 = 20, (50 - 20) / 2 = 15, (140 - 60) / 2
  // = 40 and (70 - 20) / 2 = 25.
  EXPECT_EQ(ObjectPixelRect(two, r.data()), (PixelRect{20, 15, 40, 25}));
}

TEST(HitTest, SizeHandleIsEightPixelsAtAnyZoom) {
  std::vector<uint8_t> r = Head(0, 0, 400, 400);
  for (int zoom : {1, 4}) {
    ViewMapping m{zoom, 0, 0};
    // The record stays 400 units wide, so its pixel edge moves from 400 to 100 at zoom 4 while the
    // handle keeps its size. Both ends are strict: at zoom 4, x = 93 and 99 hit, 92 and 100 miss.
    int right = 400 / zoom, bottom = 400 / zoom;
    EXPECT_TRUE(HitSizeHandle(m, r.data(), right - 1, bottom - 1)) << zoom;
    EXPECT_TRUE(HitSizeHandle(m, r.data(), right - 7, bottom - 7)) << zoom;
    EXPECT_FALSE(HitSizeHandle(m, r.data(), right - 8, bottom - 1)) << zoom;
    EXPECT_FALSE(HitSizeHandle(m, r.data(), right, bottom - 1)) << zoom;
  }
}

TEST(DoubleClick, DistanceTimeAndChaining) {
  DoubleClickMemory m;
  EXPECT_FALSE(m.press(1000, 10, 10, 500));
  EXPECT_TRUE(m.press(1100, 14, 6, 500));   // 4 pixels apart
  // A press that completed a double click is still remembered, so a third quick press counts as
  // well.
  EXPECT_TRUE(m.press(1200, 14, 6, 500));   // with the second press again
  EXPECT_FALSE(m.press(1300, 19, 6, 500));  // 5 pixels apart
  EXPECT_FALSE(m.press(1800, 19, 6, 500));  // too late
}

TEST(MoveTrack, ThresholdsAndResult) {
  struct Case {
    std::vector<std::pair<int, int>> path;
    int dx, dy;
    bool moving;
  } cases[] = {
      {{{50, 50}, {53, 52}}, 0, 0, false},           // 3 pixels: no move
      {{{50, 50}, {54, 50}}, 4, 0, true},            // moving starts at 4
      {{{50, 50}, {80, 90}, {47, 50}}, 0, 0, true},  // dropped back near the press
      {{{50, 50}, {60, 40}, {70, 45}}, 20, -5, true},
  };
  for (const Case& c : cases) {
    MoveTrack t(50, 50);
    for (auto [x, y] : c.path) t.update(x, y);
    // The 9s are sentinels: a result that left its arguments alone when there is no move would
    // fail the zero cases.
    int dx = 9, dy = 9;
    t.result(dx, dy);
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
    EXPECT_EQ(t.moving(), c.moving);
  }
  // The outline follows the cursor from where the drag began and is only
  // redrawn when the cursor moved.
  MoveTrack t(50, 50);
  EXPECT_FALSE(t.update(52, 50));
  EXPECT_TRUE(t.update(60, 55));
  // 8 is 60 - 52, not 60 - 50: the outline is measured from the last position before the threshold
  // was passed, whereas result() measures from the press at (50, 50).
  EXPECT_EQ(t.outlineDx(), 8);
  EXPECT_EQ(t.outlineDy(), 5);
  EXPECT_FALSE(t.update(60, 55));
}

TEST(ResizeTrack, LimitsAndAspect) {
  // A 100 x 50 rectangle pressed at its bottom-right corner.
  PixelRect rect{10, 10, 110, 60};
  ResizeLimits lim{18, 18, 360, 360};  // half an inch to ten inches at zoom 2
  int w = 0, h = 0;
  ResizeTrack free(110, 60, rect, lim);
  // The size grows by the cursor's travel from the press point: 100 + (130 - 110) = 120 and 50 +
  // (70 - 60) = 60.
  free.sizeAt(130, 70, w, h);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 60);
  free.sizeAt(-500, -500, w, h);
  EXPECT_EQ(w, 18);
  EXPECT_EQ(h, 18);
  free.sizeAt(5000, 5000, w, h);
  EXPECT_EQ(w, 360);
  EXPECT_EQ(h, 360);

  // With a 2:1 aspect the side that overshoots more is cut back.
  ResizeTrack kept(110, 60, rect, lim, 2, 1);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{200, 60}, {110, 150}, {150, 80}, {30, 30}}) {
    kept.sizeAt(x, y, w, h);
    // Whole-pixel sizes cannot always halve exactly, hence the tolerance of one.
    EXPECT_NEAR(w, 2 * h, 1) << x << "," << y;
  }
  // The cursor alone would give 190 x 50; keeping 2:1 cuts the width to 100 instead of raising the
  // height to 95.
  kept.sizeAt(200, 60, w, h);  // wider only: the width shrinks back
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
}

TEST(NormalizePositions, NegativeCoordinatesBecomeOne) {
  std::vector<uint8_t> r = Head(-5, 7, 1, 1);
  EXPECT_TRUE(NormalizePositions(r.data()));
  EXPECT_EQ(rdI32(r.data(), 4), 1);
  EXPECT_EQ(rdI32(r.data(), 8), 7);
  // The result tells whether anything was changed, so a second pass over the same record reports
  // false.
  EXPECT_FALSE(NormalizePositions(r.data()));
}

TEST(OfferPress, LayersInOrderAndLaterRecordsFirst) {
  ListHandle a = ListCreate(4, 0, "CAPS");
  ListHandle b = ListCreate(4, 0, "BOXS");
  for (ListHandle l : {a, b})
    for (int i = 0; i < 3; ++i) {
      std::vector<uint8_t> r = Head(0, 0, 10, 10);
      wrI16(r.data(), 0, 20);
      ASSERT_TRUE(ListPut(l, i, r.data(), 20, nullptr));
    }
  std::vector<std::string> seen;
  // The callback runs after this lambda has returned, so name and takes are captured by value;
  // seen is shared by reference to collect the order across layers. A takes of -1 matches no
  // index, so that layer declines every press.
  auto layer = [&](ListHandle l, const char* name, int takes) {
    return PressLayer{l, false, [&seen, name, takes](int32_t i, int, int, bool) {
                        seen.push_back(std::string(name) + std::to_string(i));
                        return i == takes ? 1 : 0;
                      }};
  };
  std::vector<PressLayer> layers{layer(a, "a", -1), layer(b, "b", 1), layer(a, "late", 0)};
  EXPECT_EQ(OfferPress(layers, 1, 1, false), 1);
  // The walk stops at the first nonzero answer: b1 takes the press, so neither b0 nor the "late"
  // layer is asked.
  EXPECT_EQ(seen, (std::vector<std::string>{"a2", "a1", "a0", "b2", "b1"}));

  seen.clear();
  // The second layer has no list, yet its callback still gets its turn after the records of the
  // first.
  std::vector<PressLayer> none{layer(a, "a", -1), {0, true, [&](int32_t, int, int, bool) {
                                                     seen.push_back("legend");
                                                     return 0;
                                                   }}};
  EXPECT_EQ(OfferPress(none, 1, 1, true), 0);
  EXPECT_EQ(seen.back(), "legend");
  ListDestroy(a);
  ListDestroy(b);
}
