/*
 * Checks moving, deleting and adding boxes on small charts built in memory. Each test builds a
 * ChartDoc, which becomes the current document that free functions such as DragBox, RemoveBox and
 * AnyOverlap work on, so no box list is passed to them. The tests then read positions, links, the
 * undo step and the shown messages back and compare them with hand-computed values or with a
 * second, simpler way of getting the same result. Two of them use random charts for that
 * comparison, and two use links that run in a circle. A chart built later takes over as the
 * current one, so results of the earlier chart must be read first.
 */
#include <gtest/gtest.h>

#include <random>

#include "document/build_doc.h"
#include "document/chart_file.h"
#include "document/records.h"
#include "foundation/messages.h"
#include "support/test_ports.h"
#include "tree/adjust.h"
#include "tree/box_edit.h"
#include "tree/start_commands.h"
#include "tree/tree_fixture.h"
#include "tree/undo.h"

using namespace q;
using namespace q::test;

namespace {

// Root 0 with children 1 and 2 on level 1; 3 is 1's child on level 2.
std::vector<BoxSpec> SmallFamily() {
  // Boxes keep the default size, 60 wide and 21 high, so box 1 spans x 40 to 100 and box 2 spans
  // 200 to 260. The expected numbers in the drag tests follow from these gaps.
  std::vector<BoxSpec> s(4);
  s[0] = {.gen = 0, .x0 = 100, .y0 = 100};
  s[1] = {.gen = 1, .parent = 0, .x0 = 40, .y0 = 200};
  s[2] = {.gen = 1, .parent = 0, .x0 = 200, .y0 = 200};
  s[3] = {.gen = 2, .parent = 1, .x0 = 40, .y0 = 300};
  return s;
}

// A copy of the four links, so that it stays valid for comparison after the box list changes or
// another chart becomes current.
struct Links {
  int32_t parent, spouse, father, mother;
};
// Reads from the current document, whichever chart that is at the moment. The fixed part of the
// record is copied into a local buffer first, and BoxRecord is only a view on that buffer.
Links LinksOf(int32_t i) {
  uint8_t buf[kBoxFixedSize] = {};
  ListCopyOut(CurrentDoc().boxes(), i, buf, kBoxFixedSize);
  BoxRecord b(buf);
  return {b.parentLink(), b.spouseLink(), b.fatherLink(), b.motherLink()};
}

// Edges count as part of the box, so a shared edge is a touch: x 10 with width 60 meets x 70. The
// sums are made in 64 bits because x + w can pass the 32-bit range.
bool Touch(const ChartDoc::Placed& a, const ChartDoc::Placed& b) {
  return int64_t{a.x} + a.w >= b.x && a.x <= int64_t{b.x} + b.w && int64_t{a.y} + a.h >= b.y &&
         a.y <= int64_t{b.y} + b.h;
}

}  // namespace

// The second argument is the first box that counts as an obstacle, and the third turns on the test
// for boxes off the chart.
TEST(BoxOverlap, TouchingEdgesOffChartAndTheFirstBox) {
  ScopedUi ui;
  // Default boxes are 60 wide: box 0 ends at 70, where box 1 begins, while box 1 ends at 130 and
  // box 2 begins at 131.
  ChartDoc c(kDescendant, {{.x0 = 10, .y0 = 10}, {.x0 = 70, .y0 = 30}, {.x0 = 131, .y0 = 10}}, 1);
  EXPECT_EQ(OverlapsFrom(1, 0, false), kOverlap);    // touches box 0 at x = 70
  EXPECT_EQ(OverlapsFrom(1, 1, false), kNoOverlap);  // box 0 is no obstacle from 1 on
  EXPECT_EQ(OverlapsFrom(2, 0, false), kNoOverlap);  // one point apart
  EXPECT_EQ(AnyOverlap(true), 1);
  c.Restore([] {
    ListHandle l = MemDuplicate(CurrentDoc().boxes());
    ListBinding b(l);
    // The right edge is now -30 + 60 = 30, well short of box 1 at 70, so the touch from the first
    // half is gone as well.
    BoxRecord(b[0]).x() = -30;  // box 0 off the chart: it is not tested itself
    return l;
  }());
  EXPECT_EQ(OverlapsFrom(0, 1, true), kOffChart);
  EXPECT_EQ(AnyOverlap(true), 0);
  EXPECT_EQ(AnyOverlap(false), 0);  // now apart anyway
}

