/*
 * Follows the frame window through the life of its charts: building one from a file, failing to
 * build one, and closing one, several or the whole frame. A build sets the command line path and
 * routes command 701, after which the active window, the current document and the menu bar must
 * agree. Questions to the user are answered from a list prepared beforehand and recorded as
 * messages, so each test can count them. Windows may close with a delay, hence the waiting before
 * charts are counted.
 */
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <fstream>

#include "gui/test_frame_support.h"
#include "view/chart_child.h"

using namespace q;
using namespace q::test;

namespace {

// Titles of the top-level menus from left to right, with the & that marks the shortcut letter, so
// the expected lists contain it too.
QStringList MenuTitles(FrameWindow* f) {
  QStringList out;
  for (QAction* a : f->menuBar()->actions()) out << a->text();
  return out;
}

// Binary mode keeps \r\n and control bytes unchanged, which matters for files that are meant to be
// rejected for their contents.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST_F(FrameTest, NoChartShowsTheFrameMenuAndIgnoresChartCommands) {
  EXPECT_EQ(frame->installedFamily(), MenuFamily::Frame);
  EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&Help"}));
  // Commands for a chart must be ignored without a chart: no window and no message.
  frame->routeCommand(201);
  frame->routeCommand(274);
  EXPECT_TRUE(frame->charts().isEmpty());
  EXPECT_TRUE(messages.ui.messages.empty());
}

// One sample file with the menu family, the title of the chart menu and the chart kind it should
// lead to.
struct BuildCase {
  const char* sample;
  MenuFamily family;
  const char* chartMenu;
  uint16_t kind;
};

