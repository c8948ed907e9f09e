/*
 * Checks the frame's menu bars from several sides: fixed text and keys, radio grouping, enabling
 * and check marks, the Window menu's chart list, and agreement with the command table. Actions are
 * looked up by menu family and command number, and each action carries that number in its data,
 * which links menu, table row and handler. Tests that need a real chart build one from a sample
 * file, while the menu state test passes a hand-made document straight to UpdateMenuState. Menu
 * state is not live: it changes when refreshMenuState or UpdateMenuState runs, so each change to a
 * document is followed by such a call before anything is read.
 */
#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <map>
#include <set>

#include "gui/test_frame_support.h"
#include "shell/menu_state.h"
#include "shell/menus.h"
#include "tree/command_table.h"
#include "view/chart_child.h"

using namespace q;
using namespace q::test;

// A sample of items is compared literally, so a changed label or key has to be changed here too.
// The text holds the key after a tab, and shortcut() is compared separately because the two are
// separate properties of the action.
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
    // The same number can exist in one family and be absent in another, so the lookup needs both.
    // An absent item comes back as null, which the ASSERT catches before the action is used.
    QAction* a = m.action(c.f, c.command);
    ASSERT_NE(a, nullptr) << c.command;
    EXPECT_EQ(a->data().toInt(), c.command);
    EXPECT_EQ(a->text().toStdString(), c.text);
    EXPECT_EQ(a->shortcut(), c.key) << c.command;
  }
  // Keys belong to the family whose menus carry them.
  EXPECT_EQ(m.action(MenuFamily::Timeline, 201), nullptr);
  // 201 and 301 are each asked of a family that lacks them and must give null, not the item of
  // another bar.
  EXPECT_EQ(m.action(MenuFamily::Tree, 301), nullptr);
  for (QAction* a : m.commandActions(MenuFamily::Timeline))
    EXPECT_NE(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T)) << a->data().toInt();
  // Every item of the three bars.
  EXPECT_EQ(m.commandActions(MenuFamily::Frame).size(), 8);
  // These totals change with any item added to or removed from a bar, so update them together with
  // the menus.
  EXPECT_EQ(m.commandActions(MenuFamily::Tree).size(), 67);
  EXPECT_EQ(m.commandActions(MenuFamily::Timeline).size(), 74);
}

