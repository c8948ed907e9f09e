/*
 * Checks the texts for picture sizes, then resizing, moving and deleting against a chart that
 * holds one picture of 200 x 100 at (40, 20) with a 30 x 10 bitmap. SetUp makes that chart the
 * current document, which the picture calls work on, so a test sets the zoom through d before it
 * calls them. Sizes and moves go in as chart units divided by the zoom, while the record keeps
 * chart units.
 */
#include <gtest/gtest.h>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "document/records.h"
#include "foundation/record_list.h"
#include "pictures/dib.h"
#include "pictures/picture.h"
#include "pictures/picture_mouse.h"
#include "tree/undo.h"

using namespace q;

namespace {

class PictureChart : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplyPreferenceDefaults(prefs_);
    handle_ = NewChartDoc();
    SetCurrentDoc(handle_);
    d = CurrentDoc();
    InitChartDoc(d, prefs_);
    d.orientation() = 1;
    d.pictures() = ListCreate(2, 0, "PICT");
    uint8_t buf[kPictureFixedSize];
    PictureRecord p(buf);
    NewPictureRecord(p, 0, 0);
    p.x() = 40;
    p.y() = 20;
    p.width() = 200;
    p.height() = 100;
    std::vector<uint32_t> px(30 * 10, 0xFFFFFF);
    p.pictureData() = BitmapToDib({30, 10, reinterpret_cast<const uint8_t*>(px.data()), 120});
    ASSERT_TRUE(ListPut(d.pictures(), 0, buf, kPictureFixedSize, nullptr));
  }
  void TearDown() override {
    SetCurrentDoc(0);
    DestroyChartDoc(handle_);
  }
  PictureRecord pic() {
    ListBinding b(d.pictures());
    return PictureRecord(b[0]);  // the list block does not move here
  }

  Preferences prefs_;
  MemHandle handle_ = 0;
  ChartDocRef d{nullptr};
};

}  // namespace

// Each unit begins one byte below its power of ten and the division drops the remainder, so 999
// bytes read as 0 KB.
TEST(PictureSizeText, Forms) {
  struct Case {
    int64_t bytes;
    const char* text;
  } cases[] = {{-1, "Not found"}, {998, "998B"},       {999, "0 KB"},       {90000, "90 KB"},
               {999999, "0 MB"},  {25000000, "25 MB"}, {999999999, "0 GB"}, {3000000000, "3 GB"}};
  for (const Case& c : cases) EXPECT_EQ(PictureSizeText(c.bytes), c.text) << c.bytes;
}

TEST_F(PictureChart, ResizeLimitsFollowTheZoomAndTheImage) {
  d.zoom() = 2;
  PictureResizeSetup s = PictureResizeFor(0);
  EXPECT_EQ(s.limits.minW, 18);
  EXPECT_EQ(s.limits.maxW, 360);
  // Left, top, right and bottom at zoom 2: 40 / 2 = 20, 20 / 2 = 10, 20 + 100 = 120 and 10 + 50 =
  // 60.
  EXPECT_EQ(s.rect, (PixelRect{20, 10, 120, 60}));
  EXPECT_EQ(s.aspectW, 30);
  EXPECT_EQ(s.aspectH, 10);
  EXPECT_FALSE(SetPictureSize(0, 100, 50));  // unchanged
  EXPECT_TRUE(SetPictureSize(0, 150, 50));
  EXPECT_EQ(pic().width(), 300);
}

TEST_F(PictureChart, MoveKeepsThePictureOnTheChartAndDeleteClearsUndo) {
  d.zoom() = 3;
  EXPECT_FALSE(MovePicture(0, 0, 0));
  EXPECT_TRUE(MovePicture(0, -20, 5));
  EXPECT_EQ(pic().x(), 1);  // 40 - 60 would lie left of the chart
  // 20 + 5 * 3: the move is multiplied by the zoom.
  EXPECT_EQ(pic().y(), 35);
  EXPECT_EQ(d.modified(), 1);
  EXPECT_NE(d.undo(), 0u);
  DeletePicture(0);
  EXPECT_EQ(ListCount(d.pictures()), 0);
  EXPECT_EQ(d.undo(), 0u);
}
