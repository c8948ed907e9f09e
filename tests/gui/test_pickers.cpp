#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "controls/kit_controls.h"
#include "controls/pickers.h"
#include "gui/gui_app.h"
#include "render/palette.h"
#include "support/test_ports.h"

using namespace q;

namespace {

QApplication& App() { return test::GuiApp(); }

// A dialog with one pop-up field, and the mouse held down on it until the
// picker has waited for the release.
class PickerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    dialog.resize(300, 200);
    field = new PopupField(QStringLiteral("8"), &dialog);
    field->setGeometry(20, 20, 80, 20);
    target = field;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    SetKitMouseButtonsSource([this] { return buttons; });
  }
  void TearDown() override { SetKitMouseButtonsSource(nullptr); }

  // Holds the mouse on the target, then releases it and runs `act` on the
  // popup once it shows.
  void Hold(std::function<void(QWidget&)> act) {
    QCursor::setPos(target->mapToGlobal(target->rect().center()));
    buttons = Qt::LeftButton;
    QTimer::singleShot(20, [this] { buttons = Qt::NoButton; });
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
      QWidget* popup = QApplication::activePopupWidget();
      if (!popup || !popup->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      act(*popup);
    });
    timer->start();
    pending = timer;
  }
  // Nothing must show: the timer is dropped.
  void NoPopupExpected() {
    delete pending;
    pending = nullptr;
  }

  // The application must exist before the dialog is made, in any order the
  // tests run.
  struct AppFirst {
    AppFirst() { App(); }
  } appFirst;
  QWidget dialog;
  PopupField* field = nullptr;
  QWidget* target = nullptr;
  Qt::MouseButtons buttons = Qt::NoButton;
  QTimer* pending = nullptr;
};

void ClickItem(QWidget& popup, int item) {
  auto& list = dynamic_cast<PopupListWindow&>(popup);
  QTest::mouseClick(&popup, Qt::LeftButton, {}, list.itemRect(item).center());
}

TEST(PopupItems, ListsFromMenusAndMarks) {
  App();
  PopupItemList list = LoadPopupItems(159);
  ASSERT_EQ(list.count(), 5);
  EXPECT_TRUE(list.isSeparator(2));
  EXPECT_FALSE(list.isEnabled(2));
  EXPECT_EQ(list.text(3), "Hair Line");
  EXPECT_FALSE(list.hasMarks());
  list.mark(4, true);
  EXPECT_TRUE(list.hasMarks());
  EXPECT_EQ(list.markedItem(), 4);
  PopupItemList shapes = LoadPopupItems(143);
  EXPECT_TRUE(shapes.hasPictures());
  EXPECT_EQ(shapes.text(1), "90 Degree");
  EXPECT_EQ(shapes.item(1).picture, 1900);
  EXPECT_EQ(LoadPopupItems(9999).count(), 0);

  struct Case {
    int size;
    int marked;
    const char* last;
  };
  for (Case c : {Case{11, 4, "Other..."}, Case{13, 10, "Other (13)..."}, Case{500, 2, "Other..."},
                 Case{36, 9, "Other..."}}) {
    PopupItemList sizes = PointSizeList(c.size);
    EXPECT_EQ(sizes.markedItem(), c.marked) << c.size;
    EXPECT_EQ(sizes.text(sizes.count()), c.last) << c.size;
  }
}

TEST(PopupItems, PlacingKeepsTheListOnTheScreen) {
  const QRect area(0, 0, 800, 600);
  EXPECT_EQ(PlacePopup({100, 100}, {50, 80}, area), QRect(100, 100, 50, 80));
  // Near the right edge: moved left by its width.
  EXPECT_EQ(PlacePopup({780, 100}, {50, 80}, area), QRect(730, 100, 50, 80));
  // Near the bottom right: moved up as well.
  EXPECT_EQ(PlacePopup({780, 560}, {50, 80}, area), QRect(730, 480, 50, 80));
  // Taller than the screen: shortened, and the list scrolls.
  QRect tall = PlacePopup({100, 50}, {50, 2000}, area);
  EXPECT_TRUE(area.contains(tall));
  EXPECT_EQ(tall.top(), 50);
  // Wider than the screen: the screen's width less 5 on each side.
  EXPECT_EQ(PlacePopup({100, 50}, {900, 40}, area).left(), 5);
  EXPECT_EQ(PlacePopup({100, 50}, {900, 40}, area).width(), 790);
}