// Tests one direction only: an enabled item must have an available command. A greyed item may
// still have one, since the chart's state can grey it.
TEST_F(FrameTest, NothingEnabledIsWithoutEffect) {
  ASSERT_NE(build(Sample("descendant.txt")), nullptr);
  for (MenuFamily f : {MenuFamily::Tree}) {
    // Runs after the chart is built, so that the enabled flags read below describe that chart.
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

// Owns a chart document for one test and keeps it locked for its whole life, because d refers into
// the locked memory. Use it as a plain local: a copy would unlock and destroy the same handle a
// second time.
struct DocBlock {
  DocBlock() : h(NewChartDoc()) {
    // The lock comes first, since InitChartDoc fills the block through this reference.
    d = ChartDocRef(MemLock(h));
    InitChartDoc(d, prefs());
  }
  ~DocBlock() {
    // Reverse order of the constructor: the lock is released before the handle is destroyed.
    MemUnlock(h);
    DestroyChartDoc(h);
  }
  MemHandle h;
  ChartDocRef d;
};

}  // namespace

// The items that choose one value of a setting show radio marks: each set
// is one exclusive group, which the chart's state may also leave unmarked.
TEST_F(FrameTest, ChoicesOfOneSettingAreRadioGroups) {
  MenuBars& m = frame->menus();
  // The numbers within a set need not be consecutive: 252 and 262 are left out of their runs, so
  // the sets are written out rather than given as ranges.
  const struct {
    MenuFamily family;
    std::vector<int> commands;
  } sets[] = {
      {MenuFamily::Tree, {201, 202, 203}},
      {MenuFamily::Tree, {274, 275, 276, 277, 278, 279, 280, 281, 282, 283}},
      {MenuFamily::Tree, {181, 182, 183, 184, 185}},
      {MenuFamily::Tree, {231, 232, 233, 234}},
      {MenuFamily::Tree, {251, 253, 254, 255}},
      {MenuFamily::Tree, {261, 263, 264, 265, 266, 267, 268, 269}},
      {MenuFamily::Timeline, {381, 382, 383, 384, 385}},
      {MenuFamily::Timeline, {261, 263, 264, 265, 266, 267, 268, 269}},
  };
  for (const auto& set : sets) {
    QActionGroup* group = m.action(set.family, set.commands[0])->actionGroup();
    ASSERT_NE(group, nullptr) << set.commands[0];
    // QActionGroup also answers true here for its optional exclusive policy, the one that allows
    // no item to be checked.
    EXPECT_TRUE(group->isExclusive());
    // The equal size together with the membership loop proves that the group holds exactly this
    // set. Size alone would miss a swapped item, and membership alone would miss an extra one.
    EXPECT_EQ(group->actions().size(), static_cast<qsizetype>(set.commands.size()))
        << set.commands[0];
    for (int c : set.commands) EXPECT_EQ(m.action(set.family, c)->actionGroup(), group) << c;
  }
  // Items that act rather than choose stay out of the groups.
  for (int c : {205, 212, 271, 2000})
    EXPECT_EQ(m.action(MenuFamily::Tree, c)->actionGroup(), nullptr);
  // 386 opens a further choice (Other...) and stays outside the group that 381 to 385 form.
  EXPECT_EQ(m.action(MenuFamily::Timeline, 386)->actionGroup(), nullptr);
}

// Drives UpdateMenuState without opening a chart window. It both reads the document and writes to
// it, repairing stray values, so the checks look at the menu, the returned output and the
// document.
TEST_F(FrameTest, MenuStateFollowsTheChart) {
  MenuBars& m = frame->menus();
  DocBlock doc;
  ChartDocRef d = doc.d;
  MenuStateInput in;
  in.doc = d;
  // Every command counts as available, so an item found greyed below is greyed by the chart's
  // state and not for want of a handler.
  in.available = [](int) { return true; };
  auto enabled = [&](MenuFamily f, int c) { return m.action(f, c)->isEnabled(); };
  auto checked = [&](MenuFamily f, int c) { return m.action(f, c)->isChecked(); };

  // Orientation and kind decide the trim items.
  struct Case {
    // The flags stand for items 231, 233, 232, 212 and 202 in that order. For example, a
    // descendant chart with orientation 3 enables 231, 232, 212 and 202 but greys 233.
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
    // The orientation items are numbered 200 plus the value, so orientation 3 must mark 203.
    EXPECT_TRUE(checked(MenuFamily::Tree, 200 + c.orientation));
  }

  // A stored drag mode of 0 is checked nowhere and becomes Branch.
  d.dragMode() = 0;
  // The marks of this call still come from the stored 0, while the document and the mode text
  // already have the repaired value 2. It takes the second call below to mark item 182, which is
  // 180 plus 2.
  MenuStateOutput out = UpdateMenuState(m, MenuFamily::Tree, in);
  for (int c = 181; c <= 185; ++c) EXPECT_FALSE(checked(MenuFamily::Tree, c));
  EXPECT_EQ(d.dragMode(), 2);
  EXPECT_EQ(out.modeText, "Branch");
  UpdateMenuState(m, MenuFamily::Tree, in);
  EXPECT_TRUE(checked(MenuFamily::Tree, 182));

  // Zoom: the ends grey Zoom In or Zoom Out; a stray level is repaired.
  d.zoom() = 1;
  // Zoom is the divisor in "n:1", so 1 is the largest view and greys Zoom In. The level items are
  // numbered 273 plus the zoom: 1 marks 274, and 10 belongs to 283.
  UpdateMenuState(m, MenuFamily::Tree, in);
  EXPECT_FALSE(enabled(MenuFamily::Tree, 271));
  EXPECT_TRUE(enabled(MenuFamily::Tree, 272));
  EXPECT_TRUE(checked(MenuFamily::Tree, 274));
  d.zoom() = 10;
  UpdateMenuState(m, MenuFamily::Tree, in);
  EXPECT_TRUE(enabled(MenuFamily::Tree, 271));
  EXPECT_FALSE(enabled(MenuFamily::Tree, 272));
  d.zoom() = 0;
  // Zero is outside the levels 1 to 10; the update writes 1 back to the document and reports the
  // same value in its output.
  out = UpdateMenuState(m, MenuFamily::Tree, in);
  EXPECT_EQ(d.zoom(), 1);
  EXPECT_EQ(out.zoom, 1);

  // Undo without a record; Paste Picture follows the clipboard.
  QGuiApplication::clipboard()->clear();
  // The clipboard's content reaches the update through this flag, so both answers can be tested
  // without placing an image there.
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
  // A timeline chart keeps its settings in a block of its own, which must exist before the menu
  // state is computed for that kind. The block stays locked while th is used, because th refers
  // into it.
  d.timeline() = MemAlloc(TimelineHeader::kSize);
  TimelineHeader th(MemLock(d.timeline()));
  th.barHeight() = 14;
  th.barShadowDepth() = 0;
  d.dragMode() = 1;
  // The mode number is read by chart kind: 1 gives "Birth Date" here, whereas the tree chart above
  // turned 2 into "Branch".
  out = UpdateMenuState(m, MenuFamily::Timeline, in);
  for (int c = 381; c <= 385; ++c) EXPECT_FALSE(checked(MenuFamily::Timeline, c));
  // A shadow depth of 0 is a real choice with its own item, unlike the height 14, which matches
  // none of 381 to 385.
  EXPECT_TRUE(checked(MenuFamily::Timeline, 261));
  EXPECT_FALSE(enabled(MenuFamily::Timeline, 352));
  EXPECT_FALSE(enabled(MenuFamily::Timeline, 335));
  EXPECT_EQ(out.modeText, "Birth Date");
  th.barHeight() = 10;
  UpdateMenuState(m, MenuFamily::Timeline, in);
  EXPECT_TRUE(checked(MenuFamily::Timeline, 383));
  // Unlocked before doc goes out of scope and destroys the document that holds this handle.
  MemUnlock(d.timeline());
}

// The chart entries are made in response to aboutToShow, so the signal is emitted by hand here
// instead of opening the menu on screen.
TEST_F(FrameTest, WindowMenuListsTheChartsWhenItOpens) {
  ChartChildWindow* a = build(Sample("descendant.txt"));
  ChartChildWindow* b = build(Sample("pedigree.txt"));
  ASSERT_TRUE(a && b);
  QMenu* w = frame->menus().windowMenu();
  emit w->aboutToShow();
  QList<QAction*> items;
  // Chart entries carry data from 10000 up. Separators and items without data convert to 0 and
  // drop out.
  for (QAction* x : w->actions())
    if (x->data().toInt() >= 10000) items << x;
  ASSERT_EQ(items.size(), 2);
  EXPECT_TRUE(items[0]->text().endsWith("descendant.txt"));
  // The chart built last is the active one, so the second entry bears the mark.
  EXPECT_TRUE(items[1]->isChecked());
  items[0]->trigger();
  // Lets the activation caused by the trigger be processed before the active window is asked for.
  QApplication::processEvents();
  EXPECT_EQ(activeChildWindow(), a);
  // Built again the next time it opens, never doubled.
  emit w->aboutToShow();
  // Each match adds 1, because the comparison is evaluated before the +=. Entries left over from
  // the first opening would give 4.
  int count = 0;
  for (QAction* x : w->actions()) count += x->data().toInt() >= 10000;
  EXPECT_EQ(count, 2);
}

namespace {

// Turns a family into its bit in a table row's bars mask. Anything other than Frame or Tree yields
// the timeline bit, so a new family needs a branch of its own.
uint8_t BarOf(MenuFamily f) {
  return f == MenuFamily::Frame ? kFrameBar : f == MenuFamily::Tree ? kTreeBar : kTimelineBar;
}

}  // namespace

// The bars and the table agree both ways, and every command of the table has
// a handler in the layer its row names.
TEST_F(FrameTest, EveryCommandOfTheTableHasItsItemsAndItsHandler) {
  MenuBars& m = frame->menus();
  for (MenuFamily f : {MenuFamily::Frame, MenuFamily::Tree, MenuFamily::Timeline}) {
    // From menu to table: each action must have a row, and that row must name this bar.
    for (QAction* a : m.commandActions(f)) {
      const CommandInfo* row = FindCommand(a->data().toInt());
      ASSERT_NE(row, nullptr) << a->data().toInt();
      EXPECT_TRUE(row->bars & BarOf(f)) << a->data().toInt();
    }
    // From table to menu: each row that names this bar must be found there, so neither side can
    // gain a command unnoticed.
    for (const CommandInfo& row : CommandTable()) {
      if (!(row.bars & BarOf(f))) continue;
      SCOPED_TRACE(Id(row.id));
      QAction* a = m.action(f, Id(row.id));
      // A row without text is a key-only command. It has no menu item, so it must turn up among
      // the bar's keyActions instead.
      if (row.text) {
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), ItemText(f, Id(row.id)));
      } else {
        EXPECT_EQ(a, nullptr);
        bool hasKey = false;
        for (QAction* k : m.keyActions(f)) hasKey |= k->data().toInt() == Id(row.id);
        EXPECT_TRUE(hasKey);
      }
    }
  }
  // One command may read differently in two bars, which is why ItemText takes the family as well
  // as the number.
  EXPECT_EQ(m.action(MenuFamily::Timeline, Id(CommandId::ShadowNone))->text(), "&None");
  EXPECT_EQ(m.action(MenuFamily::Tree, Id(CommandId::ShadowNone))->text(), "&0");

  // With a chart open, only the companion program and the help file can be
  // missing; any other command that is not available lacks its handler.
  ASSERT_NE(build(Sample("descendant.txt")), nullptr);
  // These commands depend on things outside the program, so their availability can't be demanded
  // on the machine that runs the tests.
  const std::set<CommandId> outside{CommandId::FrameReturnToCompanion, CommandId::ReturnToCompanion,
                                    CommandId::HelpContents, CommandId::HelpSearch,
                                    CommandId::UsingHelp};
  for (const CommandInfo& row : CommandTable())
    if (!outside.count(row.id)) {
      EXPECT_TRUE(frame->commandAvailable(Id(row.id))) << Id(row.id);
    }
  // A counter-check: without it, a commandAvailable that answered true to everything would pass
  // the loop above.
  EXPECT_FALSE(frame->commandAvailable(150));
}