TEST(BoxOverlap, AnyOverlapAgreesWithEveryPairOnRandomCharts) {
  // The fixed seed gives the same charts on each run with the same library, so a failing round can
  // be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    std::vector<BoxSpec> plan;
    int n = 5 + round * 3;
    for (int i = 0; i < n; ++i) {
      // Positions begin at -20, so some boxes start off the chart, and the range grows with n to
      // keep both outcomes possible.
      std::uniform_int_distribution<int> pos(-20, 40 * n), size(1, 90);
      BoxSpec s;
      s.x0 = pos(rng);
      s.y0 = pos(rng) / 4;
      // Every fifth round uses width 3000, where a box can reach far past its neighbours in x
      // order. A search that stops too early along x would miss such overlaps.
      s.w = round % 5 == 0 ? 3000 : size(rng);  // some charts with very wide boxes
      s.h = size(rng) / 3 + 1;
      plan.push_back(s);
    }
    ChartDoc c(kDescendant, plan, 1);
    // The expected value comes from a plain test of each pair, slow but easy to trust as the
    // yardstick for AnyOverlap.
    std::vector<ChartDoc::Placed> all = c.all();
    int want = 0;
    for (int i = 0; i < n && !want; ++i) {
      // A box that starts left of or above 1 is not tested itself, but it still counts as an
      // obstacle for a box with a lower index, because only i is filtered here and not j.
      if (all[i].x < 1 || all[i].y < 1) continue;
      for (int j = i + 1; j < n && !want; ++j)
        if (Touch(all[j], all[i])) want = 1;
    }
    EXPECT_EQ(AnyOverlap(true), want) << round;
  }
}

// The smaller part of a drag is dropped when it is small beside the larger one: 11 against 40
// becomes 0, while 15 against 40 stays. The pair 5, 5 shows that a small distance alone is not
// enough.
TEST(BoxDrag, SnapsNearlyStraightDrags) {
  struct Case {
    int32_t dx, dy, wx, wy;
  } cases[] = {{5, 40, 0, 40},  {5, 5, 5, 5},     {15, 40, 15, 40},
               {-5, 40, 0, 40}, {40, -11, 40, 0}, {0, 9, 0, 9}};
  for (const Case& k : cases) {
    // SnapDragToAxis changes its arguments in place, so it gets copies and the case stays whole
    // for the failure text.
    int32_t x = k.dx, y = k.dy;
    SnapDragToAxis(x, y);
    EXPECT_EQ(x, k.wx) << k.dx << "," << k.dy;
    EXPECT_EQ(y, k.wy) << k.dx << "," << k.dy;
  }
}

// From box 1 the modes reach ever further: the box alone, the box with its child, all of level 1,
// then level 1 and the level below it. The global mode is tried from box 0, where the whole chart
// moves.
TEST(BoxDrag, EachModeMovesItsBoxes) {
  struct Case {
    int mode;
    int32_t box;
    std::vector<int> moved;
  } cases[] = {
      {kDragSingle, 1, {1}},          {kDragBranch, 1, {1, 3}},
      {kDragGeneration, 1, {1, 2}},   {kDragGenerationPlus, 1, {1, 2, 3}},
      {kDragGlobal, 0, {0, 1, 2, 3}},
  };
  for (const Case& k : cases) {
    ScopedUi ui;
    ChartDoc c(kDescendant, SmallFamily(), 1);
    c.doc().dragMode() = static_cast<uint16_t>(k.mode);
    // The drag distance is scaled by the zoom, so 20 down at zoom 2 must move a box by 40.
    c.doc().zoom() = 2;
    std::vector<ChartDoc::Placed> before = c.all();
    ASSERT_EQ(DragBox(k.box, 0, 20, false, false), DragResult::Moved) << k.mode;
    for (int i = 0; i < 4; ++i) {
      bool moved = std::find(k.moved.begin(), k.moved.end(), i) != k.moved.end();
      EXPECT_EQ(c.box(i).y, before[i].y + (moved ? 40 : 0)) << "mode " << k.mode << " box " << i;
      EXPECT_EQ(c.box(i).x, before[i].x);
    }
    EXPECT_TRUE(ui.ui.messages.empty());
    EXPECT_EQ(c.doc().modified(), 1);
    // The handle must not be zero before it is locked to read the kind. Each MemLock here is
    // paired with a MemUnlock, as ApplyUndo and later steps work on the same handle.
    ASSERT_NE(c.doc().undo(), 0u);
    EXPECT_EQ(UndoRecordRef(MemLock(c.doc().undo())).kind(),
              k.box == 0 && k.mode == kDragGlobal ? kUndoMoveChart : kUndoMoveBox);
    MemUnlock(c.doc().undo());
  }
}

