/*
 * Drives the chart colours dialog and the colour groups dialog through their real widgets, then
 * checks what reached the chart document, its boxes and the preferences. The fixture builds a
 * fresh six-box document for each test and replaces the value pickers with lambdas that answer
 * from fixture fields. A test therefore sets those fields first, then calls Drive, which queues
 * the clicks and enters the dialog. Stored results are read after the dialog has returned.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <vector>

#include "controls/kit_controls.h"
#include "controls/sample_controls.h"
#include "dialogs/color_groups_dialog.h"
#include "dialogs/colors_dialog.h"
#include "dialogs/dialog_host.h"
#include "dialogs/edit_box_dialog.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "foundation/record_list.h"
#include "gui/gui_app.h"

using namespace q;

namespace {

QApplication& App() { return test::GuiApp(); }

// A small family: 0 is the root; 1 and 2 its children (1 through
// parentLink, 2 through fatherLink); 3 a child of 1; 4 the spouse of 1
// (spouseALink); 5 a second root on level 0 with no links.
struct Person {
  int16_t generation;
  // Links are indexes into kFamily, and -1 means no link.
  int32_t parent, father, spouseA;
};
const Person kFamily[] = {{0, -1, -1, -1}, {1, 0, -1, -1}, {1, -1, 0, -1},
                          {2, 1, -1, -1},  {1, -1, -1, 1}, {0, -1, -1, -1}};

BoxRecord BoxAt(int32_t i) {
  ListBinding bound(CurrentDoc().boxes());
  return BoxRecord(bound[i]);
}

struct ColorsTest : ::testing::Test {
  MemHandle handle = 0;
  // Answers for the colour picker, handed out from the front, one per pick. Once the list is empty
  // the picker returns the current colour, so extra picks change nothing.
  std::vector<int> colors;
  // A repeat of 0 makes the number picker keep the current count; preset and who are returned as
  // they stand.
  int repeat = 0, preset = -1, who = -1;
  int colorCalls = 0;

  void SetUp() override {
    App();
    ApplyPreferenceDefaults(prefs());
    handle = NewChartDoc();
    SetCurrentDoc(handle);
    ChartDocRef doc = CurrentDoc();
    InitChartDoc(doc, prefs());
    doc.chartKind() = kDescendant;
    // The tens digit gives the field and the last digit the group: group 1 holds 21, 31, 41 and
    // 51. A wrong number in a failed check thus shows which field or group it came from.
    for (int g = 0; g < 6; ++g) {
      ColorGroupRef grp = doc.colorGroups(g);
      grp.fillColor() = static_cast<uint16_t>(20 + g);
      grp.borderColor() = static_cast<uint16_t>(30 + g);
      grp.shadowColor() = static_cast<uint16_t>(40 + g);
      grp.textColor() = static_cast<uint16_t>(50 + g);
      LeField<uint16_t>(grp.p + 8) = static_cast<uint16_t>(900 + g);  // reserved word
    }
    doc.colorGroupCount() = 6;
    ListHandle list = ListCreate(10, 0, "BOXS");
    doc.boxes() = list;
    for (const Person& p : kFamily) {
      uint8_t b[kBoxFixedSize] = {};
      BoxRecord box(b);
      box.generation() = p.generation;
      box.parentLink() = p.parent;
      box.fatherLink() = p.father;
      box.spouseALink() = p.spouseA;
      // The record starts zeroed, and a zero link would point at box 0, so the remaining links
      // have to be set to -1 as well.
      box.motherLink() = box.spouseLink() = -1;
      // This lies outside the group fills 20 to 25, so a box that was never recoloured can be told
      // from one that was.
      box.textStyle().fillColor() = 102;
      box.borderWidth() = 1;
      // Putting at ListCount appends, which keeps each box at the same index as in kFamily. The
      // links depend on that.
      ListPut(list, ListCount(list), b, kBoxFixedSize, "Person");
    }
    EditPickers& pk = editPickers();
    pk.color = [this](QWidget*, int current) {
      ++colorCalls;
      if (colors.empty()) return current;
      int c = colors.front();
      colors.erase(colors.begin());
      return c;
    };
    pk.number = [this](QWidget*, int menu, int current) {
      EXPECT_EQ(menu, 157);
      return repeat ? repeat : current;
    };
    pk.preset = [this](QWidget*, int, int) { return preset; };
    pk.namedItem = [this](QWidget*, int menu, int) {
      EXPECT_EQ(menu, 167);
      return who;
    };
    pk.borderWidth = [](QWidget*, int) { return -1; };
    pk.lineWidth = [](QWidget*, int) { return 4; };
    pk.lineType = [](QWidget*, int, int) { return 0; };
  }
  void TearDown() override {
    // The pickers capture this fixture, so they are dropped before it goes away. The current
    // document is cleared before its handle is destroyed, so that the current handle never names a
    // destroyed document.
    ResetEditPickers();
    SetCurrentDoc(0);
    DestroyChartDoc(handle);
  }

  // Opens a modal dialog and acts on it from inside. The zero timer fires only when an event loop
  // runs, which first happens within launch, so open finds the dialog already there. The act
  // callback must end by closing the dialog, because launch does not return before that.
  int Drive(DialogHost* (*open)(), const std::function<int()>& launch,
            const std::function<void(DialogHost&)>& act) {
    QTimer::singleShot(0, [open, act] {
      DialogHost* d = open();
      ASSERT_NE(d, nullptr);
      act(*d);
    });
    return launch();
  }
};

void Click(DialogHost& d, int id) {
  // ASSERT_NE can only leave a function that returns void, so this helper returns nothing.
  QWidget* w = d.control(id);
  ASSERT_NE(w, nullptr) << id;
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

int SampleValue(DialogHost& d, int id) {
  auto* s = qobject_cast<ValueSample*>(d.control(id));
  // A missing control or one of another type gives -99, which fails the comparison instead of
  // dereferencing null.
  return s ? s->value() : -99;
}

}  // namespace

TEST_F(ColorsTest, RepeatTwoShowsTwoGroupsAndHandsThemOutByLevel) {
  repeat = 2;
  int r = Drive(
      OpenColorsDialog, [] { return RunColorsDialog(nullptr); },
      [](DialogHost& d) {
        Click(d, 106);  // the sixth group goes away with the count
        // Opens the number picker, which answers 2 from repeat.
        Click(d, 100);
        for (int id = 101; id <= 106; ++id) EXPECT_EQ(d.control(id)->isVisible(), id <= 102) << id;
        // The selected sixth group no longer exists, so the selection falls back to the last one
        // left, control 102.
        EXPECT_TRUE(qobject_cast<GroupSample*>(d.control(102))->isChecked());
        EXPECT_EQ(qobject_cast<PopupField*>(d.control(100))->text(), "2");
        Click(d, 1);
      });
  ASSERT_EQ(r, 1);
  ChartDocRef doc = CurrentDoc();
  EXPECT_EQ(doc.colorGroupCount(), 2);
  EXPECT_EQ(LeField<uint16_t>(prefs().bytes + kPrefTreeGroupCount), 2);
  EXPECT_EQ(doc.modified(), 1);
  for (int32_t i = 0; i < 6; ++i) {
    // Two groups alternate by level: generations 0, 1 and 2 get groups 0, 1 and 0, so box 3 on
    // level 2 ends with fill 20 and text 50.
    const int group = kFamily[i].generation % 2;
    EXPECT_EQ(BoxAt(i).textStyle().fillColor(), 20 + group) << i;
    EXPECT_EQ(BoxAt(i).textStyle().firstTextColor(), 50 + group) << i;
  }
}

TEST_F(ColorsTest, ColourEditsGoToTheSelectedGroupOnChangeOnly) {
  // Cancel runs first and must leave group 1 at 21 and 31, since the second pass expects to start
  // from 21 again.
  for (bool change : {false, true}) {
    // The click on 107 takes 77 for the fill and the click on 109 takes 78 for the border. The
    // list is refilled because each pass uses it up.
    colors = {77, 78};
    int r = Drive(
        OpenColorsDialog, [] { return ColorsDialog(nullptr, false); },
        [change](DialogHost& d) {
          Click(d, 102);
          EXPECT_EQ(SampleValue(d, 108), 21);
          Click(d, 107);
          Click(d, 109);
          EXPECT_EQ(SampleValue(d, 108), 77);
          Click(d, change ? 1 : 2);
        });
    ChartDocRef doc = CurrentDoc();
    EXPECT_EQ(r, change ? 1 : 2);
    EXPECT_EQ(doc.colorGroups(1).fillColor(), change ? 77 : 21);
    EXPECT_EQ(doc.colorGroups(1).borderColor(), change ? 78 : 31);
    EXPECT_EQ(doc.colorGroups(0).fillColor(), 20);
    EXPECT_EQ(LeField<uint16_t>(doc.colorGroups(1).p + 8), 901);  // reserved word kept
    // Groups are stored one after another, kSize bytes each, so group 1 starts one kSize past the
    // first.
    const uint8_t* stored = prefs().bytes + kPrefTreeGroups + ColorGroupRef::kSize;
    if (change) {
      EXPECT_EQ(std::memcmp(stored, doc.colorGroups(1).p, ColorGroupRef::kSize), 0);
    }
  }
}

TEST_F(ColorsTest, PresetSetsItsGroupsAndCountAndKeepsTheRest) {
  preset = 6;  // the seventh tree preset, "Gray Three"
  int r = Drive(
      OpenColorsDialog, [] { return ColorsDialog(nullptr, false); },
      [](DialogHost& d) {
        Click(d, 115);
        // Control 104 belongs to the fourth group, which a preset of three groups hides.
        EXPECT_FALSE(d.control(104)->isVisible());
        Click(d, 1);
      });
  ASSERT_EQ(r, 1);
  ChartDocRef doc = CurrentDoc();
  EXPECT_EQ(doc.colorGroupCount(), 3);
  EXPECT_EQ(doc.colorGroups(0).fillColor(), 55);
  EXPECT_EQ(doc.colorGroups(2).fillColor(), 33);
  EXPECT_EQ(doc.colorGroups(3).fillColor(), 23);  // past the preset: unchanged
  // This 55 is the fixture's 50 + 5, not the preset's fill for group 0, which happens to be the
  // same number.
  EXPECT_EQ(doc.colorGroups(5).textColor(), 55);
}

TEST_F(ColorsTest, TimelineModeOffersNoBorderColour) {
  // If a border pick did slip through, the border would become 77 instead of staying 30.
  colors = {77};
  int r = Drive(
      OpenColorsDialog, [] { return ColorsDialog(nullptr, true); },
      [this](DialogHost& d) {
        EXPECT_FALSE(d.control(109)->isVisible());
        EXPECT_FALSE(d.control(110)->isVisible());
        ASSERT_NE(d.control(130), nullptr);  // the "Border:" label
        EXPECT_FALSE(d.control(130)->isVisible());
        d.command(109);  // even when sent, nothing is picked
        EXPECT_EQ(colorCalls, 0);
        Click(d, 1);
      });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(CurrentDoc().colorGroups(0).borderColor(), 30);
  // Timeline mode keeps its group count under its own preference, apart from the tree count.
  EXPECT_EQ(LeField<uint16_t>(prefs().bytes + kPrefTimelineGroupCount), 6);
}

// ---- Color Groups

TEST_F(ColorsTest, WhoCollectsTheFamilyAroundTheBox) {
  using V = std::vector<int32_t>;
  // Expected boxes are in rising order. From 3 the climb goes to 1, then 0. Box 4 has no parent,
  // but its spouse link leads to 1 and on to 0. Spouses also count among descendants, so 0 yields
  // 4 by way of 1. Start 9 is past the six boxes and yields nothing.
  struct {
    int32_t start;
    int who;
    bool include;
    V boxes;
  } cases[] = {
      {3, kWhoAncestors, false, V{0, 1}},
      {3, kWhoAncestors, true, V{0, 1, 3}},
      {4, kWhoAncestors, false, V{0, 1}},  // through the spouse link
      {0, kWhoDescendants, false, V{1, 2, 3, 4}},
      {1, kWhoDescendants, true, V{1, 3, 4}},
      {1, kWhoSameGeneration, false, V{1, 2, 4}},  // the start always counts
      {5, kWhoAllBoxes, false, V{0, 1, 2, 3, 4, 5}},
      {9, kWhoAllBoxes, true, V{}},
  };
  for (auto& c : cases)
    EXPECT_EQ(CollectColorGroupBoxes(c.start, c.who, c.include), c.boxes)
        << c.start << " " << c.who;
}

TEST_F(ColorsTest, ChangeAppliesCheckedGroupsToTheChosenBoxes) {
  colors = {66, 44};
  who = kWhoAncestors;
  CurrentDoc().cgWho() = 9;  // out of range: starts at "Ancestors"
  int r = Drive(
      OpenColorGroupsDialog, [] { return RunColorGroupsDialog(nullptr, 3); },
      [](DialogHost& d) {
        EXPECT_EQ(qobject_cast<PopupField*>(d.control(103))->text(), "Ancestors");
        Click(d, 105);  // fill 66 checks "Box"
        EXPECT_TRUE(d.checked(104));
        Click(d, 109);  // border "None"
        Click(d, 122);  // text 44 checks "Text"
        // Only groups whose values were edited get checked; 111 was not touched and stays clear.
        EXPECT_FALSE(d.checked(111));
        qobject_cast<QCheckBox*>(d.control(124))->click();  // leave box 3 alone
        Click(d, 1);
      });
  ASSERT_EQ(r, 1);
  for (int32_t i = 0; i < 6; ++i) {
    // Boxes 0 and 1 are the ancestors of start box 3; box 3 itself was left out by the click on
    // 124.
    const bool changed = i == 0 || i == 1;
    EXPECT_EQ(BoxAt(i).textStyle().fillColor(), changed ? 66 : 102) << i;
    EXPECT_EQ(BoxAt(i).borderWidth(), changed ? -1 : 1) << i;
    EXPECT_EQ(BoxAt(i).textStyle().otherTextColor(), changed ? 44 : 0) << i;
  }
  ChartDocRef doc = CurrentDoc();
  EXPECT_EQ(doc.cgWho(), kWhoAncestors);
  EXPECT_EQ(doc.cgFillColor(), 66);
  EXPECT_EQ(static_cast<int16_t>(doc.cgBorderWidth()), -1);
  EXPECT_EQ(doc.modified(), 1);
}

TEST_F(ColorsTest, NothingCheckedChangesNoBoxButStoresTheSettings) {
  who = kWhoSameGeneration;
  int r = Drive(
      OpenColorGroupsDialog, [] { return RunColorGroupsDialog(nullptr, 1); },
      [](DialogHost& d) {
        EXPECT_TRUE(d.control(124)->isVisible());
        Click(d, 103);
        // Same generation counts the start box regardless, so the choice to include it is hidden.
        EXPECT_FALSE(d.control(124)->isVisible());
        Click(d, 117);  // a line width checks "Line"...
        EXPECT_TRUE(d.checked(114));
        qobject_cast<QCheckBox*>(d.control(114))->click();  // ...unchecked again
        Click(d, 1);
      });
  ASSERT_EQ(r, 1);
  // The line width picker answered 4, but with "Line" unchecked the boxes keep the zero from their
  // cleared records. Only the stored setting becomes 4.
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(BoxAt(i).lineStyle().width(), 0) << i;
  EXPECT_EQ(CurrentDoc().cgWho(), kWhoSameGeneration);
  EXPECT_EQ(CurrentDoc().cgLine().width(), 4);

  // Cancel stores nothing.
  who = kWhoAllBoxes;
  r = Drive(
      OpenColorGroupsDialog, [] { return RunColorGroupsDialog(nullptr, 1); },
      [](DialogHost& d) {
        Click(d, 103);
        Click(d, 2);
      });
  EXPECT_EQ(r, 2);
  // The value is still the one stored by the first run, not the kWhoAllBoxes picked before Cancel.
  EXPECT_EQ(CurrentDoc().cgWho(), kWhoSameGeneration);
}