// A key chooses one command in a bar, and each key is written so that it
// reads back as itself.
TEST_F(FrameTest, KeysAreUniqueWithinABarAndWellWritten) {
  MenuBars& m = frame->menus();
  for (MenuFamily f : {MenuFamily::Frame, MenuFamily::Tree, MenuFamily::Timeline}) {
    std::map<QString, int> owner;
    QList<QAction*> actions = m.commandActions(f);
    // Key-only actions join the menu items, since a key shared between the two kinds would be just
    // as ambiguous.
    actions.append(m.keyActions(f));
    for (QAction* a : actions)
      for (const QKeySequence& key : a->shortcuts()) {
        const QString k = key.toString(QKeySequence::PortableText);
        // emplace keeps the first owner when the key is already there, so on a clash the message
        // can name both commands. The map is made anew for each bar, so different bars may share a
        // key.
        auto [it, fresh] = owner.emplace(k, a->data().toInt());
        EXPECT_TRUE(fresh) << k.toStdString() << ": " << it->second << " and " << a->data().toInt();
      }
  }
  for (const CommandInfo& row : CommandTable()) {
    if (!row.keys) continue;
    // A row lists its keys in one string, parted by a semicolon and a space: "Ctrl+W; Ctrl+F4"
    // splits into two entries.
    const QStringList written = QString::fromUtf8(row.keys).split("; ");
    // A row may belong to several bars, but one is enough to read its keys; the tree bar is
    // preferred, then the timeline bar, then the frame bar.
    const QList<QKeySequence> keys =
        AcceleratorsFor(row.bars & kTreeBar       ? MenuFamily::Tree
                        : row.bars & kTimelineBar ? MenuFamily::Timeline
                                                  : MenuFamily::Frame,
                        Id(row.id));
    // Equal lengths are required before the loop, which indexes both lists with the same i.
    ASSERT_EQ(keys.size(), written.size()) << row.keys;
    for (qsizetype i = 0; i < keys.size(); ++i)
      EXPECT_EQ(keys[i].toString(QKeySequence::PortableText), written[i]) << row.keys;
  }
  // Order counts: QAction::shortcut() returns the first entry, so Ctrl+W is the key that the first
  // test finds for Close.
  EXPECT_EQ(m.action(MenuFamily::Tree, Id(CommandId::Close))->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_W),
                                 QKeySequence(Qt::CTRL | Qt::Key_F4)}));
}