// In global mode the box that is dragged decides the result: box 0 carries the whole chart with
// its captions, another box stretches it.
TEST(BoxDrag, GlobalDragMovesEveryObjectOrStretches) {
  ScopedUi ui;
  ChartDoc c(kDescendant, SmallFamily(), 1);
  c.doc().dragMode() = kDragGlobal;
  c.doc().captions() = ListCreate(2, 0, "CAPS");
  uint8_t cap[kCaptionFixedSize] = {};
  // The record carries its own length, so it is set before the caption goes into the list.
  CaptionRecord(cap).recordLength() = kCaptionFixedSize;
  CaptionRecord(cap).x() = 500;
  ASSERT_TRUE(ListPut(c.doc().captions(), 0, cap, kCaptionFixedSize, nullptr));
  ASSERT_EQ(DragBox(0, 30, 0, false, false), DragResult::Moved);
  {
    // The inner block ends the binding before other charts are built and made current.
    ListBinding bound(c.doc().captions());
    EXPECT_EQ(CaptionRecord(bound[0]).x(), 530);
  }

  // Any other box stretches the chart as Spread does.
  std::vector<ChartDoc::Placed> spread;
  {
    // This chart lives only inside the block. Its positions are copied out to spread, so they
    // survive it and can be compared with the dragged chart.
    ChartDoc other(kDescendant, SmallFamily(), 1);
    other.doc().dragMode() = kDragGlobal;
    Spread(0, 30);
    NormalizeChartPositions();
    spread = other.all();
  }
  ChartDoc again(kDescendant, SmallFamily(), 1);
  again.doc().dragMode() = kDragGlobal;
  ASSERT_EQ(DragBox(2, 0, 30, false, false), DragResult::Moved);
  std::vector<ChartDoc::Placed> dragged = again.all();
  // Guards against an empty success: if neither Spread nor the drag did anything, the two charts
  // would also agree.
  bool changed = false;
  for (size_t k = 0; k < dragged.size(); ++k) {
    EXPECT_EQ(dragged[k].x, spread[k].x) << k;
    EXPECT_EQ(dragged[k].y, spread[k].y) << k;
    changed |= dragged[k].y != SmallFamily()[k].y0;
  }
  EXPECT_TRUE(changed);
}

// A refused drag must leave no trace: positions, the undo step and the modified mark all stay as
// they were.
TEST(BoxDrag, OverlapIsRefusedUnlessCtrlIsHeld) {
  ScopedUi ui;
  ChartDoc c(kDescendant, SmallFamily(), 1);
  c.doc().dragMode() = kDragSingle;
  // Gives the chart an earlier undo step, so that the test can tell whether a refused drag throws
  // it away.
  RecordUndo(0, kUndoTrimBoxes);
  MemHandle previous = c.doc().undo();
  std::vector<ChartDoc::Placed> before = c.all();
  // Box 2 to x = 100: its left edge touches box 1's right edge exactly.
  EXPECT_EQ(DragBox(2, -100, 0, false, false), DragResult::Refused);
  ASSERT_EQ(ui.ui.messages.size(), 1u);
  EXPECT_EQ(ui.ui.messages[0].number, kMsgOverlap);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.box(i).x, before[i].x);
  EXPECT_EQ(c.doc().undo(), previous);  // the earlier step stays
  EXPECT_EQ(c.doc().modified(), 0);

  // The fourth argument stands for the Ctrl key. With it the same drag goes through although the
  // boxes touch.
  EXPECT_EQ(DragBox(2, -100, 0, true, false), DragResult::Moved);
  EXPECT_EQ(c.box(2).x, 100);
  // One undo step puts the dragged box back.
  c.doc().undo() = ApplyUndo(c.doc().undo(), true);
  EXPECT_EQ(c.box(2).x, 200);
}

