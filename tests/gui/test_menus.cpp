#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QMdiArea>
#include <QMenu>

#include "gui/test_frame_support.h"
#include "shell/menu_state.h"
#include "shell/menus.h"
#include "view/chart_child.h"

using namespace q;
using namespace q::test;

TEST_F(FrameTest, EveryItemCarriesItsCommandTextAndKey) {
  MenuBars& m = frame->menus();
  struct Case {
    MenuFamily f;
    int command;
    const char* text;
    QKeySequence key;
  } cases[] = {
      {MenuFamily::Frame, 91, "&Open...\tCtrl+O", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {MenuFamily::Frame, 94, "E&xit\tCtrl+Q", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {MenuFamily::Frame, 113, "&New Chart from Family File...\tCtrl+N",
       QKeySequence(Qt::CTRL | Qt::Key_N)},
      {MenuFamily::Timeline, 113, "&New Chart from Family File...\tCtrl+N",
       QKeySequence(Qt::CTRL | Qt::Key_N)},
      {MenuFamily::Frame, 40022, "&Contents...\tF1", QKeySequence(Qt::Key_F1)},
      {MenuFamily::Tree, 102, "&Close\tCtrl+W", QKeySequence(Qt::CTRL | Qt::Key_W)},
      {MenuFamily::Tree, 106, "&Get Info...\tCtrl+I", QKeySequence(Qt::CTRL | Qt::Key_I)},
      {MenuFamily::Timeline, 105, "Save Graphic &File...", QKeySequence()},
      {MenuFamily::Tree, 271, "Zoom &In\tCtrl+[", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
      {MenuFamily::Tree, 283, "1&0:1\tCtrl+0", QKeySequence(Qt::CTRL | Qt::Key_0)},
      {MenuFamily::Tree, 2000, "&Refresh\tF5", QKeySequence(Qt::Key_F5)},
      {MenuFamily::Tree, 232, "By &Generation", QKeySequence()},
      {MenuFamily::Timeline, 309, "&Optimize Height\tCtrl+F5", QKeySequence(Qt::CTRL | Qt::Key_F5)},
      {MenuFamily::Timeline, 386, "&Other...", QKeySequence()},
  };
  for (const Case& c : cases) {
    QAction* a = m.action(c.f, c.command);
    ASSERT_NE(a, nullptr) << c.command;
    EXPECT_EQ(a->data().toInt(), c.command);
    EXPECT_EQ(a->text().toStdString(), c.text);
    EXPECT_EQ(a->shortcut(), c.key) << c.command;
  }
  // Keys belong to the family whose menus carry them.
  EXPECT_EQ(m.action(MenuFamily::Timeline, 201), nullptr);
  EXPECT_EQ(m.action(MenuFamily::Tree, 301), nullptr);
  for (QAction* a : m.commandActions(MenuFamily::Timeline))
    EXPECT_NE(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T)) << a->data().toInt();
  // Every item of the three bars.
  EXPECT_EQ(m.commandActions(MenuFamily::Frame).size(), 8);
  EXPECT_EQ(m.commandActions(MenuFamily::Tree).size(), 67);
  EXPECT_EQ(m.commandActions(MenuFamily::Timeline).size(), 74);
}

TEST_F(FrameTest, NothingEnabledIsWithoutEffect) {
  ASSERT_NE(build(Sample("descendant.txt")), nullptr);
  for (MenuFamily f : {MenuFamily::Tree}) {
    frame->refreshMenuState();
    for (QAction* a : frame->menus().commandActions(f))
      if (a->isEnabled()) {
        EXPECT_TRUE(frame->commandAvailable(a->data().toInt())) << a->data().toInt();
      }
  }
  // Colors... has its dialog.
  EXPECT_TRUE(frame->menus().action(MenuFamily::Tree, 207)->isEnabled());
  EXPECT_TRUE(frame->menus().action(MenuFamily::Tree, 2000)->isEnabled());
}

namespace {

struct DocBlock {
  DocBlock() : h(NewChartDoc()) {
    d = ChartDocRef(MemLock(h));
    InitChartDoc(d, prefs());
  }
  ~DocBlock() {
    MemUnlock(h);
    DestroyChartDoc(h);
  }
  MemHandle h;
  ChartDocRef d;
};

}  // namespace

TEST_F(FrameTest, MenuStateFollowsTheChart) {
  MenuBars& m = frame->menus();
  DocBlock doc;
  ChartDocRef d = doc.d;
  MenuStateInput in;
  in.doc = d;
  in.available = [](int) { return true; };
  auto enabled = [&](MenuFamily f, int c) { return m.action(f, c)->isEnabled(); };
  auto checked = [&](MenuFamily f, int c) { return m.action(f, c)->isChecked(); };

  // Orientation and kind decide the trim items.
  struct Case {
    uint16_t kind, orientation;
    bool each, justify, byLevel, squeeze, waterfall;
  } cases[] = {
      {kDescendant, 1, true, false, false, false, true},
      {kDescendant, 2, true, true, true, false, true},
      {kDescendant, 3, true, false, true, true, true},
      {kEnhancedHourglass, 3, false, false, true, true, false},
      {kPedigreeWithSiblings, 2, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    d.chartKind() = c.kind;
    d.orientation() = c.orientation;
    UpdateMenuState(m, MenuFamily::Tree, in);
    EXPECT_EQ(enabled(MenuFamily::Tree, 231), c.each) << c.kind << "/" << c.orientation;
    EXPECT_EQ(enabled(MenuFamily::Tree, 233), c.justify) << c.kind << "/" << c.orientation;
    EXPECT_EQ(enabled(MenuFamily::Tree, 232), c.byLevel) << c.kind << "/" << c.orientation;
    EXPECT_EQ(enabled(MenuFamily::Tree, 212), c.squeeze) << c.kind << "/" << c.orientation;
    EXPECT_EQ(enabled(MenuFamily::Tree, 202), c.waterfall) << c.kind << "/" << c.orientation;
    EXPECT_TRUE(checked(MenuFamily::Tree, 200 + c.orientation));
  }

  // A stored drag mode of 0 is checked nowhere and becomes Branch.
  d.dragMode() = 0;
  MenuStateOutput out = UpdateMenuState(m, MenuFamily::Tree, in);
  for (int c = 181; c <= 185; ++c) EXPECT_FALSE(checked(MenuFamily::Tree, c));
  EXPECT_EQ(d.dragMode(), 2);
  EXPECT_EQ(out.modeText, "Branch");
  UpdateMenuState(m, MenuFamily::Tree, in);
  EXPECT_TRUE(checked(MenuFamily::Tree, 182));

  // Zoom: the ends grey Zoom In or Zoom Out; a stray level is repaired.
  d.zoom() = 1;
  UpdateMenuState(m, MenuFamily::Tree, in);
  EXPECT_FALSE(enabled(MenuFamily::Tree, 271));
  EXPECT_TRUE(enabled(MenuFamily::Tree, 272));
  EXPECT_TRUE(checked(MenuFamily::Tree, 274));
  d.zoom() = 10;
  UpdateMenuState(m, MenuFamily::Tree, in);
  EXPECT_TRUE(enabled(MenuFamily::Tree, 271));
  EXPECT_FALSE(enabled(MenuFamily::Tree, 272));
  d.zoom() = 0;
  out = UpdateMenuState(m, MenuFamily::Tree, in);
  EXPECT_EQ(d.zoom(), 1);
  EXPECT_EQ(out.zoom, 1);

  // Undo without a record; Paste Picture follows the clipboard.
  QGuiApplication::clipboard()->clear();
  in.clipboardHasImage = false;
  UpdateMenuState(m, MenuFamily::Tree, in);
  EXPECT_EQ(m.action(MenuFamily::Tree, 151)->text(), "Can't Undo\tCtrl+Z");
  EXPECT_FALSE(enabled(MenuFamily::Tree, 151));
  EXPECT_FALSE(enabled(MenuFamily::Tree, 153));
  in.clipboardHasImage = true;
  UpdateMenuState(m, MenuFamily::Tree, in);
  EXPECT_TRUE(enabled(MenuFamily::Tree, 153));

  // Timeline: bar height 14 is checked nowhere; no perspectives greys their editing.
  d.chartKind() = kTimeline;
  d.timeline() = MemAlloc(TimelineHeader::kSize);
  TimelineHeader th(MemLock(d.timeline()));
  th.barHeight() = 14;
  th.barShadowDepth() = 0;
  d.dragMode() = 1;
  out = UpdateMenuState(m, MenuFamily::Timeline, in);
  for (int c = 381; c <= 385; ++c) EXPECT_FALSE(checked(MenuFamily::Timeline, c));
  EXPECT_TRUE(checked(MenuFamily::Timeline, 261));
  EXPECT_FALSE(enabled(MenuFamily::Timeline, 352));
  EXPECT_FALSE(enabled(MenuFamily::Timeline, 335));
  EXPECT_EQ(out.modeText, "Birth Date");
  th.barHeight() = 10;
  UpdateMenuState(m, MenuFamily::Timeline, in);
  EXPECT_TRUE(checked(MenuFamily::Timeline, 383));
  MemUnlock(d.timeline());
}

TEST_F(FrameTest, WindowMenuListsTheChartsWhenItOpens) {
  ChartChildWindow* a = build(Sample("descendant.txt"));
  ChartChildWindow* b = build(Sample("pedigree.txt"));
  ASSERT_TRUE(a && b);
  QMenu* w = frame->menus().windowMenu();
  emit w->aboutToShow();
  QList<QAction*> items;
  for (QAction* x : w->actions())
    if (x->data().toInt() >= 10000) items << x;
  ASSERT_EQ(items.size(), 2);
  EXPECT_TRUE(items[0]->text().endsWith("descendant.txt"));
  EXPECT_TRUE(items[1]->isChecked());
  items[0]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(activeChildWindow(), a);
  // Built again the next time it opens, never doubled.
  emit w->aboutToShow();
  int count = 0;
  for (QAction* x : w->actions()) count += x->data().toInt() >= 10000;
  EXPECT_EQ(count, 2);
}
