/*
 * Opens the edit box dialog on a small two-box chart and checks what ends up in the stored record,
 * then checks the sample controls by the text, geometry and pixels they produce. The fixture makes
 * a fresh chart document current and replaces the pickers with canned answers, so no second window
 * has to be handled. Dialog tests go through Drive, which queues a script of clicks before the
 * blocking dialog call and returns that call's result. The script must end with a click that
 * closes the dialog, or the call does not return.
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
#include "dialogs/dialog_host.h"
#include "dialogs/edit_box_dialog.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/record_list.h"
#include "gui/gui_app.h"
#include "platform/reference_context.h"
#include "render/caption_painter.h"
#include "render/palette.h"
#include "render/surface.h"
#include "textctl/styled_edit.h"

using namespace q;

namespace {

QApplication& App() { return test::GuiApp(); }

// Fills the fixed part first and appends the text last. The order matters: box and s refer to the
// bytes of b, and the insert may move those bytes, so neither may be used after it.
std::vector<uint8_t> MakeBox(int16_t generation, int32_t parent, const char* text) {
  std::vector<uint8_t> b(kBoxFixedSize, 0);
  BoxRecord box(b.data());
  box.x() = 100;
  // Generation 0 gets y = 50 and generation 1 gets y = 90. With a height of 30 the first box ends
  // at 80, so the two do not overlap.
  box.y() = 50 + 40 * generation;
  box.width() = 80;
  box.height() = 30;
  box.generation() = generation;
  box.borderColor() = 117;
  box.borderWidth() = 1;
  box.shadowColor() = 100;
  box.shadowDepth() = 2;
  box.lineStyle().width() = 1;
  box.lineStyle().color() = 117;
  box.parentLink() = parent;
  // -1 stands for no link. The second box of the fixture passes parent 0, the list position of the
  // first one.
  box.spouseLink() = box.spouseALink() = box.fatherLink() = box.motherLink() = -1;
  TextStyleRef s = box.textStyle();
  s.fillColor() = 102;
  s.firstTextColor() = 117;
  s.otherTextColor() = 117;
  s.firstPointSize() = 12;
  s.otherPointSize() = 10;
  s.firstLineBold() = 1;
  // The + 1 takes the terminating zero along, because SetUp later passes the text on as a plain C
  // string pointer.
  b.insert(b.end(), text, text + std::strlen(text) + 1);
  return b;
}

// The whole stored record: fixed part and text.
std::vector<uint8_t> Stored(int32_t i) {
  ListHandle list = CurrentDoc().boxes();
  std::vector<uint8_t> fixed(kBoxFixedSize);
  ListCopyOut(list, i, fixed.data(), kBoxFixedSize);
  // The text comes back as a std::string and is appended without a terminator, so comparing two
  // results covers the fixed fields and the text together.
  std::string text = ListRecordText(list, i, kBoxFixedSize);
  fixed.insert(fixed.end(), text.begin(), text.end());
  return fixed;
}

// Holds the chart document and the picker answers for one test. The pickers, the delete rules and
// the current document live outside the fixture, so TearDown has to put them back.
struct EditBoxDialogTest : ::testing::Test {
  MemHandle handle = 0;
  std::vector<int> colors;  // answers of the colour picker, in turn
  // Line widths handed to the line type picker, in order of the calls. They show whether the
  // dialog passes on an edited width before it is stored.
  std::vector<int> seenLineTypeWidths;

  void SetUp() override {
    App();
    // The defaults must be in place before InitChartDoc, which is given the same preferences.
    // Likewise SetCurrentDoc comes before the first CurrentDoc call, so that it refers to the new
    // document.
    ApplyPreferenceDefaults(prefs());
    InstallReferenceContextFactory();
    handle = NewChartDoc();
    SetCurrentDoc(handle);
    ChartDocRef doc = CurrentDoc();
    InitChartDoc(doc, prefs());
    doc.chartKind() = kDescendant;
    doc.referenceDC() = CreateReferenceContext(doc);
    // MakeBox leaves the centred flag of a box at 0, so a 1 found after OK can be traced to this
    // setting.
    doc.boxCentered() = 1;
    ListHandle list = ListCreate(10, 0, "BOXS");
    doc.boxes() = list;
    // Putting at ListCount appends, so Ann Root becomes record 0 and Bob record 1. The text
    // pointer starts right behind the fixed part.
    for (auto b : {MakeBox(0, -1, "Ann Root\r1900-1970"), MakeBox(1, 0, "Bob\r1920")})
      ListPut(list, ListCount(list), b.data(), kBoxFixedSize,
              reinterpret_cast<const char*>(b.data() + kBoxFixedSize));

    // The answers differ from the values MakeBox stores, for instance border width 2 against 1 and
    // point size 14 against 12, so a field that was not written shows up. Some of these lambdas
    // capture the fixture and must not outlive it.
    EditPickers& p = editPickers();
    p.color = [this](QWidget*, int current) {
      // With no answers left the picker returns the current colour, so a surplus click changes
      // nothing.
      if (colors.empty()) return current;
      int c = colors.front();
      colors.erase(colors.begin());
      return c;
    };
    p.borderWidth = [](QWidget*, int) { return 2; };
    p.shadowDepth = [](QWidget*, int) { return -1; };  // "None"
    p.lineWidth = [](QWidget*, int) { return 3; };
    p.lineType = [this](QWidget*, int, int width) {
      seenLineTypeWidths.push_back(width);
      return 0;
    };
    p.lineShape = [](QWidget*, int) { return 2; };
    p.pointSize = [](QWidget*, int) { return 14; };
    SetBoxDeleteRules({});
  }
  // The pickers are reset while the fixture they capture still exists, and the document stops
  // being current before it is destroyed, so no current handle is left pointing at a dead
  // document.
  void TearDown() override {
    ResetEditPickers();
    SetBoxDeleteRules({});
    SetCurrentDoc(0);
    DestroyChartDoc(handle);
  }

  // Runs `launch` with `act` done on the open dialog once it shows.
  int Drive(const std::function<int()>& launch, const std::function<void(DialogHost&)>& act) {
    // The timer must be set before launch, because launch blocks in the dialog's own event loop. A
    // zero timeout fires as soon as that loop runs, when the dialog is already open.
    QTimer::singleShot(0, [act] {
      DialogHost* d = OpenEditBoxDialog();
      // A failed ASSERT leaves just this lambda, not the test. It keeps act from being called on a
      // null dialog.
      ASSERT_NE(d, nullptr);
      act(*d);
    });
    return launch();
  }
};

// Sends a real mouse click to the middle of the control with this id. ASSERT_NE needs a function
// returning void, and on failure it leaves this helper while the caller carries on.
void Click(DialogHost& d, int id) {
  QWidget* w = d.control(id);
  ASSERT_NE(w, nullptr) << id;
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void ChooseTab(DialogHost& d, int strip, int index) {
  auto* tabs = qobject_cast<TabStrip*>(d.control(strip));
  ASSERT_NE(tabs, nullptr);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
  // The strip reports the new tab just after the click.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Returns -99 when the id is no value sample. -1 would not do as the marker, because it is a real
// value, shown as "None".
int SampleValue(DialogHost& d, int id) {
  auto* s = qobject_cast<ValueSample*>(d.control(id));
  return s ? s->value() : -99;
}

}  // namespace

TEST_F(EditBoxDialogTest, CancelLeavesTheBoxByteForByte) {
  const std::vector<uint8_t> before = Stored(1);
  colors = {40};
  int r = Drive([] { return EditBoxDialog(nullptr, 1, false); },
                [](DialogHost& d) {
                  Click(d, 105);
                  Click(d, 109);
                  // Shows that the edit did reach the dialog. Without this check an unchanged
                  // record could also mean that the click had missed.
                  EXPECT_EQ(SampleValue(d, 106), 40);
                  qobject_cast<StyledEdit*>(d.control(104))->setStyledText("Changed");
                  Click(d, 2);
                });
  EXPECT_EQ(r, 2);
  EXPECT_EQ(Stored(1), before);
}

TEST_F(EditBoxDialogTest, OkWithoutEditsKeepsTextsWithGuillemets) {
  // The literals are split after \xAB because a hex escape takes in all hex digits that follow:
  // \xAB directly before "Emil" or "b" would be read as one longer number. The texts cover an
  // unclosed guillemet, a closed pair, and short codes between guillemets.
  for (const char* text : {"Carl \xAB"
                           "Emil Smith\r1850-1900\rBerlin",
                           "Hans \xAB"
                           "Hansi\xBB Peter\r1901",
                           "\xAB"
                           "b\xBB"
                           "Bold\xAB"
                           "b0\xBB plain \xAB"
                           "Anna"}) {
    SCOPED_TRACE(text);
    auto b = MakeBox(1, 0, text);
    // Overwrites record 1, so each pass starts from its own text and not from the result of the
    // pass before.
    ListPut(CurrentDoc().boxes(), 1, b.data(), kBoxFixedSize, text);
    int r =
        Drive([] { return EditBoxDialog(nullptr, 1, false); }, [](DialogHost& d) { Click(d, 1); });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(ListRecordText(CurrentDoc().boxes(), 1, kBoxFixedSize), std::string(text));
  }
}

TEST_F(EditBoxDialogTest, OkStoresEveryEditedFieldAndTheText) {
  // The colours are handed out in click order: 40 fill, 50 border, 60 shadow, 70 line, then 80 for
  // the first line and 90 for the other lines. Reordering the clicks below would change which
  // field gets which value.
  colors = {40, 50, 60, 70, 80, 90};
  int r = Drive([] { return EditBoxDialog(nullptr, 1, false); },
                [this](DialogHost& d) {
                  for (int id : {105, 107, 111, 115}) Click(d, id);
                  Click(d, 109);  // border width 2
                  Click(d, 113);  // shadow "None"
                  EXPECT_EQ(SampleValue(d, 114), -1);
                  Click(d, 117);  // line width 3
                  Click(d, 119);  // the type picker knows the new width
                  Click(d, 121);
                  Click(d, 124);  // first line colour 80
                  Click(d, 126);  // first line size 14
                  // The box starts out bold because MakeBox sets firstLineBold to 1. The click
                  // below clears it, and the record must hold 0 afterwards.
                  auto* bold = qobject_cast<QCheckBox*>(d.control(128));
                  EXPECT_TRUE(bold->isChecked());
                  bold->click();
                  // On "Other" the colour and size go to the other lines and
                  // "Bold" is hidden, its state kept.
                  ChooseTab(d, 123, 1);
                  EXPECT_FALSE(bold->isVisible());
                  // 10 is the stored size of the other lines. The size picker ran while the
                  // first-line tab was chosen, so its 14 must not show here.
                  EXPECT_EQ(SampleValue(d, 127), 10);
                  Click(d, 124);  // other colour 90
                  qobject_cast<StyledEdit*>(d.control(104))->setStyledText("Robert\r1920-1999");
                  Click(d, 1);
                  // One call with width 3 means the type picker was given the width edited in the
                  // dialog, not the 1 still in the record.
                  EXPECT_EQ(seenLineTypeWidths, std::vector<int>{3});
                });
  ASSERT_EQ(r, 1);
  // box and s read straight from these bytes, so rec has to stay alive for all the checks below.
  std::vector<uint8_t> rec = Stored(1);
  BoxRecord box(rec.data());
  TextStyleRef s = box.textStyle();
  EXPECT_EQ(s.fillColor(), 40);
  EXPECT_EQ(box.borderColor(), 50);
  EXPECT_EQ(box.shadowColor(), 60);
  EXPECT_EQ(box.lineStyle().color(), 70);
  EXPECT_EQ(box.borderWidth(), 2);
  // The cast makes the comparison with -1 hold even if the accessor yields the value as unsigned,
  // where -1 would read as 65535.
  EXPECT_EQ(static_cast<int16_t>(box.shadowDepth()), -1);
  EXPECT_EQ(box.lineStyle().width(), 3);
  EXPECT_EQ(box.lineShape(), 2);
  EXPECT_EQ(s.firstTextColor(), 80);
  EXPECT_EQ(s.otherTextColor(), 90);
  EXPECT_EQ(s.firstPointSize(), 14);
  EXPECT_EQ(s.otherPointSize(), 10);
  EXPECT_EQ(s.firstLineBold(), 0u);
  EXPECT_EQ(s.centered(), 1u);  // from the chart's setting
  EXPECT_EQ(ListRecordText(CurrentDoc().boxes(), 1, kBoxFixedSize), "Robert\r1920-1999");
}

TEST_F(EditBoxDialogTest, ButtonsShownByKindOfBoxAndDeleteRule) {
  // Inputs first, then the expected visibility of controls 102, 101 and 129. The last case shows
  // that a new box hides all three, even where deleting is allowed.
  struct Case {
    bool newBox, canDelete;
    bool add, del, groups;
  } cases[] = {
      {false, true, true, true, true},
      {false, false, true, false, true},
      {true, true, false, false, false},
  };
  for (const Case& c : cases) {
    // The first rule decides whether deleting is offered, the second would ask for confirmation
    // and is not needed here. Each pass replaces the rules of the one before, and TearDown clears
    // the last.
    SetBoxDeleteRules({[&c](int32_t) { return c.canDelete; }, nullptr});
    Drive([&c] { return EditBoxDialog(nullptr, 1, c.newBox); },
          [&c](DialogHost& d) {
            EXPECT_EQ(d.control(102)->isVisible(), c.add);
            EXPECT_EQ(d.control(101)->isVisible(), c.del);
            EXPECT_EQ(d.control(129)->isVisible(), c.groups);
            Click(d, 2);
          });
  }
}

TEST_F(EditBoxDialogTest, DeleteAsksAndStaysOpenUnlessConfirmed) {
  int asked = 0;
  bool answer = false;
  // The rule captures answer by reference, so the script can refuse the first click on Delete and
  // agree to the second without setting new rules.
  SetBoxDeleteRules({nullptr, [&](int32_t box) {
                       EXPECT_EQ(box, 1);
                       ++asked;
                       return answer;
                     }});
  colors = {33};
  int r = Drive([] { return EditBoxDialog(nullptr, 1, false); },
                [&](DialogHost& d) {
                  Click(d, 105);
                  Click(d, 101);
                  // The refused delete must leave the dialog open; the second click then ends it
                  // with kEditBoxDelete.
                  EXPECT_TRUE(d.isVisible());
                  answer = true;
                  Click(d, 101);
                });
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(r, kEditBoxDelete);
  std::vector<uint8_t> rec = Stored(1);
  EXPECT_EQ(BoxRecord(rec.data()).textStyle().fillColor(), 33);  // stored for the caller
}

TEST_F(EditBoxDialogTest, RunOnOkMeasuresAndMarksModified) {
  // Cleared first, so that the 1 found later must come from this run. RunEditBoxDialog is tested
  // apart from EditBoxDialog because it also measures the box and marks the chart.
  CurrentDoc().modified() = 0;
  int r = Drive([] { return RunEditBoxDialog(nullptr, 0); },
                [](DialogHost& d) {
                  qobject_cast<StyledEdit*>(d.control(104))->setStyledText("A\rB\rC\rD");
                  Click(d, 1);
                });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(CurrentDoc().modified(), 1);
  std::vector<uint8_t> rec = Stored(0);
  EXPECT_GT(BoxRecord(rec.data()).height(), 30);  // four lines measured

  CurrentDoc().modified() = 0;
  // The same call ended with Cancel must leave the flag at 0, which shows that opening the dialog
  // alone does not count as a change.
  r = Drive([] { return RunEditBoxDialog(nullptr, 0); }, [](DialogHost& d) { Click(d, 2); });
  EXPECT_EQ(r, 2);
  EXPECT_EQ(CurrentDoc().modified(), 0);
}

// ---- the sample controls

TEST(SampleControls, KindFromTemplateAndShownText) {
  // A template counts when it starts with the degree sign, the UTF-8 bytes C2 B0, so a bare "F"
  // gives None. "F" and "Fb" give different kinds, so the whole code must be compared, not just
  // its first letter.
  struct {
    const char* text;
    SampleKind kind;
  } kinds[] = {{"\xC2\xB0"
                "F",
                SampleKind::Fill},
               {"\xC2\xB0"
                "Fb",
                SampleKind::BorderWidth},
               {"\xC2\xB0"
                "tz",
                SampleKind::LineType},
               {"F", SampleKind::None}};
  for (auto& k : kinds) EXPECT_EQ(SampleKindOf(QString::fromUtf8(k.text)), k.kind) << k.text;

  // For widths and depths -1 reads "None", 0 reads "HL" and a positive value gets its unit, so 3
  // becomes "3 pt".
  struct {
    SampleKind kind;
    int value;
    const char* shown;
  } texts[] = {{SampleKind::BorderWidth, -1, "None"}, {SampleKind::BorderWidth, 0, "HL"},
               {SampleKind::ShadowDepth, 3, "3 pt"},  {SampleKind::ShadowDepth, -1, "None"},
               {SampleKind::PenWidth, -1, "None"},    {SampleKind::PenWidth, 4, "4 pt"},
               {SampleKind::LineWidth, 0, "HL"}};
  for (auto& t : texts) EXPECT_EQ(SampleValueText(t.kind, t.value), t.shown);
}

TEST_F(EditBoxDialogTest, ChartSampleCentresTheBoxAndTurnsLinesIntoAStub) {
  std::vector<uint8_t> b = MakeBox(1, 0, "Sample");
  BoxRecord box(b.data());
  box.borderWidth() = 2;
  box.shadowDepth() = 3;
  box.connectGeometry().pointCount() = 3;
  // PlaceChartSample receives a bare pointer without a size, so the record itself has to carry its
  // length.
  box.recordLength() = static_cast<int16_t>(b.size());
  PlaceChartSample(b.data(), true, 0, 0, 400, 200);
  // The middle of a 400 by 200 area is (200, 100). The tolerance of 1 allows for the integer
  // halving of width and height.
  EXPECT_NEAR(box.x() + box.width() / 2, 200, 1);
  EXPECT_NEAR(box.y() + box.height() / 2, 100, 1);
  LineGeometryRef stub = box.connectGeometry();
  // Three points must have become two, and the reads below rely on both being there. The stub
  // starts 6 past the right edge of the box and ends 3000 past it, far outside the 400 wide area,
  // so no line end is seen.
  ASSERT_EQ(stub.pointCount(), 2);
  EXPECT_EQ(stub.pointX(0), box.x() + box.width() + 6);
  EXPECT_EQ(stub.pointX(1), box.x() + box.width() + 3000);
  EXPECT_EQ(stub.pointY(0), box.y() + box.height() / 2);
}

TEST_F(EditBoxDialogTest, CaptionSampleGrowsItsPointerUpwards) {
  std::vector<uint8_t> c(kCaptionFixedSize, 0);
  const char* text = "Note";
  // Five bytes are the four letters and the terminating zero.
  c.insert(c.end(), text, text + 5);
  CaptionRecord caption(c.data());
  caption.recordLength() = static_cast<int16_t>(c.size());
  caption.pointerSide() = 3;
  caption.pointerWidth() = 1;
  caption.textStyle().firstPointSize() = 10;
  caption.textStyle().otherPointSize() = 10;
  PlaceChartSample(c.data(), false, 0, 0, 300, 200);
  // Index 0 is the horizontal and index 1 the vertical coordinate. y grows downwards, so a pointer
  // starting at y = 90 has its tip at 65, with x unchanged.
  EXPECT_EQ(caption.pointerTip(0), caption.pointerStart(0));
  EXPECT_EQ(caption.pointerTip(1), caption.pointerStart(1) - 25);
  EXPECT_NEAR(caption.y() + caption.height() / 2, 100, 1);
}

TEST_F(EditBoxDialogTest, SamplesPaintTheirValues) {
  // Gives the palette colour as an opaque QRgb, the form in which QImage::pixel returns it, so the
  // two compare directly.
  auto rgbOf = [](int code) {
    Rgb c = PaletteRgb(code);
    return QColor(c.r, c.g, c.b).rgb();
  };
  ValueSample fill(
      QString::fromUtf8("\xC2\xB0"
                        "F"));
  fill.resize(40, 20);
  // Two values in turn show that setValue changes what is painted and not just the first picture.
  for (int code : {80, 11}) {
    fill.setValue(code);
    EXPECT_EQ(fill.grab().toImage().pixel(20, 13), rgbOf(code)) << code;
  }

  // A hairline outer frame without corners: the sides stop short of the
  // corners, and a missing inner line draws nothing.
  uint8_t frame[24] = {};
  // The 24 bytes hold two frame lines of 12 bytes each, the outer one first. Width 0 is still
  // drawn as a hairline, while -1 means no line.
  FrameLineRef outside(frame), inside(frame + 12);
  outside.width() = 0;
  outside.color() = 117;
  inside.width() = -1;
  FrameSample page;
  // The pixel positions below hold for this size: x = 60 and y = 80 are the middles of the sides,
  // and the outer line runs 5 pixels in from the edge.
  page.resize(120, 160);
  page.setFrame(frame);
  QImage img = page.grab().toImage();
  EXPECT_EQ(img.pixel(5, 80), rgbOf(117));
  EXPECT_EQ(img.pixel(60, 5), rgbOf(117));
  EXPECT_EQ(img.pixel(5, 8), rgbOf(102));    // corner left open
  EXPECT_EQ(img.pixel(16, 80), rgbOf(102));  // no inner line
  EXPECT_EQ(img.pixel(0, 80), rgbOf(117));   // the page's edge
}