TEST(BoxDrag, BranchAndGenerationTestsCoverTheBoxesThatMoved) {
  ScopedUi ui;
  std::vector<BoxSpec> s = SmallFamily();
  // Box 4 has no parent, so it belongs to level 2 without being part of the branch of box 1.
  s.push_back({.gen = 2, .x0 = 200, .y0 = 340});  // an obstacle below box 2's column
  {
    ChartDoc c(kDescendant, s, 1);
    // Box 1 goes to 200, 240 and clears box 2, which ends at y 221. Box 3 goes to 200, 340,
    // exactly where box 4 stands, so testing only the dragged box would let this through.
    c.doc().dragMode() = kDragBranch;
    // Box 1 itself lands free, its child 3 lands on the obstacle.
    EXPECT_EQ(DragBox(1, 160, 40, false, false), DragResult::Refused);
    EXPECT_EQ(c.box(3).x, 40);
  }
  {
    ChartDoc c(kDescendant, s, 1);
    c.doc().dragMode() = kDragGeneration;
    // Level 2 moves right onto... nothing: box 3 at 100 leaves the obstacle free.
    EXPECT_EQ(DragBox(3, 60, 0, false, false), DragResult::Moved);
    // Box 4 is on level 2 as well and moves along, 200 + 60. For the next drag box 3 is at x 100,
    // so at y 200 its left edge touches the right edge of box 1 at 40 + 60.
    EXPECT_EQ(c.box(4).x, 260);
    // Moving level 2 up onto level 1 is refused.
    EXPECT_EQ(DragBox(3, 0, -100, false, false), DragResult::Refused);
  }
}

TEST(BoxDrag, ChartLeftOfTheEdgeIsMovedBackToOne) {
  ScopedUi ui;
  ChartDoc c(kDescendant, SmallFamily(), 1);
  c.doc().dragMode() = kDragGenerationPlus;
  // Levels 1 and 2 move left while box 0 stays at 100. The shift back then applies to the whole
  // chart, so box 0 ends at 100 + 61 although it was not dragged.
  ASSERT_EQ(DragBox(1, -100, 0, false, false), DragResult::Moved);
  // Box 1 and 3 would sit at x = -60; everything moves right by 61.
  EXPECT_EQ(c.box(1).x, 1);
  EXPECT_EQ(c.box(3).x, 1);
  EXPECT_EQ(c.box(0).x, 161);
  // Only the direction that ran off the chart is shifted, so y keeps its value.
  EXPECT_EQ(c.box(0).y, 100);
}