TEST_F(PickerFixture, ListReturnsTheClickedItemAndNothingOnEscape) {
  PopupItemList list = LoadPopupItems(155);
  Hold([](QWidget& popup) { ClickItem(popup, 3); });
  EXPECT_EQ(ShowPopupList(list, std::nullopt, 1), 3);
  Hold([](QWidget& popup) { QTest::keyClick(&popup, Qt::Key_Escape); });
  EXPECT_EQ(ShowPopupList(list, std::nullopt, 1), 0);
  // Up and Down skip the separator; Return takes the highlighted item.
  PopupItemList widths = LoadPopupItems(159);
  Hold([](QWidget& popup) {
    QTest::keyClick(&popup, Qt::Key_Down);
    QTest::keyClick(&popup, Qt::Key_Return);
  });
  EXPECT_EQ(ShowPopupList(widths, std::nullopt, 1), 3);
}

TEST_F(PickerFixture, LongListsScroll) {
  PopupItemList list;
  for (int i = 1; i <= 400; ++i) list.add(QString::number(i));
  int firstShown = 0, rows = 0;
  Hold([&](QWidget& popup) {
    auto& window = dynamic_cast<PopupListWindow&>(popup);
    rows = window.rowsShown();
    for (int i = 0; i < 399; ++i) QTest::keyClick(&popup, Qt::Key_Down);
    firstShown = window.firstShown();
    QTest::keyClick(&popup, Qt::Key_Return);
  });
  EXPECT_EQ(ShowPopupList(list, std::nullopt, 1), 400);
  EXPECT_LT(rows, 400);
  EXPECT_EQ(firstShown, 400 - rows + 1);
}

TEST_F(PickerFixture, PickersReturnTheClickedValueOrTheirCancelValue) {
  // "None", separator, "Hair Line" 0, "1 point" 1, "2 points" 2.
  Hold([](QWidget& popup) {
    auto& window = dynamic_cast<PopupListWindow&>(popup);
    EXPECT_EQ(window.highlighted(), 4);  // the current value's item
    EXPECT_TRUE(window.list().item(4).marked);
    ClickItem(popup, 5);
  });
  EXPECT_EQ(PickBorderWidth(field, 1), 2);
  Hold([](QWidget& popup) { ClickItem(popup, 1); });
  EXPECT_EQ(PickBorderWidth(field, 1), -1);
  Hold([](QWidget& popup) { QTest::keyClick(&popup, Qt::Key_Escape); });
  EXPECT_EQ(PickBorderWidth(field, 1), 1);  // cancel keeps the width

  Hold([](QWidget& popup) { ClickItem(popup, 4); });
  EXPECT_EQ(PickLineWidth(field, 0), 3);
  Hold([](QWidget& popup) { QTest::keyClick(&popup, Qt::Key_Escape); });
  EXPECT_EQ(PickLineWidth(field, 0), -1);
  Hold([](QWidget& popup) { QTest::keyClick(&popup, Qt::Key_Escape); });
  EXPECT_EQ(PickShadowDepth(field, 3), -2);

  // Frame widths show the chosen text in the field.
  Hold([](QWidget& popup) { ClickItem(popup, 4); });
  EXPECT_EQ(PickFrameLineWidth(field, 0), 1);
  EXPECT_EQ(field->text(), "1 Wide");

  // A wide line offers only the solid type.
  int offered = 0;
  Hold([&](QWidget& popup) {
    offered = dynamic_cast<PopupListWindow&>(popup).list().count();
    ClickItem(popup, 1);
  });
  EXPECT_EQ(PickLineType(field, 0, 2), 0);
  EXPECT_EQ(offered, 1);

  // Point sizes: "Other..." asks for one.
  Hold([](QWidget& popup) { ClickItem(popup, 10); });
  EXPECT_EQ(PickPointSize(
                field, 13, [](int size) { return size + 100; }, true),
            113);
  EXPECT_EQ(field->text(), "113");
  Hold([](QWidget& popup) { ClickItem(popup, 6); });
  EXPECT_EQ(PickPointSize(field, 9, nullptr), 14);

  // Presets by position from 0.
  Hold([](QWidget& popup) { ClickItem(popup, 2); });
  EXPECT_EQ(PickPreset(field, 1501, 0), 1);
}