class BuildFromHandoff : public FrameTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(BuildFromHandoff, Command701MakesOneChartWindowWithItsMenuBar) {
  const BuildCase& c = GetParam();
  std::string path = Sample(c.sample);
  ChartChildWindow* child = build(path);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(messages.ui.messages.empty());
  EXPECT_EQ(frame->charts().size(), 1);
  EXPECT_EQ(child->windowTitle().toStdString(), c.sample);  // the file's name
  EXPECT_TRUE(child->isVisible());
  EXPECT_EQ(frame->installedFamily(), c.family);
  EXPECT_EQ(MenuTitles(frame),
            (QStringList{"&File", "&Edit", c.chartMenu, "&View", "&Window", "&Help"}));
  // The new chart is the active one and its document the current one.
  EXPECT_EQ(activeChildWindow(), child);
  EXPECT_EQ(CurrentDocHandle(), child->doc());
  ChartDocRef d = CurrentDoc();
  EXPECT_EQ(d.chartKind(), c.kind);
  EXPECT_GT(ListCount(d.boxes()), 0);
  // A chart built from a hand-off file has no chart file of its own yet. The .cht files in the
  // last test give 1 here.
  EXPECT_EQ(d.hasFile(), 0);
  EXPECT_GT(d.pageWidth(), 0);
  EXPECT_EQ(d.zoom(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, BuildFromHandoff,
    ::testing::Values(BuildCase{"descendant.txt", MenuFamily::Tree, "&Tree", kDescendant},
                      BuildCase{"timeline.txt", MenuFamily::Timeline, "Time&line", kTimeline}));

TEST_F(FrameTest, FailedBuildsLeaveNothingBehind) {
  // A good chart is opened first, so there is an active window and a current document that a
  // failed build could disturb.
  ChartChildWindow* first = build(Sample("pedigree.txt"));
  ASSERT_NE(first, nullptr);
  const MemHandle current = CurrentDocHandle();
  // Counted after the good build. An equal count after each failure shows that the memory taken
  // for the attempt was given back.
  const size_t blocks = MemLiveBlocks();
  // Differs from the next file in how far it gets: this one starts with LO and ends in message 5,
  // while the other is turned down with message 18.
  WriteFile(home.file("bad.txt"), "LO but nothing a hand-off file holds\r\n");
  WriteFile(home.file("other.bin"), std::string("\x07\x09rest", 6));
  struct Case {
    std::string path;
    int message;
  } cases[] = {
      {home.file("missing.txt"), 17}, {home.file("other.bin"), 18}, {home.file("bad.txt"), 5}};
  for (const Case& c : cases) {
    messages.ui.messages.clear();
    SetCommandLine(shellState(), c.path);
    frame->routeCommand(701);
    QApplication::processEvents();
    // Must stop the test on failure, because the first message is read below.
    ASSERT_EQ(messages.ui.messages.size(), 1u) << c.path;
    EXPECT_EQ(messages.ui.messages[0].number, c.message);
    // The file named on a line of its own.
    if (c.message == 17) {
      EXPECT_EQ(messages.ui.messages[0].text, "File not found.\r" + c.path);
    }
    if (c.message == 5) {
      EXPECT_EQ(messages.ui.messages[0].text, "Quorrel is unable to open this file.\r" + c.path);
    }
    EXPECT_EQ(frame->charts().size(), 1) << c.path;
    EXPECT_EQ(frame->activeChart(), first);
    EXPECT_EQ(CurrentDocHandle(), current) << c.path;
    EXPECT_EQ(MemLiveBlocks(), blocks) << c.path;
  }
}

TEST_F(FrameTest, ClosingAModifiedChartAsksOnceAboutItsOwnDocument) {
  ChartChildWindow* a = build(Sample("descendant.txt"));
  ChartChildWindow* b = build(Sample("pedigree.txt"));
  ASSERT_TRUE(a && b);
  docOf(a).modified() = 1;
  // The other chart is the active one, so the question can name the right file only if it looks at
  // the window being closed.
  ASSERT_EQ(frame->activeChart(), b);
  // Cancel keeps the window; Don't Save closes it without a second question.
  messages.ui.answers = {2};
  a->close();
  // The cancelled close must have had its chance to take effect before the windows are counted.
  QApplication::processEvents();
  ASSERT_EQ(messages.ui.messages.size(), 1u);
  EXPECT_EQ(messages.ui.messages[0].number, 4);
  EXPECT_TRUE(messages.ui.messages[0].saveDialog);
  EXPECT_EQ(messages.ui.messages[0].text, "Save changes to \"descendant.txt\" before closing?");
  EXPECT_EQ(frame->charts().size(), 2);
  messages.ui.answers = {7};
  a->close();
  // The window disappears some time after close returns, so the count is awaited.
  EXPECT_TRUE(SpinUntil([&] { return frame->charts().size() == 1; }));
  // Two messages for two closes: each attempt asked once.
  EXPECT_EQ(messages.ui.messages.size(), 2u);
  EXPECT_EQ(CurrentDocHandle(), b->doc());
}

TEST_F(FrameTest, CloseAllAsksEachChartAndExitStopsWhileOneRefuses) {
  ChartChildWindow* a = build(Sample("descendant.txt"));
  ChartChildWindow* b = build(Sample("pedigree.txt"));
  ASSERT_TRUE(a && b);
  // Never saved: both ask even without changes. Cancel the first, drop the second.
  messages.ui.answers = {2, 7};
  frame->routeCommand(903);
  // Both questions are asked although the first is cancelled, so one refusal does not end Close
  // All. One chart is left.
  EXPECT_EQ(messages.ui.messages.size(), 2u);
  EXPECT_TRUE(SpinUntil([&] { return frame->charts().size() == 1; }));
  messages.ui.answers = {2};
  frame->routeCommand(112);
  QApplication::processEvents();
  // The refusal of the remaining chart must also keep the frame open.
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->charts().size(), 1);
  messages.ui.answers = {7};
  frame->routeCommand(112);
  EXPECT_TRUE(SpinUntil([&] { return frame->charts().isEmpty(); }));
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(frame->installedFamily(), MenuFamily::Frame);
  // With the last chart gone no document may stay current, as its handle would refer to a
  // destroyed one.
  EXPECT_EQ(CurrentDocHandle(), 0u);
}

// A chart converted from an older file is modified from the start, so that
// closing it offers to save it in today's format; a current one is not.
TEST_F(FrameTest, AConvertedOlderChartStaysModified) {
  // Both files go through the same command as the hand-off files. hasFile is 1 for both, so the
  // modified flag is what sets the converted chart apart.
  const struct {
    std::string path;
    uint16_t modified;
  } cases[] = {{SourceDir() + "/fuzz/corpus/older_chart_file/sample.cht", 1},
               {SourceDir() + "/tests/cli/data/tree.cht", 0}};
  for (const auto& c : cases) {
    ChartChildWindow* child = build(c.path);
    ASSERT_NE(child, nullptr) << c.path;
    EXPECT_EQ(docOf(child).modified(), c.modified) << c.path;
    EXPECT_EQ(docOf(child).hasFile(), 1) << c.path;
  }
}