// Removing 1 and 3 leaves the old boxes 0, 2, 4 and 5, which close up to 0, 1, 2 and 3. Each link
// to a survivor must follow its new number, and links to removed boxes become -1.
TEST(BoxDelete, DescendantBranchGoesAndLinksAreRenumbered) {
  ScopedUi ui;
  std::vector<BoxSpec> s = SmallFamily();
  s.push_back({.gen = 2, .parent = 2, .spouse = 3, .x0 = 200, .y0 = 300});  // 4
  s.push_back({.gen = 3, .parent = 4, .x0 = 200, .y0 = 400});               // 5
  ChartDoc c(kDescendant, s, 1);
  // The source box is an index too, so it has to be renumbered along with the links.
  c.doc().sourceBox() = 4;
  EXPECT_EQ(BoxesToDelete(1).size(), 2u);
  EXPECT_TRUE(DeleteBoxCommand(1));
  ASSERT_EQ(c.count(), 4);
  EXPECT_EQ(LinksOf(2).parent, 1);   // was box 4
  EXPECT_EQ(LinksOf(2).spouse, -1);  // its spouse 3 went
  EXPECT_EQ(LinksOf(3).parent, 2);
  EXPECT_EQ(c.doc().sourceBox(), 2);  // the same person
  // Old box 5 on level 3 is still there, so the deepest level does not change.
  EXPECT_EQ(c.doc().maxGeneration(), 3);
  EXPECT_EQ(UndoRecordRef(MemLock(c.doc().undo())).kind(), kUndoDeleteBox);
  MemUnlock(c.doc().undo());
  // ApplyUndo returns the handle that takes the place of the old step, so it has to be stored back
  // in the document.
  c.doc().undo() = ApplyUndo(c.doc().undo(), true);
  EXPECT_EQ(c.count(), 6);
}

// RemoveBoxes renumbers in one pass. Its result is compared with repeated calls of RemoveBox,
// which renumber after each box.
TEST(BoxDelete, RemovingManyAtOnceMatchesRemovingOneByOne) {
  std::mt19937 rng(3);
  for (int round = 0; round < 20; ++round) {
    int n = 30;
    std::vector<BoxSpec> s(n);
    // Links are drawn from -2 to 29, so they include absent ones, links to the box itself and
    // links in a circle.
    std::uniform_int_distribution<int> link(-2, n - 1);
    for (BoxSpec& b : s) {
      b.parent = link(rng);
      b.spouse = link(rng);
      b.father = link(rng);
      b.mother = link(rng);
      b.spouseA = link(rng);
    }
    std::vector<uint8_t> marked(n, 0);
    for (int i = 0; i < n; ++i) marked[i] = rng() % 3 == 0;
    int32_t source = static_cast<int32_t>(rng() % n);

    ChartDoc oneByOne(kDescendant, s, 1);
    oneByOne.doc().sourceBox() = source;
    // Goes from the highest index down, because removing a box moves only the boxes above it.
    // Upwards, the marks would soon point at the wrong boxes.
    for (int i = n - 1; i >= 0; --i)
      if (marked[i]) RemoveBox(i);
    int32_t wantSource = oneByOne.doc().sourceBox();
    std::vector<Links> wantLinks;
    // The results are collected before the second chart is built, since LinksOf reads the current
    // document and that changes then.
    for (int i = 0; i < oneByOne.count(); ++i) wantLinks.push_back(LinksOf(i));
    int wantCount = oneByOne.count();

    ChartDoc atOnce(kDescendant, s, 1);
    atOnce.doc().sourceBox() = source;
    RemoveBoxes(marked);
    ASSERT_EQ(atOnce.count(), wantCount);
    EXPECT_EQ(atOnce.doc().sourceBox(), wantSource);
    // Still a box of the chart (0 when the source went), so the chart saves
    // and opens again.
    EXPECT_LT(atOnce.doc().sourceBox(), std::max(1, wantCount));
    if (marked[source]) {
      EXPECT_EQ(wantSource, 0);
    }
    for (int i = 0; i < wantCount; ++i) {
      Links l = LinksOf(i);
      EXPECT_EQ(l.parent, wantLinks[i].parent);
      EXPECT_EQ(l.spouse, wantLinks[i].spouse);
      EXPECT_EQ(l.father, wantLinks[i].father);
      EXPECT_EQ(l.mother, wantLinks[i].mother);
    }
  }
}

