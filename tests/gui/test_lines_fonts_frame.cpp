/*
 * Drives the Lines, Fonts and Edit Frame dialogs on a small chart and checks what each one stores.
 * A test queues its steps with WhenShown, then calls the Run function, which returns once a step
 * has closed the dialog. Picks of colour, width, type and size come from fake pickers that answer
 * with the fixture's fields. The results are read back from the document header, the box records
 * and the preferences, where a confirmed change is expected to appear and a cancelled one is not.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "controls/kit_controls.h"
#include "dialogs/dialog_host.h"
#include "dialogs/fonts_dialog.h"
#include "dialogs/frame_dialog.h"
#include "dialogs/lines_dialog.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "foundation/record_list.h"
#include "gui/dialog_steps.h"
#include "gui/gui_app.h"
#include "render/presets.h"
#include "support/test_ports.h"
#include "tree/undo.h"

using namespace q;

namespace {

QApplication& App() { return test::GuiApp(); }

using Step = std::function<void(DialogHost&)>;

using test::WhenShown;

// With QUORREL_GRAB_DIR set, the dialog's picture is kept for a look.
void Grab(DialogHost& d, const char* name) {
  // The result of the save is ignored, so a directory that cannot be written loses the picture
  // without failing the test.
  if (const char* dir = std::getenv("QUORREL_GRAB_DIR"))
    d.grab().save(QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(dir), name));
}

// The id is captured by value because the step runs later, when Press has already returned.
Step Press(int id) {
  return [id](DialogHost& d) { d.command(id); };
}

TabStrip* Tabs(DialogHost& d) { return qobject_cast<TabStrip*>(d.control(100)); }

// A chart of three boxes; the last has text sizes of its own, as the Edit
// Box dialog leaves them.
struct ChartDialogs : ::testing::Test {
  test::ScopedUi scoped;
  MemHandle handle = 0;
  ChartDocRef doc;
  // What the fake pickers answer next.
  int color = -1, lineWidth = -1, lineType = -1, frameWidth = -2, pointSize = -1;

  void SetUp() override {
    App();
    test::UseFixedFonts();
    ApplyPreferenceDefaults(prefs());
    handle = NewChartDoc();
    SetCurrentDoc(handle);
    doc = CurrentDoc();
    InitChartDoc(doc, prefs());
    doc.chartKind() = kDescendant;
    doc.orientation() = 1;
    doc.boxes() = ListCreate(10, 4000, "BOXS");
    // The boxes form a chain: box 0 has parent link -1, box 1 links to 0 and box 2 to 1. They step
    // down to the right, box 2 standing at (200, 160), which leaves room for lines between them.
    for (int i = 0; i < 3; ++i) {
      uint8_t buf[BoxRecord::kSize] = {};
      BoxRecord b(buf);
      b.x() = 100 * i;
      b.y() = 80 * i;
      b.width() = 60;
      b.height() = 30;
      b.parentLink() = i - 1;
      b.textStyle().firstPointSize() = i == 2 ? 20 : doc.boxPointSize1();
      b.textStyle().otherPointSize() = i == 2 ? 11 : doc.boxPointSize2();
      ASSERT_TRUE(ListPut(doc.boxes(), i, buf, BoxRecord::kSize, "Name"));
    }
    // Cleared last, so a test that finds it set knows the dialog did it.
    doc.modified() = 0;
    ChartDialogPickers& p = DialogPickers();
    // The pickers read the fields when they are called, not now, so a test can change an answer
    // between two dialogs.
    p.color = [this](QWidget*, int) { return color; };
    p.lineWidth = [this](QWidget*, int) { return lineWidth; };
    p.lineType = [this](QWidget*, int, int) { return lineType; };
    p.frameWidth = [this](QWidget*, int) { return frameWidth; };
    p.pointSize = [this](QWidget*, int, bool) { return pointSize; };
  }
  void TearDown() override {
    // The pickers hold a pointer to this fixture and must not outlive it.
    ResetDialogPickers();
    SetCurrentDoc(0);
    DestroyChartDoc(handle);
  }
  BoxRecord Box(int i) { return BoxRecord(ListBinding(doc.boxes())[i]); }
  // Returns a copy, so a header taken before a dialog can be compared byte by byte with the one
  // after it. The box records live in a list of their own and are not covered.
  std::vector<uint8_t> Header() {
    return std::vector<uint8_t>(doc.headerBytes(), doc.headerBytes() + kHeaderSize);
  }
};

}  // namespace

TEST_F(ChartDialogs, LinesShowsTheTabsOfTheChartKind) {
  const struct {
    uint16_t kind;
    int tabs;
  } cases[] = {{kPedigree, 1}, {kDescendant, 2}, {kEnhancedHourglass, 3}};
  for (const auto& c : cases) {
    doc.chartKind() = c.kind;
    // Tab 2 exists only with three tabs. The charts with one or two fall back to tab 0.
    doc.linesTab() = 2;  // a tab the chart may not have
    int tabs = -1, shown = -1;
    WhenShown({[&](DialogHost& d) {
                 tabs = Tabs(d)->tabCount();
                 shown = GetTabId(Tabs(d));
                 if (c.tabs == 3) Grab(d, "lines");
               },
               Press(2)});
    EXPECT_EQ(RunLinesDialog(), 2);
    EXPECT_EQ(tabs, c.tabs) << c.kind;
    EXPECT_EQ(shown, c.tabs == 3 ? 2 : 0) << c.kind;
  }
}

TEST_F(ChartDialogs, LinesChangeStoresOnlyTheTabShown) {
  // Colour 50 is picked on the first tab and width 3 after the switch. Only the width may arrive,
  // and only in the spouse line; 50 must show up in neither line nor in a box.
  const uint16_t connectColor = doc.connectLine().color();
  color = 50;
  lineWidth = 3;
  WhenShown({Press(101),  // colour on "Connect": dropped by the tab switch
             [](DialogHost& d) {
               // SetTabId only moves the strip here; command 100, the strip's own number, then
               // tells the dialog about it.
               SetTabId(Tabs(d), 1);
               d.command(100);
             },
             Press(103), Press(1)});
  RecordUndo(0, kUndoMoveBox);
  EXPECT_EQ(RunLinesDialog(), 1);
  EXPECT_EQ(doc.undo(), 0u);  // the lines moved: the old step no longer fits
  EXPECT_EQ(doc.connectLine().color(), connectColor);
  EXPECT_EQ(doc.spouseLine().width(), 3);
  EXPECT_NE(doc.spouseLine().color(), 50);
  EXPECT_EQ(rdU16(prefs().bytes, kPrefLineStyles + 16), 3);  // the spouse style's width
  EXPECT_EQ(doc.linesTab(), 1);
  EXPECT_EQ(doc.modified(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_NE(Box(i).lineStyle().color(), 50);
}

TEST_F(ChartDialogs, LinesConnectStyleGoesToEveryBoxAndCancelKeepsAll) {
  color = 50;
  lineType = 2;
  doc.connectLine().endMark() = 0x1234;  // the reserved word travels unchanged
  const std::vector<uint8_t> before = Header();
  WhenShown({Press(101), Press(105), Press(2)});
  EXPECT_EQ(RunLinesDialog(), 2);
  // The whole header is compared, so the colour and the line type picked before the cancel must
  // both have stayed inside the dialog.
  EXPECT_EQ(Header(), before);
  EXPECT_EQ(doc.modified(), 0);

  color = -1;  // a cancelled pick leaves the colour
  // Set directly in the document, so the 9 found in every box below can only have come from the
  // connect style, as the picker gave no colour.
  doc.connectLine().color() = 9;
  WhenShown({Press(101), Press(105), Press(1)});
  EXPECT_EQ(RunLinesDialog(), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Box(i).lineStyle().color(), 9);
    EXPECT_EQ(Box(i).lineStyle().pattern(), 2);
    EXPECT_EQ(Box(i).lineStyle().endMark(), 0x1234);
  }
  EXPECT_EQ(doc.connectLine().pattern(), 2);
  // Routed again: box 1 has a line up to box 0.
  EXPECT_GE(Box(1).connectGeometry().pointCount(), 2);
}

TEST_F(ChartDialogs, FontsRedrawWithoutChangesIsCancel) {
  const std::vector<uint8_t> before = Header();
  WhenShown({[](DialogHost& d) { Grab(d, "fonts"); }, Press(1)});
  // Button 1 was pressed, yet the result is 2: with nothing changed the dialog reports a cancel.
  EXPECT_EQ(RunFontsDialog(), 2);
  EXPECT_EQ(Header(), before);
  EXPECT_EQ(doc.modified(), 0);
}

TEST_F(ChartDialogs, FontsCentringAloneRecentresWithoutNewLayout) {
  WhenShown({[](DialogHost& d) { d.setChecked(109, !d.checked(109)); }, Press(1)});
  // A result of 2 does not mean an untouched chart. Centring is stored in the document, the
  // preferences and every box, and the chart is marked modified; only the new layout is left out.
  EXPECT_EQ(RunFontsDialog(), 2);
  EXPECT_EQ(doc.boxCentered(), 1);
  EXPECT_EQ(rdU16(prefs().bytes, kPrefCentered), 1);
  EXPECT_EQ(doc.modified(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Box(i).textStyle().centered(), 1u);
  // The box with sizes of its own keeps them.
  EXPECT_EQ(Box(2).textStyle().firstPointSize(), 20);
  EXPECT_EQ(Box(2).textStyle().otherPointSize(), 11);
}

TEST_F(ChartDialogs, FontsFirstLineSizeAndBoldReachEveryBox) {
  pointSize = 14;
  bool checkedByPick = false;
  WhenShown({Press(105),
             [&](DialogHost& d) {
               // Picking a size has checked 104 by itself. The step records that, then clears it
               // so that the next command has something to check again.
               checkedByPick = d.checked(104);
               d.setChecked(104, false);
               // setChecked changes only the mark, so command 106 has to follow for the dialog to
               // react to it.
               d.setChecked(106, true);
             },
             Press(106),  // "Bold" checks "1st. Line" again
             Press(1)});
  EXPECT_EQ(RunFontsDialog(), 1);
  EXPECT_TRUE(checkedByPick);
  EXPECT_EQ(doc.boxPointSize1(), 14);
  EXPECT_EQ(doc.boxBold(), 1);
  EXPECT_EQ(rdU16(prefs().bytes, kPrefPointSize1), 14);
  for (int i = 0; i < 3; ++i) {
    // Box 2 loses its own first size, 20 becoming 14, but keeps 11 for its other lines.
    EXPECT_EQ(Box(i).textStyle().firstPointSize(), 14);
    EXPECT_EQ(Box(i).textStyle().firstLineBold(), 1u);
  }
  EXPECT_EQ(Box(2).textStyle().otherPointSize(), 11);  // "Text: Other" was not checked
}

TEST_F(ChartDialogs, FontsFontChangeIsStoredAndCancelKeepsIt) {
  const uint16_t font = doc.boxFontNumber();
  // Font numbers start at 1 and list items at 0, hence the "- 1" below: with font 1 in use, font 2
  // is chosen as item 1.
  const int other = font == 1 ? 2 : 1;
  pointSize = 30;
  const std::vector<uint8_t> before = Header();
  WhenShown({[&](DialogHost& d) { d.setCurrentItem(103, other - 1); }, Press(108), Press(2)});
  EXPECT_EQ(RunFontsDialog(), 2);
  EXPECT_EQ(Header(), before);

  // With Control held the boxes stay where they are and the lines are
  // routed again at once; their sizes changed, so the older step, which
  // would bring the old sizes back under the new font, is gone.
  RecordUndo(0, kUndoMoveBox);
  // Makes sure there is a step to lose; otherwise the zero checked after the dialog would prove
  // nothing.
  ASSERT_NE(doc.undo(), 0u);
  WhenShown({[&](DialogHost& d) { d.setCurrentItem(103, other - 1); }, Press(1)});
  EXPECT_EQ(RunFontsDialog(nullptr, true), 1);
  EXPECT_EQ(doc.boxFontNumber(), other);
  EXPECT_EQ(rdU16(prefs().bytes, kPrefBoxFontNumber), other);
  EXPECT_EQ(doc.undo(), 0u);
  EXPECT_GE(Box(1).connectGeometry().pointCount(), 2);

  // Otherwise a new layout follows, which nothing can undo.
  WhenShown({[&](DialogHost& d) { d.setCurrentItem(103, font - 1); }, Press(1)});
  EXPECT_EQ(RunFontsDialog(), 1);
  EXPECT_EQ(doc.boxFontNumber(), font);
  EXPECT_EQ(doc.undo(), 0u);
}

TEST_F(ChartDialogs, FramePreviewClicksStepThroughThePresets) {
  // Clicks after opening, and the preset they leave loaded.
  const struct { int clicks, preset; } cases[] = {{1, 2}, {9, 10}, {10, 1}, {11, 2}};
  for (const auto& c : cases) {
    // The expected outer line below starts with the same word, so the comparison of all 12 bytes
    // also holds where a preset leaves this word alone.
    wrU16(doc.frameOutside().p, 2, 0xBEEF);
    std::vector<Step> steps;
    // The first click goes through the mouse, the rest as commands.
    steps.push_back(
        [](DialogHost& d) { QTest::mouseClick(d.findChild<FramePreview*>(), Qt::LeftButton); });
    // Starts at 1 because the mouse click above was the first.
    for (int i = 1; i < c.clicks; ++i) steps.push_back(Press(120));
    if (c.clicks == 9) steps.push_back([](DialogHost& d) { Grab(d, "frame"); });
    steps.push_back(Press(1));
    WhenShown(steps);
    EXPECT_EQ(RunEditFrameDialog(), 1) << c.clicks;
    uint8_t outer[12] = {}, inner[12] = {};
    wrU16(outer, 2, 0xBEEF);
    ReadFramePreset(c.preset, FrameLineRef(outer), FrameLineRef(inner));
    EXPECT_EQ(0, std::memcmp(doc.frameOutside().p, outer, 12)) << c.clicks;
    EXPECT_EQ(0, std::memcmp(doc.frameInside().p, inner, 12)) << c.clicks;
    // In the preferences the inner line follows the 12 bytes of the outer one.
    EXPECT_EQ(0, std::memcmp(prefs().bytes + kPrefFrame + 12, inner, 12)) << c.clicks;
  }
}

TEST_F(ChartDialogs, FrameOkWritesTheLinesAndCancelChangesNothing) {
  frameWidth = 2;
  color = 42;
  // Both runs share these steps and differ only in the button that ends them, so the cancelled run
  // has real edits to throw away.
  auto edit = std::vector<Step>{Press(110), Press(111), Press(116),
                                [](DialogHost& d) { d.setChecked(119, true); }, Press(119)};
  const std::vector<uint8_t> before = Header();
  auto cancel = edit;
  cancel.push_back(Press(2));
  WhenShown(cancel);
  EXPECT_EQ(RunEditFrameDialog(), 2);
  EXPECT_EQ(Header(), before);
  EXPECT_EQ(doc.modified(), 0);

  QString widthText;
  auto ok = edit;
  ok.push_back([&](DialogHost& d) {
    // The text is read while the dialog is still open, before command 1 closes it.
    widthText = qobject_cast<PopupField*>(d.control(110))->text();
    d.command(1);
  });
  WhenShown(ok);
  EXPECT_EQ(RunEditFrameDialog(), 1);
  EXPECT_EQ(widthText, "2 Wide");
  FrameLineRef inside = doc.frameInside();
  EXPECT_EQ(inside.width(), 2);
  EXPECT_EQ(inside.color(), 42);
  EXPECT_EQ(inside.cornerStyle(), 3);  // "Diagonal"
  EXPECT_EQ(inside.cornersOnly(), 1u);
  // The outer line is compared with its 12 bytes in the header saved earlier, since the edits were
  // made to the inner line only.
  EXPECT_EQ(0, std::memcmp(doc.frameOutside().p, before.data() + 164, 12));
  EXPECT_EQ(0, std::memcmp(prefs().bytes + kPrefFrame + 12, inside.p, 12));
  EXPECT_EQ(doc.modified(), 1);
}
