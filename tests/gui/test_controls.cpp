/*
 * Exercises the kit's controls on their own, from parsing their template texts and creating them
 * by class name to mouse and key handling. Controls get synthetic Qt events, and the tests look at
 * their command signals, their state or the pixels they draw. An application object must exist
 * before the first widget or pixmap is made. Registered pictures, the mouse button source and the
 * double-click interval are shared by the whole process, so a test that changes one puts it back
 * at its end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <cstdlib>

#include "controls/kit_controls.h"
#include "controls/kit_factory.h"
#include "controls/number_field.h"
#include "foundation/messages.h"
#include "gui/gui_app.h"
#include "support/test_ports.h"

using namespace q;

namespace {

QApplication& App() { return test::GuiApp(); }

// The option marks take more than one byte in UTF-8, so the text has to be decoded before it can
// be split at a single character.
QString Deg(const char* text) { return QString::fromUtf8(text); }

// Synthetic presses leave the platform's button state alone; the kit reads
// this one instead while a test holds it.
struct HeldMouse {
  Qt::MouseButtons buttons = Qt::NoButton;
  HeldMouse() {
    // The lambda reads the field at each call, so a test presses or releases simply by assigning
    // to buttons. It captures this object, which is why the destructor has to remove it.
    SetKitMouseButtonsSource([this] { return buttons; });
  }
  ~HeldMouse() { SetKitMouseButtonsSource(nullptr); }
};

TEST(KitControls, TemplateTextsGiveTheOptions) {
  App();
  TemplateText t = SplitTemplate(Deg("Delete Box...°1201"));
  EXPECT_EQ(t.text, "Delete Box...");
  EXPECT_EQ(t.number(), 1201);
  // Some controls mark their options with 0xAF instead.
  EXPECT_EQ(SplitTemplate(Deg("Size¯BL12P3Z")).options, "BL12P3Z");
  // L and P take the digits after them as their value, 12 and 3 here. B, Z and X are plain
  // switches, and X sets noPrefix.
  LabelOptions o = ParseLabelOptions("BL12P3ZX");
  EXPECT_TRUE(o.bold && o.z && o.noPrefix);
  EXPECT_EQ(o.l, 12);
  EXPECT_EQ(o.p, 3);
  KitLabel label(Deg("Font:°BR"));
  EXPECT_EQ(label.text(), "Font:");
  EXPECT_TRUE(label.options().bold && label.options().right);
  // The mask drops the vertical flags, leaving only the horizontal alignment to compare.
  EXPECT_EQ(LabelAlignment(label.options()) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// The Edit Box buttons carry pictures of their own, not the sign of a
// button that opens a choice.
TEST(KitControls, ButtonPicturesOfTheirOwn) {
  test::GuiApp();
  // A number with no picture of its own gives the fallback that the three buttons must differ
  // from.
  const QImage fallback = KitPicture(9999).toImage();
  std::vector<QImage> seen;
  for (int n : {1201, 1202, 1203}) {
    const QImage picture = KitPicture(n).toImage();
    EXPECT_EQ(picture.size(), fallback.size()) << n;  // three states side by side
    EXPECT_NE(picture, fallback) << n;
    // Each picture is compared with those before it, which covers every pair among the three.
    for (const QImage& other : seen) EXPECT_NE(picture, other) << n;
    seen.push_back(picture);
    // Saves the pictures for viewing only if the variable is set; the checks do not depend on it.
    if (const char* dir = std::getenv("QUORREL_GRAB_DIR"))
      picture.save(QStringLiteral("%1/picture%2.png").arg(QString::fromLocal8Bit(dir)).arg(n));
  }
}

TEST(KitControls, DialogsMakeEveryKindFromItsTemplateText) {
  App();
  QWidget dialog;
  struct Case {
    const char* className;
    const char* text;
    // Whether controls of this class send a command, which ConnectKitCommand must answer with true
    // or false.
    bool reports;
  };
  const Case cases[] = {
      {"FTEXT_STATIC", "Box°BF", false},
      {"FTEXT_EDIT", "°SF50L2000", true},
      {"NEWSTATIC", "Font:°BR", false},
      {"BITMAPBTN", "°1400", true},
      {"RWBUTT", "Delete Box...°1201", true},
      {"POPUPCTRL", "8", true},
      {"REUTAB", "", true},
      {"CUSDRAW", "°15", false},
      {"NUMCONTROL", "", true},
  };
  for (const Case& c : cases) {
    std::optional<KitKind> kind = KitKindOfClass(c.className);
    ASSERT_TRUE(kind) << c.className;
    // The parent owns the new control, so every one made here is freed together with the dialog.
    QWidget* w = CreateKitControl(*kind, Deg(c.text), &dialog);
    ASSERT_NE(w, nullptr) << c.className;
    EXPECT_EQ(w->parentWidget(), &dialog);
    EXPECT_EQ(ConnectKitCommand(w, [](int) {}), c.reports) << c.className;
  }
  // An unknown class name gives an empty optional, not some default kind.
  EXPECT_FALSE(KitKindOfClass("OV_CTL"));
  auto* deco =
      qobject_cast<Decoration*>(CreateKitControl(KitKind::Decoration, Deg("°29"), &dialog));
  ASSERT_NE(deco, nullptr);
  EXPECT_EQ(deco->decorationStyle(), 29);
  auto* field = CreateKitControl(KitKind::PopupField, "8", &dialog);
  int notified = -1;
  ConnectKitCommand(field, [&](int n) { notified = n; });
  QTest::mousePress(field, Qt::LeftButton);
  // The press alone notifies, with 0, before the button is released.
  EXPECT_EQ(notified, 0);
  QTest::mouseRelease(field, Qt::LeftButton);
}

TEST(KitControls, BitmapButtonShowsOneThirdAndReportsWhileHeld) {
  App();
  // The strip holds three states side by side, so a width of 63 makes a button 21 wide.
  QPixmap strip(63, 20);
  strip.fill(Qt::red);
  RegisterKitPicture(7001, strip);
  BitmapButton button(Deg("°7001"));
  EXPECT_EQ(button.size(), QSize(21, 20));
  bool downWhenReported = false;
  int reports = 0;
  QObject::connect(&button, &BitmapButton::command, [&](int) {
    // The state is read inside the handler, since only there does it show that the button was
    // still down at the moment of the report.
    downWhenReported = button.isDown();
    ++reports;
  });
  QTest::mousePress(&button, Qt::LeftButton);
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(downWhenReported);  // the picker would open under the held mouse
  QTest::mouseRelease(&button, Qt::LeftButton);
  EXPECT_EQ(reports, 1);

  // In Push mode the report moves from the press to the release.
  BitmapButton push(Deg("°7001"), nullptr, PressMode::Push);
  QSignalSpy pushed(&push, &BitmapButton::command);
  QTest::mousePress(&push, Qt::LeftButton);
  EXPECT_EQ(pushed.count(), 0);
  QTest::mouseRelease(&push, Qt::LeftButton);
  EXPECT_EQ(pushed.count(), 1);
  // Empties the shared registry so that picture 7001 does not reach later tests.
  ClearKitPictures();
}

TEST(KitControls, PopupFieldFollowsItsTextAndReportsPresses) {
  App();
  PopupField field(Deg("8°B"));
  // Starts from the width that suits "8", so any growth must come from setText.
  field.resize(field.sizeHint());
  int narrow = field.width();
  field.setText("Other (13)...");
  EXPECT_GT(field.width(), narrow);
  EXPECT_EQ(field.text(), "Other (13)...");
  QSignalSpy spy(&field, &PopupField::command);
  QTest::mousePress(&field, Qt::LeftButton);
  EXPECT_EQ(spy.count(), 1);
  QTest::mouseRelease(&field, Qt::LeftButton);
}

TEST(KitControls, TabStripPlacesTabsAndReportsANewChoice) {
  App();
  TabStrip strip;
  strip.resize(200, 24);
  // The first part gives the left start, tab width and gap; each later part begins with the tab's
  // id and ends with its label. The first tab covers 4 up to 64, and the second starts at 64 + 8 =
  // 72 and ends at 132.
  ASSERT_TRUE(strip.setUp("4,60,8|2,0,1st Line|1,0,Other", 1));
  EXPECT_EQ(strip.tabCount(), 2);
  EXPECT_EQ(strip.tabRect(0).left(), 4);
  // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1.
  EXPECT_EQ(strip.tabRect(0).right() + 1, 64);
  EXPECT_EQ(strip.tabRect(1).left(), 72);
  EXPECT_EQ(strip.tabRect(1).right() + 1, 132);
  EXPECT_EQ(GetTabId(&strip), 1);
  EXPECT_EQ(strip.currentIndex(), 1);

  QSignalSpy spy(&strip, &TabStrip::command);
  QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.tabRect(1).center());  // already chosen
  QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.tabRect(0).center());
  // The wait only accepts a signal sent after it begins, so the report has to come from the event
  // loop and not from within the click. The click on the chosen tab must add none, which leaves a
  // count of 1.
  ASSERT_TRUE(spy.wait(1000));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
  // The id comes from the setup text, not from the position: the tab at index 0 has id 2.
  EXPECT_EQ(GetTabId(&strip), 2);

  // From the string table, and with fewer tabs shown.
  ASSERT_TRUE(SetUpTabs(&strip, 3, 2));
  EXPECT_EQ(strip.tabCount(), 3);
  EXPECT_EQ(strip.tab(2).label, "Parent");
  SetTabCount(&strip, 2);
  EXPECT_EQ(strip.tabCount(), 2);
  EXPECT_EQ(GetTabId(&strip), 1);  // the chosen tab went with it: the last one left
  // The first part lacks its third number, the gap, so the setup is refused.
  EXPECT_FALSE(strip.setUp("4,60|1,0,A", 1));
}

TEST(KitControls, DecorationDrawsTheEdgesItsStyleNames) {
  App();
  // Draws the style at 40 by 30 and compares one pixel near the middle of each side with the
  // centre pixel. Columns 38 and 28 lie one pixel in from the right and bottom ends.
  auto edges = [](int style) {
    Decoration d(style);
    d.resize(40, 30);
    QImage img = d.grab().toImage();
    QRgb bg = img.pixel(20, 15);
    // left, top, right, bottom
    return std::array<bool, 4>{img.pixel(0, 15) != bg, img.pixel(20, 0) != bg,
                               img.pixel(38, 15) != bg, img.pixel(20, 28) != bg};
  };
  EXPECT_EQ(edges(15), (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(edges(257), (std::array<bool, 4>{true, false, false, false}));
  EXPECT_EQ(edges(258), (std::array<bool, 4>{false, true, false, false}));
  EXPECT_EQ(edges(29), (std::array<bool, 4>{true, false, true, true}));
  Decoration d(15);
  EXPECT_FALSE(d.isEnabled());
}

TEST(NumberField, RangeKeysAndCheck) {
  App();
  test::ScopedUi ui;
  NumberField field;
  field.resize(60, kNumberFieldHeight);
  field.setRange(6, 72);
  // setValue limits the number to the range at once, while text put straight into the line stays
  // as typed until checkValue.
  field.setValue(100);
  EXPECT_EQ(field.line()->text(), "72");
  EXPECT_EQ(field.value(), 72);
  QTest::keyClick(field.line(), Qt::Key_A);
  EXPECT_EQ(field.line()->text(), "72");
  // The refused letter gives one beep, which ScopedUi records.
  EXPECT_EQ(ui.ui.beeps.size(), 1u);

  struct Case {
    int key;
    long expected;
  };
  field.setValue(20);
  // Each case starts from the result of the one before. Arrow keys step by 1 and page keys by 10:
  // 20, 21, 31, 30, 20. Home and End jump to 6 and 72, and the last Page Up stays at the maximum.
  for (Case c : {Case{Qt::Key_Up, 21}, Case{Qt::Key_PageUp, 31}, Case{Qt::Key_Down, 30},
                 Case{Qt::Key_PageDown, 20}, Case{Qt::Key_Home, 6}, Case{Qt::Key_End, 72},
                 Case{Qt::Key_PageUp, 72}}) {
    QTest::keyClick(field.line(), static_cast<Qt::Key>(c.key));
    EXPECT_EQ(field.value(), c.expected) << c.key;
  }

  // A typed number outside the range: told, or repaired.
  field.line()->setText("100");
  // With false the check reports the error and leaves 100 in place; with true it moves the value
  // to the nearer limit, so 100 becomes 72 and 3 becomes 6.
  EXPECT_FALSE(field.checkValue(false));
  ASSERT_EQ(ui.ui.messages.size(), 1u);
  EXPECT_EQ(ui.ui.messages[0].text, "Number entered must be between 6 and 72");
  EXPECT_EQ(field.value(), 100);
  EXPECT_TRUE(field.checkValue(true));
  EXPECT_EQ(field.value(), 72);
  field.line()->setText("3");
  EXPECT_TRUE(field.checkValue(true));
  EXPECT_EQ(field.value(), 6);
}

TEST(NumberField, ArrowsStepAndRepeatWhileHeldUpToTheLimit) {
  App();
  HeldMouse mouse;
  // Kept short so that the waits of 150 ms below span several such intervals. The -1 at the end
  // returns to the platform's own setting.
  QGuiApplication::styleHints()->setMouseDoubleClickInterval(30);
  NumberField field;
  field.resize(60, kNumberFieldHeight);
  field.setRange(6, 72);
  QSignalSpy spy(&field, &NumberField::command);
  const QPoint up = field.upArrowRect().center();
  const QPoint down = field.downArrowRect().center();

  // At the maximum the up arrow does nothing.
  field.setValue(72);
  // The held state is set before the press and cleared before the release, because the synthetic
  // events do not change what the field reads.
  mouse.buttons = Qt::LeftButton;
  QTest::mousePress(&field, Qt::LeftButton, {}, up);
  QTest::qWait(150);
  mouse.buttons = Qt::NoButton;
  QTest::mouseRelease(&field, Qt::LeftButton, {}, up);
  EXPECT_EQ(field.value(), 72);
  EXPECT_EQ(spy.count(), 0);

  // One below it: one step at once, then it stops.
  field.setValue(71);
  mouse.buttons = Qt::LeftButton;
  QTest::mousePress(&field, Qt::LeftButton, {}, up);
  EXPECT_EQ(field.value(), 72);
  QTest::qWait(150);
  mouse.buttons = Qt::NoButton;
  QTest::mouseRelease(&field, Qt::LeftButton, {}, up);
  EXPECT_EQ(field.value(), 72);
  // The button stayed down at the limit, yet only the one real step from 71 to 72 was reported.
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), kNumberStepUp);

  // Held on the down arrow it repeats until released.
  spy.clear();
  field.setValue(60);
  mouse.buttons = Qt::LeftButton;
  QTest::mousePress(&field, Qt::LeftButton, {}, down);
  EXPECT_EQ(field.value(), 59);
  // How many repeats happen depends on timing, so this waits for at least four steps instead of an
  // exact number.
  QTRY_VERIFY_WITH_TIMEOUT(field.value() <= 56, 5000);
  mouse.buttons = Qt::NoButton;
  QTest::mouseRelease(&field, Qt::LeftButton, {}, down);
  long released = field.value();
  QTest::qWait(150);
  EXPECT_EQ(field.value(), released);
  // Every step sends one command, the immediate first one included: stopping at 55 would need 5.
  EXPECT_EQ(spy.count(), 60 - released);
  for (const auto& args : spy) EXPECT_EQ(args.at(0).toInt(), kNumberStepDown);
  QGuiApplication::styleHints()->setMouseDoubleClickInterval(-1);
}

}  // namespace