TEST(BoxDelete, AncestorKindsRemoveTheAncestors) {
  ScopedUi ui;
  // Pedigree: 0 the source, 1 and 2 its parents, 3 the father's father.
  std::vector<BoxSpec> s(4);
  s[0] = {.gen = 0, .father = 1, .mother = 2};
  s[1] = {.gen = 1, .father = 3};
  s[2] = {.gen = 1};
  s[3] = {.gen = 2};
  ChartDoc c(kPedigree, s, 1);
  // The order in which the boxes are found is not part of the promise, so the list is sorted
  // before it is compared.
  std::vector<int32_t> gone = BoxesToDelete(1);
  std::sort(gone.begin(), gone.end());
  EXPECT_EQ(gone, (std::vector<int32_t>{1, 3}));
  DeleteBoxAndDependants(1);
  // Box 2, the mother, moves down to index 1, so the mother link of box 0 must change from 2 to 1
  // although she was not removed.
  EXPECT_EQ(c.count(), 2);
  EXPECT_EQ(LinksOf(0).father, -1);
  EXPECT_EQ(LinksOf(0).mother, 1);
}

TEST(BoxDelete, ProtectedBoxesAndTheQuestion) {
  struct Case {
    uint16_t kind;
    std::vector<BoxSpec> boxes;
    int32_t box;
    int message;  // 0: allowed
    std::string question;
  };
  // In a chart with siblings, box 0 is protected when it is alone on level 0 and may go when a
  // second box shares that level. The question names descendants or ancestors only when the box
  // has some: box 1 has child 3, box 2 has none.
  std::vector<Case> cases = {
      {kDescendant, SmallFamily(), 0, kMsgSourceBox, ""},
      {kDescendant, SmallFamily(), 1, 0, "Delete the box and any and its descendants?"},
      {kDescendant, SmallFamily(), 2, 0, "Delete the box and any ?"},
      {kPedigree, {{.father = 1}, {.gen = 1}}, 0, kMsgSourceBox, ""},
      {kPedigree,
       {{.father = 1}, {.gen = 1, .father = 2}, {.gen = 2}},
       1,
       0,
       "Delete the box and any and its ancestors?"},
      {kEnhancedHourglass, {{}, {.spouseA = 0}}, 1, kMsgDirectLine, ""},
      {kPedigreeWithSiblings, {{.gen = 0}, {.gen = 1}}, 0, kMsgSourceBox, ""},
      {kPedigreeWithSiblings,
       {{.gen = 0, .father = 2}, {.gen = 0, .father = 2}, {.gen = 1}},
       0,
       0,
       "Delete the box and any ?"},
  };
  for (const Case& k : cases) {
    ScopedUi ui;
    ChartDoc c(k.kind, k.boxes, 1);
    EXPECT_EQ(CanDeleteBox(k.box, true), k.message == 0) << k.kind << " " << k.box;
    // A protected box must be refused twice: by the check, which shows the message, and by the
    // command, which leaves the count alone.
    if (k.message) {
      ASSERT_EQ(ui.ui.messages.size(), 1u);
      EXPECT_EQ(ui.ui.messages[0].number, k.message);
      EXPECT_FALSE(DeleteBoxCommand(k.box));
      EXPECT_EQ(c.count(), static_cast<int32_t>(k.boxes.size()));
      continue;
    }
    // The answer is queued before the question is asked, and ConfirmDeleteBox must hand that same
    // value back.
    ui.ui.answers.push_back(2);
    EXPECT_EQ(ConfirmDeleteBox(k.box), 2);
    EXPECT_EQ(ui.ui.messages.back().text, k.question) << k.kind << " " << k.box;
  }
}

TEST(BoxAdd, NewPersonFindsAFreePlace) {
  ScopedUi ui;
  // The place to the right of box 0 is taken, and so is the one two heights
  // above it in the second case.
  for (bool aboveTaken : {false, true}) {
    // Box 1 stands at 100 + 60 + 12 = 172, the place a new person would take beside box 0. Two
    // heights of 21 above gives y 58, and when that is taken too, the new box goes to 172, 58.
    std::vector<BoxSpec> s = {{.x0 = 100, .y0 = 100}, {.x0 = 172, .y0 = 100}};
    if (aboveTaken) s.push_back({.x0 = 100, .y0 = 58});
    ChartDoc c(kDescendant, s, 1);
    // Leaves an undo step in place, so the check at the end proves that adding a person clears it.
    RecordUndo(0, kUndoTrimBoxes);
    ASSERT_TRUE(AddPersonCommand(0));
    // A new person is put at the end of the list, so its index is the count less one.
    int32_t k = c.count() - 1;
    EXPECT_EQ(c.box(k).x, aboveTaken ? 172 : 100);
    EXPECT_EQ(c.box(k).y, 58);
    EXPECT_EQ(LinksOf(k).parent, 0);
    EXPECT_EQ(ListRecordText(c.doc().boxes(), k, kBoxFixedSize), "New Person");
    EXPECT_EQ(c.doc().maxGeneration(), 1);
    EXPECT_EQ(c.doc().undo(), 0u);  // adding cannot be undone
  }
}

