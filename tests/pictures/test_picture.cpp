/*
 * Tests picture records, from their default fields through drawing to the placing of images that
 * an imported chart names. The fixture gives the document an empty picture list and collects
 * drawing calls in a recording context, so the drawing tests compare calls rather than a rendered
 * image. The import tests need a fixed order: import the handoff text, position the boxes, then
 * run PlacePendingImages, which turns the pending entries into picture records and uses them up. A
 * scripted loader stands in for image files there. The last tests check shrinking and error texts
 * without a document.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "document/handoff_import.h"
#include "foundation/files.h"
#include "pictures/dib.h"
#include "pictures/pending_images.h"
#include "pictures/picture.h"
#include "render/render_fixture.h"

using namespace q;
using q::test::DrawCall;
using q::test::RecordingContext;

namespace {

// Makes a mid-grey w x h image and returns a new memory handle. The source has 4 bytes a pixel,
// hence the stride of w * 4; the vector dies on return, while the DIB is a block of its own.
MemHandle SolidDib(int32_t w, int32_t h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0x808080);
  return BitmapToDib({w, h, reinterpret_cast<const uint8_t*>(px.data()), w * 4});
}

struct PictureTest : test::RenderFixture {
  void SetUp() override {
    RenderFixture::SetUp();
    doc.pictures() = ListCreate(10, 2000, "PICT");
  }
  // Appends a record and returns its index, which is the list's count before the put. The defaults
  // go in first, because NewPictureRecord run later would overwrite the position and size given
  // here. Each record gets its own 4 x 3 image.
  int32_t Add(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t corner = 0, bool onTop = false) {
    uint8_t buf[kPictureFixedSize] = {};
    PictureRecord p(buf);
    NewPictureRecord(p, 0, 0);
    p.x() = x;
    p.y() = y;
    p.width() = w;
    p.height() = h;
    p.cornerStyle() = corner;
    p.onTop() = onTop;
    p.pictureData() = SolidDib(4, 3);
    int32_t i = ListCount(doc.pictures());
    EXPECT_TRUE(ListPut(doc.pictures(), i, buf, kPictureFixedSize, nullptr));
    return i;
  }
  // Collects the distinct positions of the recorded setPixel calls; a pixel drawn twice counts
  // once.
  std::set<std::pair<int64_t, int64_t>> Pixels() const {
    std::set<std::pair<int64_t, int64_t>> s;
    for (const DrawCall& c : screen.only({"setPixel"})) s.insert({c.args[0], c.args[1]});
    return s;
  }
  RecordingContext screen;
};

// A scripted loader: paths map to image sizes; anything else is missing.
struct FakeLoader : ImageLoader {
  std::map<std::string, std::pair<int32_t, int32_t>> images;
  // Paths in the order of the requests, failed ones included, so a test can tell an image that was
  // skipped from one that was not found.
  std::vector<std::string> asked;
  LoadedImage load(const std::string& path) override {
    asked.push_back(path);
    auto it = images.find(path);
    if (it == images.end()) return {0, kImageNotFound, "No such file"};
    return {SolidDib(it->second.first, it->second.second), kImageLoaded, {}};
  }
};

}  // namespace

TEST_F(PictureTest, NewRecordDefaults) {
  uint8_t buf[kPictureFixedSize];
  // Filling with a non-zero byte shows that NewPictureRecord writes the zero fields itself; in a
  // cleared buffer an untouched field would pass unnoticed.
  std::fill(std::begin(buf), std::end(buf), 0xAB);
  PictureRecord p(buf);
  NewPictureRecord(p, 300, 400);
  // The picture starts 100 to the right of and below the point given: 300 becomes 400, and 400
  // becomes 500.
  EXPECT_EQ(p.x(), 400);
  EXPECT_EQ(p.y(), 500);
  EXPECT_EQ(p.width(), 10);
  EXPECT_EQ(p.borderColor(), 102);
  EXPECT_EQ(p.borderWidth(), 1);
  EXPECT_EQ(p.shadowColor(), 101);
  EXPECT_EQ(p.shadowDepth(), 2);
  EXPECT_EQ(p.cornerStyle(), 0);
  EXPECT_EQ(p.pictureData(), 0u);
  EXPECT_EQ(rdU16(buf, 38), 1);
  EXPECT_EQ(rdU16(buf, 40), 117);
  EXPECT_EQ(buf[60], 0);
}

TEST_F(PictureTest, StretchesTheImageAndDrawsOnlyInItsLayer) {
  int32_t i = Add(100, 50, 200, 150);
  ListBinding list(doc.pictures());
  PictureRecord p(list[i]);
  // Add left onTop false, so the record belongs to layer 0; a pass for layer 1 draws nothing and
  // returns 0.
  EXPECT_EQ(DrawPicture(On(screen), p, 1), 0);
  EXPECT_TRUE(screen.only({"drawDib"}).empty());
  // Expected numbers: right is 100 + 200 and bottom 50 + 150. The block takes 40 header bytes plus
  // 3 rows of 4 pixels at 3 bytes, 12 a row, which needs no padding.
  EXPECT_EQ(DrawPicture(On(screen), p, 0), 1);
  // The whole 4 x 3 image into the record's rectangle.
  EXPECT_EQ(screen.only({"drawDib"}),
            (std::vector<DrawCall>{{"drawDib", {100, 50, 300, 200, 0, 0, 4, 3, 40 + 12 * 3}, ""}}));

  // At zoom 2 only the black outline.
  doc.zoom() = 2;
  screen.clear();
  EXPECT_EQ(DrawPicture(On(screen), p, 0), 1);
  EXPECT_TRUE(screen.only({"drawDib", "setPixel"}).empty());
  EXPECT_EQ(screen.only({"frameRect"}).size(), 1u);

  // An unusable image: the frame is still drawn.
  doc.zoom() = 1;
  // The record holds the handle, so it is zeroed along with the free; otherwise the next draw
  // would use a freed block.
  MemFree(p.pictureData());
  p.pictureData() = 0;
  screen.clear();
  EXPECT_EQ(DrawPicture(On(screen), p, 0), 1);
  EXPECT_TRUE(screen.only({"drawDib"}).empty());
  EXPECT_FALSE(screen.only({"moveTo"}).empty()) << "shadow";
}

TEST_F(PictureTest, CornerOrnamentsAreMirroredForEachCorner) {
  // Mask 9: row 2 is a full bar, column 2 a full bar (rows 0..14); inset 4.
  int32_t i = Add(100, 100, 200, 100, 9);
  ListBinding list(doc.pictures());
  DrawPicture(On(screen), PictureRecord(list[i]), 0);
  auto px = Pixels();
  const CornerOrnament& m = CornerOrnamentOf(9);
  size_t bits = 0;
  for (uint16_t r : m.rows) bits += static_cast<size_t>(__builtin_popcount(r));
  // Each set bit is one pixel of one corner. The total reaches four times that only if the corners
  // do not overlap, since the set drops repeated positions.
  EXPECT_EQ(px.size(), 4 * bits);
  // Top-left: the outer corner 4 pixels outside the picture's corner.
  EXPECT_TRUE(px.count({96 + 2, 96}));  // row 0, column 2
  EXPECT_TRUE(px.count({96, 96 + 2}));  // row 2, column 0
  EXPECT_FALSE(px.count({96, 96}));
  // Bottom-right, mirrored both ways: row 0 column 2 becomes the pixel two in
  // from the right and at the bottom.
  EXPECT_TRUE(px.count({300 + 4 - 1 - 2, 200 + 4 - 1}));
  // The outermost pixel (303, 203) mirrors the empty one at (96, 96).
  EXPECT_FALSE(px.count({300 + 4 - 1, 200 + 4 - 1}));
  // The target's state is put back around the pixels.
  auto framing = screen.only({"save", "restore"});
  // One save and one restore for the whole drawing, not a pair for each corner.
  EXPECT_EQ(framing.size(), 2u);
  EXPECT_EQ(CornerOrnamentOf(13).inset, 0) << "no ornament beyond 12";
}

TEST_F(PictureTest, PendingImagesHangBelowTheirBoxesOnce) {
  test::ScopedUi ui;
  test::TempDir dir;
  const std::string handoff =
      "LOGO\tTest\r\nTYPE\tDESC\r\nHOME\t1\r\nSTRT\tAnn\r\n"
      "TITLE\tGEN\tID\tPARENT\tSPOUSE\tSPOUSEA\tSEQU\tRLINK\tBOLD\tIMAGE\r\n"
      "Ann\t1\t1\t0\t0\t0\t1\t1\t1\tann.png\r\n"
      "Bo\t2\t2\t1\t0\t0\t2\t2\t1\t/elsewhere/bo.jpg\r\n"
      "Cy\t2\t3\t1\t0\t0\t3\t3\t1\tcy.png\r\n";
  ASSERT_TRUE(WriteFileAtomically(dir.file("tree.txt"), handoff.data(), handoff.size()));
  FileSpec handoffFile;
  SplitPath(dir.file("tree.txt"), handoffFile);
  ASSERT_EQ(ImportHandoffFile(handoffFile), kImportOk);
  ASSERT_NE(PendingImages(handle), nullptr);
  // Points doc at the imported chart, whose boxes are positioned next.
  doc = CurrentDoc();
  {
    // As laid out: Ann and Bo placed, Cy left where the import put it.
    ListBinding list(doc.boxes());
    ASSERT_EQ(list.count(), 3);
    BoxRecord a(list[0]), b(list[1]);
    a.x() = 40;
    a.y() = 60;
    a.height() = 30;
    b.x() = 200;
    b.y() = 60;
  }
  FakeLoader loader;
  loader.images[dir.file("ann.png")] = {200, 150};
  // Cy's image could be loaded, so its absence from the requests below shows that an unplaced box
  // is passed over before any loading.
  loader.images[dir.file("cy.png")] = {5, 5};

  // Counts pictures placed, not entries handled: Ann succeeds, Bo's file is missing and Cy has no
  // place. The pending list is still dropped as a whole, so neither of the other two is tried
  // again.
  EXPECT_EQ(PlacePendingImages(handle, loader), 1);
  EXPECT_EQ(PendingImages(handle), nullptr);
  // A bare name is looked up in the handoff file's folder; an absolute path is used as it stands.
  EXPECT_EQ(loader.asked, (std::vector<std::string>{dir.file("ann.png"), "/elsewhere/bo.jpg"}));
  ASSERT_EQ(ListCount(doc.pictures()), 1);
  {
    ListBinding list(doc.pictures());
    PictureRecord p(list[0]);
    // The picture takes the box's left edge and starts at its bottom, 60 + 30 = 90. With no fit
    // given, its size is the image's pixel size.
    EXPECT_EQ(p.x(), 40);
    EXPECT_EQ(p.y(), 90);
    EXPECT_EQ(p.width(), 200);
    EXPECT_EQ(p.height(), 150);
    EXPECT_EQ(p.borderColor(), 102);
    EXPECT_EQ(p.borderWidth(), 1);
    EXPECT_EQ(p.shadowColor(), 101);
    EXPECT_EQ(p.shadowDepth(), 2);
    EXPECT_EQ(DibInfoOf(p.pictureData()).width, 200);
  }
  EXPECT_EQ(doc.modified(), 1);
  // The missing file: its load error, with the code's text as title.
  ASSERT_EQ(ui.ui.messages.size(), 1u);
  EXPECT_EQ(ui.ui.messages[0].title, "File Not Found");
  EXPECT_EQ(ui.ui.messages[0].text, "Error loading /elsewhere/bo.jpg\rNo such file");
  EXPECT_EQ(ui.ui.messages[0].icon, 'I');

  // Consumed: a second run loads nothing.
  EXPECT_EQ(PlacePendingImages(handle, loader), 0);
  EXPECT_EQ(loader.asked.size(), 2u);
}

// Photographs from a family file: 144 points on the longer side, at most 600
// pixels kept; small images keep their pixels and are still sized.
TEST_F(PictureTest, FittedPicturesAreSizedAndShrunk) {
  test::ScopedUi ui;
  test::TempDir dir;
  const std::string handoff =
      "LOGO\tTest\r\nTYPE\tDESC\r\nHOME\t1\r\nSTRT\tAnn\r\n"
      "TITLE\tGEN\tID\tPARENT\tSPOUSE\tSEQU\tRLINK\tBOLD\tIMAGE\r\n"
      "Ann\t1\t1\t0\t0\t1\t1\t1\t/p/tall.png\r\n"
      "Bo\t2\t2\t1\t0\t2\t2\t1\t/p/wide.png\r\n"
      "Cy\t2\t3\t1\t0\t3\t3\t1\t/p/small.png\r\n";
  FileSpec location;
  // The file itself is not created: the handoff text is passed in memory, and this only supplies a
  // location.
  SplitPath(dir.file("family.ged"), location);
  ASSERT_EQ(ImportHandoffBytes(handoff, location, PictureFit{144, 600}), kImportOk);
  doc = CurrentDoc();
  {
    // The boxes need positions before the images are placed, since an unplaced box gets no
    // picture.
    ListBinding list(doc.boxes());
    for (int i = 0; i < 3; ++i) {
      BoxRecord b(list[i]);
      b.x() = 10 + 200 * i;
      b.y() = 10;
    }
  }
  FakeLoader loader;
  loader.images["/p/tall.png"] = {1500, 3000};
  loader.images["/p/wide.png"] = {900, 300};
  loader.images["/p/small.png"] = {72, 36};
  EXPECT_EQ(PlacePendingImages(handle, loader), 3);
  // Frame and pixels scale separately. Tall, 1500 x 3000: the frame scales by 144/3000 to 72 x
  // 144, the pixels by 600/3000 to 300 x 600. Small, 72 x 36: the frame grows to 144 x 72, but the
  // pixels are not enlarged.
  struct Expected {
    int32_t width, height, dibWidth, dibRows;
  } expected[] = {{72, 144, 300, 600}, {144, 48, 600, 200}, {144, 72, 72, 36}};
  ListBinding list(doc.pictures());
  ASSERT_EQ(list.count(), 3);
  for (int i = 0; i < 3; ++i) {
    PictureRecord p(list[i]);
    DibInfo info = DibInfoOf(p.pictureData());
    EXPECT_EQ(p.width(), expected[i].width) << i;
    EXPECT_EQ(p.height(), expected[i].height) << i;
    EXPECT_EQ(info.width, expected[i].dibWidth) << i;
    EXPECT_EQ(info.rows(), expected[i].dibRows) << i;
  }
  EXPECT_TRUE(ui.ui.messages.empty());
}

TEST(ShrinkDib, AveragesAndKeepsTheAspect) {
  // Two columns, black and white: halved, the one pixel left is mid grey.
  const uint32_t px[] = {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF};
  MemHandle dib = BitmapToDib({2, 2, reinterpret_cast<const uint8_t*>(px), 8});
  MemHandle small = ShrinkDib(dib, 1);
  DibPixels out;
  uint8_t* p = MemLock(small);
  ASSERT_TRUE(DecodeDib({p, MemSize(small)}, out));
  MemUnlock(small);
  EXPECT_EQ(out.width, 1);
  EXPECT_EQ(out.height, 1);
  // Each channel averages (0 + 255 + 0 + 255) / 4 = 127.5, which is cut to 127, or 0x7F.
  EXPECT_EQ(out.rgb[0], 0x7F7F7Fu);
  // ShrinkDib returned a separate block here, so the result and the source are each freed.
  MemFree(small);
  MemFree(dib);
}

TEST(ImageErrors, TextsOfTheCodes) {
  EXPECT_EQ(ImageErrorText(-9), std::string("Invalid File Format"));
  EXPECT_EQ(ImageErrorText(-10), std::string("File Not Found"));
  // A code without a text of its own falls back to the plain word.
  EXPECT_EQ(ImageErrorText(-99), std::string("Error"));
}
