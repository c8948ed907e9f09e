/*
 * Checks the editing of captions: creating, moving, dragging the pointer's tip, deleting and
 * undoing. Captions live in the document's list and are edited in place through records bound to
 * it. StoreNewCaption fills a new record from the document's caption defaults, which
 * StoreCaptionDefaults in turn updates from an edited caption, together with the preferences.
 * Moves and deletions record their own undo step, while a dropped tip needs one recorded by the
 * caller beforehand.
 */
#include <gtest/gtest.h>

#include "document/preferences.h"
#include "render/caption_painter.h"
#include "render_fixture.h"
#include "tree/caption_edit.h"
#include "tree/undo.h"

using namespace q;

namespace {

struct CaptionEditTest : test::RenderFixture {
  void SetUp() override {
    RenderFixture::SetUp();
    doc.captions() = ListCreate(10, 1000, "CAPS");
    doc.orientation() = 1;  // undo steps need a laid-out chart
  }
  CaptionRecord at(ListBinding& list, int32_t i) { return CaptionRecord(list[i]); }
  // A caption at (x, y), 40 x 20, with a pointer on the left.
  int32_t addPointed(int32_t x, int32_t y) {
    // For a caption at (200, 100) this gives a start at (200, 110), half way down the left side,
    // and a tip at (175, 110), 25 units further left. The tests below rely on these points.
    int32_t i = StoreNewCaption();
    ListBinding list(doc.captions());
    CaptionRecord c = at(list, i);
    c.x() = x;
    c.y() = y;
    c.width() = 40;
    c.height() = 20;
    c.pointerSide() = 1;
    AnchorPointer(c);
    return i;
  }
};

TEST_F(CaptionEditTest, NewCaptionTakesTheDefaultsAtTheViewCorner) {
  doc.originX() = 300;
  doc.originY() = 50;
  doc.captionFontNumber() = 3;
  // Each default gets a number of its own, 20 to 33, so that two fields taken from the wrong
  // places would show up below.
  for (int k = 0; k < 14; ++k) doc.captionDefaults(k) = static_cast<uint16_t>(20 + k);

  ASSERT_EQ(StoreNewCaption(), 0);

  EXPECT_EQ(ListRecordText(doc.captions(), 0, kCaptionFixedSize), "Caption");
  ListBinding list(doc.captions());
  CaptionRecord c = at(list, 0);
  // A new caption goes 100 units right of and below the view's origin: 300 + 100 = 400 and 50 +
  // 100 = 150.
  EXPECT_EQ(c.x(), 400);
  EXPECT_EQ(c.y(), 150);
  EXPECT_EQ(c.width(), 10);
  EXPECT_EQ(c.height(), 10);
  EXPECT_EQ(c.fontNumber(), 3);
  TextStyleRef t = c.textStyle();
  EXPECT_EQ(t.fillColor(), 20);
  EXPECT_EQ(c.borderColor(), 21);
  EXPECT_EQ(c.borderWidth(), 22);
  EXPECT_EQ(c.shadowColor(), 23);
  EXPECT_EQ(c.shadowDepth(), 24);
  EXPECT_EQ(c.pointerColor(), 25);
  EXPECT_EQ(c.pointerWidth(), 26);
  EXPECT_EQ(t.firstTextColor(), 28);
  EXPECT_EQ(t.firstPointSize(), 29);
  EXPECT_EQ(t.firstLineBold(), 30u);
  EXPECT_EQ(t.otherTextColor(), 31);
  EXPECT_EQ(t.otherPointSize(), 32);
  EXPECT_EQ(t.centered(), 33u);
  EXPECT_EQ(c.pointerSide(), 0);
  EXPECT_EQ(c.pointerEnd(), 0);
  EXPECT_EQ(c.pointerMode(), 0);
  EXPECT_EQ(rdU16(c.p, 36), 0);
}

TEST_F(CaptionEditTest, OkKeepsTheLookForTheNextCaptionAndNewCharts) {
  int32_t i = StoreNewCaption();
  {
    ListBinding list(doc.captions());
    CaptionRecord c = at(list, i);
    c.textStyle().fillColor() = 55;
    c.shadowDepth() = 4;
    c.textStyle().otherPointSize() = 14;
    c.textStyle().centered() = 1;
    c.fontNumber() = 2;
    StoreCaptionDefaults(doc, c, prefs);
  }
  ListBinding list(doc.captions());
  CaptionRecord next = at(list, StoreNewCaption());
  EXPECT_EQ(next.textStyle().fillColor(), 55);
  EXPECT_EQ(next.shadowDepth(), 4);
  EXPECT_EQ(next.textStyle().otherPointSize(), 14);
  EXPECT_EQ(next.textStyle().centered(), 1u);
  EXPECT_EQ(next.fontNumber(), 2);
  EXPECT_EQ(doc.captionDefaults(0), 55);
  EXPECT_EQ(rdU16(prefs.bytes, kPrefCaptionDefaults), 55);
  // The defaults are two bytes each, so the last of the 14, the centring flag, is at index 13.
  EXPECT_EQ(rdU16(prefs.bytes, kPrefCaptionDefaults + 2 * 13), 1);
  EXPECT_EQ(rdU16(prefs.bytes, kPrefCaptionFontNumber), 2);
}

TEST_F(CaptionEditTest, MovingCarriesThePointerStartAndUndoPutsItBack) {
  int32_t i = addPointed(200, 100);
  ASSERT_TRUE(MoveCaptionBy(i, 30, -10));
  {
    ListBinding list(doc.captions());
    CaptionRecord c = at(list, i);
    EXPECT_EQ(c.x(), 230);
    EXPECT_EQ(c.y(), 90);
    EXPECT_EQ(c.pointerStart(0), 230);
    // The start moves by the same (30, -10) as the caption, from (200, 110) to (230, 100). That is
    // still the middle of the left side, 90 + 20 / 2, so anchoring again changes nothing.
    EXPECT_EQ(c.pointerStart(1), 100);
    EXPECT_EQ(c.pointerTip(0), 175);  // the tip stays
    EXPECT_EQ(c.pointerTip(1), 110);
    // Measuring puts the start in the middle of the left side again.
    AnchorPointer(c);
    EXPECT_EQ(c.pointerStart(1), 100);
  }
  EXPECT_EQ(doc.modified(), 1);
  // A move by nothing is refused with false.
  EXPECT_FALSE(MoveCaptionBy(i, 0, 0));

  FreeUndo(ApplyUndo(doc.undo(), false));
  doc.undo() = 0;
  ListBinding list(doc.captions());
  CaptionRecord c = at(list, i);
  EXPECT_EQ(c.x(), 200);
  EXPECT_EQ(c.y(), 100);
  EXPECT_EQ(c.pointerStart(0), 200);
  EXPECT_EQ(c.pointerStart(1), 110);
  EXPECT_EQ(c.pointerTip(0), 175);
}

TEST_F(CaptionEditTest, MovedPastTheOriginEndsAtOne) {
  int32_t i = addPointed(50, 60);
  ASSERT_TRUE(MoveCaptionBy(i, -80, -100));
  ListBinding list(doc.captions());
  CaptionRecord c = at(list, i);
  // 50 - 80 and 60 - 100 are both negative, so each coordinate stops at 1. The real move is
  // therefore (-49, -59), and the start goes from (50, 70) to (1, 11); using the requested
  // distance would tear it off the caption.
  EXPECT_EQ(c.x(), 1);
  EXPECT_EQ(c.y(), 1);
  // The start moved as far as the caption did.
  EXPECT_EQ(c.pointerStart(0), 1);
  EXPECT_EQ(c.pointerStart(1), 11);
}

TEST_F(CaptionEditTest, PointerTipIsCaughtWithinThreeUnits) {
  int32_t i = addPointed(200, 100);  // tip at (175, 110)
  ListBinding list(doc.captions());
  CaptionRecord c = at(list, i);
  struct Case {
    int32_t x, y;
    bool on;
  } cases[] = {{175, 110, true},  {178, 107, true},  {172, 113, true},
               {179, 110, false}, {175, 106, false}, {171, 110, false}};
  // The distance is tested on each axis separately: (178, 107) is 3 off both ways and still
  // counts, while 4 off on one axis misses.
  for (const Case& k : cases) EXPECT_EQ(OnPointerTip(c, k.x, k.y), k.on) << k.x << "," << k.y;
  // A hidden pointer keeps its points, so the mode must be checked before the position.
  c.pointerMode() = 0;
  EXPECT_FALSE(OnPointerTip(c, 175, 110));
}

TEST_F(CaptionEditTest, TipDroppedInsideRemovesThePointer) {
  int32_t i = addPointed(200, 100);
  ListBinding list(doc.captions());
  CaptionRecord c = at(list, i);
  DropPointerTip(c, 200, 105);  // on the edge: still outside
  EXPECT_EQ(c.pointerMode(), 2);
  EXPECT_EQ(c.pointerTip(0), 200);
  DropPointerTip(c, 120, 300);
  EXPECT_EQ(c.pointerTip(0), 120);
  EXPECT_EQ(c.pointerTip(1), 300);
  // (220, 110) is inside the caption's 200 to 240 by 100 to 120. Side and mode are both cleared;
  // with the side left set, the next anchoring would bring the pointer back.
  DropPointerTip(c, 220, 110);
  EXPECT_EQ(c.pointerMode(), 0);
  EXPECT_EQ(c.pointerSide(), 0);
}

TEST_F(CaptionEditTest, TipMoveAndDeletionAreUndone) {
  int32_t i = addPointed(200, 100);
  // Recorded before the drop, so that the step holds the old tip.
  RecordUndo(i, kUndoMoveLine);
  {
    ListBinding list(doc.captions());
    DropPointerTip(at(list, i), 400, 400);
  }
  FreeUndo(ApplyUndo(doc.undo(), false));
  doc.undo() = 0;
  {
    ListBinding list(doc.captions());
    EXPECT_EQ(at(list, i).pointerTip(0), 175);
    EXPECT_EQ(at(list, i).pointerTip(1), 110);
  }

  ASSERT_TRUE(DeleteCaptionWithUndo(i));
  EXPECT_EQ(ListOccupied(doc.captions()), 0);
  FreeUndo(ApplyUndo(doc.undo(), false));
  doc.undo() = 0;
  ASSERT_EQ(ListOccupied(doc.captions()), 1);
  // Undo puts the caption back at its old index with its text, not just its fixed part.
  EXPECT_EQ(ListRecordText(doc.captions(), i, kCaptionFixedSize), "Caption");
  EXPECT_FALSE(RemoveCaption(5));
}

}  // namespace