TEST(BoxAdd, CancelledDialogRemovesTheNewPerson) {
  ScopedUi ui;
  ChartDoc c(kDescendant, SmallFamily(), 1);
  SetEditBoxDialog([](int32_t, bool) { return 2; });
  EXPECT_EQ(AddPersonNextTo(3), -1);
  EXPECT_EQ(c.count(), 4);
  SetEditBoxDialog(nullptr);
}

TEST(BoxDrag, PedigreeBranchIsTheBoxWithItsAncestors) {
  ScopedUi ui;
  // Child 0; its father 1 and mother 2; their fathers 3 and 4.
  std::vector<BoxSpec> s(5);
  s[0] = {.gen = 0, .father = 1, .mother = 2, .x0 = 10, .y0 = 100};
  s[1] = {.gen = 1, .father = 3, .x0 = 100, .y0 = 50};
  s[2] = {.gen = 1, .father = 4, .x0 = 100, .y0 = 150};
  s[3] = {.gen = 2, .x0 = 200, .y0 = 30};
  s[4] = {.gen = 2, .x0 = 200, .y0 = 170};
  // The three kinds must treat a branch alike, so one set of numbers serves them all.
  for (uint16_t kind : {kPedigree, kSinglePagePedigree, kPedigreeWithSiblings}) {
    SCOPED_TRACE(kind);
    ChartDoc c(kind, s, 3);
    // Down by 140, box 1 lands at y 190, below box 2, which ends at 171. Box 3 lands at 200, 170,
    // the very place of box 4.
    c.doc().dragMode() = kDragBranch;
    // The father lands clear below the mother; his father lands on hers.
    EXPECT_EQ(DragBox(1, 0, 140, false, false), DragResult::Refused);
    // The messages pile up over the three kinds, so only the last one is looked at.
    EXPECT_EQ(ui.ui.messages.back().number, kMsgOverlap);
    EXPECT_EQ(c.box(1).y, 50);
    EXPECT_EQ(c.box(3).y, 30);
    // Clear of everything, the branch moves as one.
    EXPECT_EQ(DragBox(1, 0, -20, false, false), DragResult::Moved);
    EXPECT_EQ(c.box(1).y, 30);
    EXPECT_EQ(c.box(3).y, 10);
  }
}