TEST_F(PickerFixture, KeyboardCommandsShowNothing) {
  buttons = Qt::NoButton;
  EXPECT_EQ(PickBorderWidth(field, 1), 1);
  EXPECT_EQ(PickLineWidth(field, 4), 4);
  EXPECT_EQ(PickPointSize(field, 12, nullptr), 12);
  EXPECT_EQ(PickColor(field, 40), -1);
  EXPECT_EQ(PopupAtCursor(155, 3), 3);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // The mouse held elsewhere does not count either.
  QCursor::setPos(dialog.mapToGlobal(QPoint(250, 150)));
  buttons = Qt::LeftButton;
  EXPECT_EQ(PickLineWidth(field, 4), 4);
  buttons = Qt::NoButton;
}

TEST_F(PickerFixture, PopupAtCursorMarksTheCurrentItem) {
  Hold([](QWidget& popup) {
    EXPECT_EQ(dynamic_cast<PopupListWindow&>(popup).list().markedItem(), 2);
    ClickItem(popup, 4);
  });
  EXPECT_EQ(PopupAtCursor(155, 2), 4);
}

TEST(ColorGrid, CellsCarryTheirCodes) {
  EXPECT_EQ(ColorCodeAt(0, 0), 11);
  EXPECT_EQ(ColorCodeAt(6, 3), 80);
  EXPECT_EQ(ColorCodeAt(7, 10), 98);
  EXPECT_EQ(ColorCodeAt(8, 0), -1);
  int row = -1, column = -1;
  EXPECT_TRUE(ColorCell(98, &row, &column));
  EXPECT_EQ(row, 7);
  EXPECT_EQ(column, 10);
  EXPECT_FALSE(ColorCell(117, &row, &column));

  const QRect area(0, 0, 800, 600);
  EXPECT_EQ(ColorPickerPlace(QRect(100, 100, 20, 20), area), QPoint(120, 100));
  // Near the right edge it opens to the left of the button.
  EXPECT_EQ(ColorPickerPlace(QRect(700, 100, 20, 20), area), QPoint(700 - 157, 100));
  // Near the bottom it moves up by its own height.
  EXPECT_EQ(ColorPickerPlace(QRect(100, 550, 20, 20), area), QPoint(120, 550 - 116));
}

TEST_F(PickerFixture, ColorPickerReturnsTheClickedSwatchOrMinusOne) {
  auto* button = new BitmapButton(QString::fromUtf8("°1400"), &dialog);
  button->move(150, 20);
  button->show();
  target = button;
  QRgb swatch = 0;
  Hold([&](QWidget& popup) {
    auto& picker = dynamic_cast<ColorPicker&>(popup);
    EXPECT_EQ(picker.size(), QSize(157, 116));
    QRect cell = picker.cellRect(6, 3);
    swatch = picker.grab().toImage().pixel(cell.center() + QPoint(3, 3));
    QTest::mouseClick(&popup, Qt::LeftButton, {}, cell.center());
  });
  EXPECT_EQ(PickColor(button, 11), 80);
  Rgb expected = PaletteRgb(80);
  EXPECT_EQ(swatch, qRgb(expected.r, expected.g, expected.b));
  Hold([](QWidget& popup) { QTest::keyClick(&popup, Qt::Key_Escape); });
  EXPECT_EQ(PickColor(button, 80), -1);
  // Return takes the highlighted cell, which starts at the current colour.
  Hold([](QWidget& popup) {
    QTest::keyClick(&popup, Qt::Key_Right);
    QTest::keyClick(&popup, Qt::Key_Return);
  });
  EXPECT_EQ(PickColor(button, 97), 98);
}

}  // namespace