// A walk along links that does not remember where it has been would never end here, so reaching
// the last line is itself part of the test.
TEST(BoxDrag, LinksThatLoopEndEveryWalk) {
  ScopedUi ui;
  TempDir dir;
  FileSpec file;
  ASSERT_TRUE(SplitPath(dir.file("loop.cht"), file));
  // Boxes 1 and 2 name each other: as parents in a Descendant chart, as
  // fathers in a Pedigree.
  struct Case {
    uint16_t kind;
    std::vector<BoxSpec> boxes;
  } cases[] = {
      {kDescendant,
       {{.x0 = 10, .y0 = 10},
        {.gen = 1, .parent = 2, .x0 = 10, .y0 = 100},
        {.gen = 2, .parent = 1, .x0 = 10, .y0 = 200}}},
      {kPedigree,
       {{.father = 1, .x0 = 10, .y0 = 10},
        {.gen = 1, .father = 2, .x0 = 100, .y0 = 10},
        {.gen = 2, .father = 1, .x0 = 200, .y0 = 10}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    ChartDoc c(k.kind, k.boxes, 1);
    // Saved and opened again, as a chart file that holds such links.
    ASSERT_TRUE(SaveChartFile(file));
    ASSERT_EQ(ReadChartFile(file), 0);
    ASSERT_EQ(c.count(), 3);
    c.doc().dragMode() = kDragBranch;
    // Each box of the circle must move exactly once: 100 + 300 = 400. A second visit would give
    // 700.
    EXPECT_EQ(DragBox(1, 0, 300, false, false), DragResult::Moved);
    EXPECT_EQ(c.box(1).y, k.kind == kDescendant ? 400 : 310);
    EXPECT_EQ(c.box(2).y, k.kind == kDescendant ? 500 : 310);
    EXPECT_EQ(c.box(0).y, 10);
    EXPECT_NE(BoxesToDelete(1).size(), 0u);
    // No result is checked; the call only has to come back.
    Squeeze();
    EXPECT_TRUE(DeleteBoxCommand(1));
  }
}

TEST(BoxDrag, AHandOffFileWhoseLinksLoopOpensAndADragSaysWhy) {
  ScopedUi ui;
  TempDir dir;
  // The pedigree sample with Josef's father made his own daughter.
  std::string text;
  ASSERT_TRUE(ReadWholeFile(SourceDir() + "/samples/pedigree.txt", text));
  const size_t at = text.find("\t302\t304\t");
  // Stops here if the sample no longer holds this row, because replace would throw on npos.
  ASSERT_NE(at, std::string::npos);
  // The old and new text are both 9 characters long, tabs included, so only the mother's number
  // changes and the columns stay in place.
  text.replace(at, 9, "\t302\t301\t");
  const std::string path = dir.file("loop.txt");
  ASSERT_TRUE(WriteFileAtomically(path, text.data(), text.size()));

  MemHandle doc = 0;
  ASSERT_EQ(BuildDocumentFromHandoff(path, doc), 0);
  ChartDocRef d = CurrentDoc();
  // The command counts as handled, with result 1, even when the layout itself is refused.
  EXPECT_EQ(RunStartCommand(StartCommandForKind(d.chartKind())), 1);
  EXPECT_EQ(d.orientation(), 0);  // the layout was refused; the chart is open
  // The list is bound only while y is read, so no binding is open during the drag.
  const int32_t y = [&] {
    ListBinding b(d.boxes());
    return BoxRecord(b[1]).y();
  }();
  EXPECT_EQ(DragBox(1, 0, 50, false, false), DragResult::NotLaidOut);
  ASSERT_FALSE(ui.ui.messages.empty());
  EXPECT_EQ(ui.ui.messages.back().number, kMsgNotLaidOut);
  EXPECT_NE(ui.ui.messages.back().text.find("go round in a circle"), std::string::npos)
      << ui.ui.messages.back().text;
  {
    ListBinding b(d.boxes());
    EXPECT_EQ(BoxRecord(b[1]).y(), y);
  }
  // The test owns this document, as no ChartDoc holds it. It is taken out of use as the current
  // one before it is destroyed.
  SetCurrentDoc(0);
  DestroyChartDoc(doc);
}

TEST(BoxDrag, CoordinatesNearTheLimitStayInRange) {
  ScopedUi ui;
  // Adding 100 would pass the largest 32-bit value by 60, so the drag has to stop at INT32_MAX and
  // not wrap round to a negative place.
  constexpr int32_t kFar = INT32_MAX - 40;
  ChartDoc c(kDescendant, {{.x0 = 10, .y0 = 10}, {.gen = 1, .parent = 0, .x0 = kFar, .y0 = kFar}},
             1);
  c.doc().dragMode() = kDragSingle;
  EXPECT_EQ(DragBox(1, 100, 100, true, false), DragResult::Moved);
  EXPECT_EQ(c.box(1).x, INT32_MAX);
  EXPECT_EQ(c.box(1).y, INT32_MAX);
  // A person added beside a box at the edge is kept inside the range too.
  int32_t added = AddPersonNextTo(1);
  ASSERT_GE(added, 0);
  EXPECT_LE(int64_t{c.box(added).x}, INT32_MAX);
}
