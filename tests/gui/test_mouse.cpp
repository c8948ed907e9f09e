/*
 * Plays mouse input into a real chart view and checks what it does to the stored boxes and
 * pictures, to undo and to the zoom; it also runs the picture dialog and tests the position text.
 * Presses and dialogs block in loops of their own, so the moves, clicks or commands that finish
 * them are queued on timers beforehand. Positions are computed in chart units and turned into
 * pixels by the view. Successive presses at nearby places need a Pause between them, or they count
 * as a double click.
 */
#include <QMdiArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include "controls/kit.h"
#include "controls/pickers.h"
#include "controls/sample_controls.h"
#include "dialogs/dialog_host.h"
#include "dialogs/picture_dialog.h"
#include "document/records.h"
#include "gui/test_frame_support.h"
#include "pictures/dib.h"
#include "pictures/picture.h"
#include "tree/box_edit.h"
#include "tree/undo.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/mouse.h"
#include "view/status_strip.h"

using namespace q;
using namespace q::test;

namespace {

// A copy of a box's place, which stays unchanged while the record itself is moved and so can serve
// as the "before" value.
struct Placed {
  int32_t x, y, w, h;
};
Placed RecordRect(ListHandle list, int32_t i) {
  // The binding gives access to the list's items while it is in scope; the values are copied out
  // before it ends.
  ListBinding bound(list);
  BoxRecord b(bound[i]);
  return {b.x(), b.y(), b.width(), b.height()};
}

// A press at `from`, moves along `path`, and the release at its last point
// (with `releaseModifiers`); the moves run inside the tracker's own loop.
void Drag(QWidget* vp, QPoint from, std::vector<QPoint> path,
          Qt::KeyboardModifiers releaseModifiers = {}, Qt::KeyboardModifiers pressModifiers = {}) {
  // Queued before the press, because mousePress does not return until the tracker has seen the
  // release. The path must hold at least one point, as its last one is where the button is let go.
  QTimer::singleShot(0, vp, [vp, path, releaseModifiers] {
    for (QPoint p : path) QTest::mouseMove(vp, p);
    QTest::mouseRelease(vp, Qt::LeftButton, releaseModifiers, path.back());
  });
  QTest::mousePress(vp, Qt::LeftButton, pressModifiers, from);
}

// Two clicks at one place in quick succession.
void DoubleClick(QWidget* vp, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
  // Each click is a complete Drag that goes nowhere, so the press's loop ends properly both times.
  for (int k = 0; k < 2; ++k) Drag(vp, at, {at}, modifiers, modifiers);
}

// Lets the double-click time pass, so that the next press is a single one.
void Pause() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20); }

MemHandle SmallDib(int w, int h) {
  // The cast comes before the multiplication, so the pixel count is computed in size_t. Each pixel
  // takes 4 bytes, which makes a row of 40 pixels 160 bytes long.
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0x336699);
  return BitmapToDib({w, h, reinterpret_cast<const uint8_t*>(px.data()), w * 4});
}

class MouseTest : public FrameTest {
 protected:
  // Returns null after a recorded failure, since ASSERT can't be used in a function that returns a
  // value; callers assert on the result.
  ChartChildWindow* open() {
    ChartChildWindow* child = build(Sample("descendant.txt"));
    EXPECT_NE(child, nullptr);
    // A fixed viewport size makes pixel positions repeatable, whatever size the window was given.
    if (child) child->view()->viewport()->resize(600, 400);
    return child;
  }
  // Pixel centre of box i at the view's present zoom and origin.
  QPoint centreOf(ChartChildWindow* child, int32_t i) {
    ChartDocRef d = docOf(child);
    Placed r = RecordRect(d.boxes(), i);
    return child->view()->pixelOf(QPoint(r.x + r.w / 2, r.y + r.h / 2));
  }
  void addPicture(ChartChildWindow* child, int32_t x, int32_t y, int w, int h, bool onTop) {
    ChartDocRef d = docOf(child);
    // A chart may have no picture list yet, so it is made on first use.
    if (!d.pictures()) d.pictures() = ListCreate(2, 0, "PICT");
    uint8_t buf[kPictureFixedSize];
    // The record is a view onto buf, so the assignments below fill the bytes that ListPut then
    // stores.
    PictureRecord p(buf);
    NewPictureRecord(p, 0, 0);
    p.x() = x;
    p.y() = y;
    p.width() = w;
    p.height() = h;
    p.onTop() = onTop;
    p.pictureData() = SmallDib(40, 20);
    // Putting at the index equal to the count appends the picture.
    ASSERT_TRUE(ListPut(d.pictures(), ListCount(d.pictures()), buf, kPictureFixedSize, nullptr));
  }
};

}  // namespace

TEST_F(MouseTest, DraggingABoxMovesItAndUndoPutsItBack) {
  ChartChildWindow* child = open();
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  d.dragMode() = kDragSingle;
  ASSERT_GT(ListCount(d.boxes()), 1);
  int32_t i = ListCount(d.boxes()) - 1;
  Placed before = RecordRect(d.boxes(), i);
  QWidget* vp = child->view()->viewport();
  QPoint c = centreOf(child, i);

  // Ctrl at the drop accepts the place even where boxes would overlap.
  Drag(vp, c, {c + QPoint(2, 1), c + QPoint(20, 30), c + QPoint(30, 40)}, Qt::ControlModifier);
  Placed after = RecordRect(d.boxes(), i);
  // A mouse move is in pixels and the record in chart units, so the distance is multiplied by the
  // zoom: 30 pixels are 30 units at zoom 1 and 150 at zoom 5.
  EXPECT_EQ(after.x, before.x + 30 * d.zoom());
  EXPECT_EQ(after.y, before.y + 40 * d.zoom());
  EXPECT_EQ(d.modified(), 1);
  EXPECT_TRUE(child->statusStrip()->text().isEmpty());

  std::string text;
  UndoMenuText(d, text);
  EXPECT_EQ(text, "Undo Move Box");
  // 151 is the Undo command, sent through the frame as a menu choice would be.
  frame->routeCommand(151);
  Placed undone = RecordRect(d.boxes(), i);
  EXPECT_EQ(undone.x, before.x);
  EXPECT_EQ(undone.y, before.y);
}

TEST_F(MouseTest, ShortDragsChangeNothingAndOverlapsAreRefused) {
  ChartChildWindow* child = open();
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  d.dragMode() = kDragSingle;
  // Clears the undo record, so that the 0 expected after the short drag shows that the drag
  // recorded nothing.
  RecordUndo(0, 0);
  int32_t i = ListCount(d.boxes()) - 1;
  Placed before = RecordRect(d.boxes(), i);
  QWidget* vp = child->view()->viewport();
  QPoint c = centreOf(child, i);
  // Three pixels each way is too little to count as a drag, so it must leave both the box and the
  // undo state alone.
  Drag(vp, c, {c + QPoint(3, 3)});
  EXPECT_EQ(RecordRect(d.boxes(), i).x, before.x);
  EXPECT_EQ(d.undo(), 0u);

  // Onto another box: refused with the overlap message, nothing moved.
  int32_t j = i - 1;
  QPoint target = centreOf(child, j);
  size_t shown = messages.ui.messages.size();
  // The next press is at the same place as the last one and would otherwise be taken as the second
  // half of a double click.
  Pause();
  // No Ctrl at the release this time, so the overlap is not accepted.
  Drag(vp, c, {c + QPoint(5, 5), target});
  // Checked with ASSERT because the next line reads the last message, which must exist.
  ASSERT_EQ(messages.ui.messages.size(), shown + 1);
  EXPECT_EQ(messages.ui.messages.back().number, 7);
  EXPECT_EQ(RecordRect(d.boxes(), i).x, before.x);
  EXPECT_EQ(RecordRect(d.boxes(), i).y, before.y);
}

TEST_F(MouseTest, FrontPictureIsOfferedFirstAndResizesInProportion) {
  ChartChildWindow* child = open();
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  int32_t i = ListCount(d.boxes()) - 1;
  Placed box = RecordRect(d.boxes(), i);
  // A 2:1 picture in front, over the box.
  addPicture(child, box.x, box.y, 80, 40, true);
  ChartView* v = child->view();
  QWidget* vp = v->viewport();
  // Two units inside the lower right corner, near enough to take hold of the picture for resizing.
  QPoint corner = v->pixelOf(QPoint(box.x + 80 - 2, box.y + 40 - 2));
  // The pull is uneven on purpose, 60 across and 10 down; keeping the 2:1 shape means width and
  // height can't simply follow the mouse.
  Drag(vp, corner, {corner + QPoint(60, 10)});
  {
    // The block ends the binding before the undo command works on the same list.
    ListBinding bound(d.pictures());
    PictureRecord p(bound[0]);
    EXPECT_EQ(p.width(), 2 * p.height());
    EXPECT_GT(p.width(), 80);
  }
  EXPECT_EQ(RecordRect(d.boxes(), i).x, box.x);  // the box underneath never moved
  frame->routeCommand(151);
  {
    ListBinding bound(d.pictures());
    EXPECT_EQ(PictureRecord(bound[0]).width(), 80);
    EXPECT_EQ(PictureRecord(bound[0]).height(), 40);
  }

  // Ctrl+Shift double click deletes it at once; nothing to undo after it.
  QPoint inside = v->pixelOf(QPoint(box.x + 10, box.y + 10));
  Pause();
  DoubleClick(vp, inside, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ListCount(d.pictures()), 0);
  EXPECT_EQ(d.undo(), 0u);
}

TEST_F(MouseTest, PictureDialogStoresOnOkOnly) {
  ChartChildWindow* child = open();
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  addPicture(child, 10, 10, 80, 40, false);
  // Replaces the pickers with functions that answer at once, so no popup has to be operated:
  // colour buttons get 33 and the corner button gets 5.
  SetPicturePickers({[](int) { return 33; }, [](int) { return 2; }, [](int) { return -1; },
                     [](int) { return 5; }});
  auto drive = [](std::vector<int> commands) {
    // Queued before RunPictureDialog, which blocks; the commands then run inside the dialog's
    // loop. Command 1 is OK and 2 is Cancel.
    QTimer::singleShot(0, [commands] {
      auto* dlg = qobject_cast<DialogHost*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      EXPECT_TRUE(dlg->text(116).startsWith("Image Size: ")) << dlg->text(116).toStdString();
      for (int c : commands) dlg->command(c);
    });
  };
  // RunPictureDialog takes just a picture index and finds the chart through the current document.
  CurrentDocScope scope(child->doc());
  drive({103, 111, 2});
  EXPECT_EQ(RunPictureDialog(0), 2);
  {
    ListBinding bound(d.pictures());
    EXPECT_EQ(PictureRecord(bound[0]).borderColor(), 102);
  }
  drive({103, 107, 111});
  // Fires after the 0 ms timer queued by drive, so the choices are made before the dialog is
  // accepted.
  QTimer::singleShot(10, [] {
    auto* dlg = qobject_cast<DialogHost*>(QApplication::activeModalWidget());
    if (!dlg) return;
    dlg->setChecked(113, true);
    dlg->command(1);
  });
  EXPECT_EQ(RunPictureDialog(0), 1);
  ListBinding bound(d.pictures());
  PictureRecord p(bound[0]);
  EXPECT_EQ(p.borderColor(), 33);
  EXPECT_EQ(p.shadowColor(), 33);
  EXPECT_EQ(p.cornerStyle(), 5);
  EXPECT_EQ(p.onTop(), 1);
  // OK also stores the values as the chart's defaults for pictures: entry 0 is the border colour
  // and entry 4 the corner style.
  EXPECT_EQ(d.pictureDefaults(0), 33);
  EXPECT_EQ(d.pictureDefaults(4), 5);
  // Takes the test pickers out again so that they don't carry over into later tests.
  SetPicturePickers({});
}

// The dialog's buttons open the control kit's pickers and its samples show
// the values as pictures and words.
TEST_F(MouseTest, PictureDialogHasTheKitPickersAndSamples) {
  ChartChildWindow* child = open();
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  addPicture(child, 10, 10, 80, 40, false);
  Qt::MouseButtons held = Qt::NoButton;
  // The kit asks this function for the mouse buttons instead of the system. It refers to a local
  // variable, so it has to be removed before the test ends.
  SetKitMouseButtonsSource([&held] { return held; });
  int before = -1, after = -1, cornerAfterCancel = -1;
  SampleKind kinds[5] = {};
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<DialogHost*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    // Each sample is numbered one above its button: button 103 has sample 104, and button 111 has
    // sample 112.
    const int ids[5] = {104, 106, 108, 110, 112};
    for (int i = 0; i < 5; ++i)
      if (auto* s = qobject_cast<ValueSample*>(dlg->control(ids[i]))) kinds[i] = s->kind();
    auto* border = qobject_cast<ValueSample*>(dlg->control(104));
    ASSERT_NE(border, nullptr);
    before = border->value();
    // The colour grid beside the button: a click on a swatch.
    QWidget* button = dlg->control(103);
    // Imitates a click on the button: the cursor rests on it and the left button reads as held for
    // 20 ms.
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    held = Qt::LeftButton;
    QTimer::singleShot(20, [&held] { held = Qt::NoButton; });
    auto* grid = new QTimer;
    // Polls for the popup and is started before command(103), because that call returns only when
    // the picker has closed.
    grid->setInterval(5);
    QObject::connect(grid, &QTimer::timeout, [grid] {
      auto* picker = qobject_cast<ColorPicker*>(QApplication::activePopupWidget());
      if (!picker || !picker->isVisible()) return;
      grid->stop();
      grid->deleteLater();
      // The cell at (6, 3) holds colour 80, the value expected in the sample and, after OK, in the
      // record.
      QTest::mouseClick(picker, Qt::LeftButton, {}, picker->cellRect(6, 3).center());
    });
    grid->start();
    dlg->command(103);
    after = border->value();
    // The corner list, left with Esc: nothing changes.
    auto* list = new QTimer;
    list->setInterval(5);
    QObject::connect(list, &QTimer::timeout, [list] {
      QWidget* popup = QApplication::activePopupWidget();
      if (!popup || !popup->isVisible()) return;
      list->stop();
      list->deleteLater();
      QTest::keyClick(popup, Qt::Key_Escape);
    });
    list->start();
    dlg->command(111);
    // Read after the list was left with Esc, and expected to be the unchanged 0.
    cornerAfterCancel = qobject_cast<ValueSample*>(dlg->control(112))->value();
    dlg->command(1);
  });
  CurrentDocScope scope(child->doc());
  EXPECT_EQ(RunPictureDialog(0), 1);
  SetKitMouseButtonsSource(nullptr);
  EXPECT_EQ(kinds[0], SampleKind::BorderColor);
  EXPECT_EQ(kinds[1], SampleKind::PenWidth);
  EXPECT_EQ(kinds[2], SampleKind::Fill);
  EXPECT_EQ(kinds[3], SampleKind::ShadowDepth);
  EXPECT_EQ(kinds[4], SampleKind::Corner);
  EXPECT_EQ(before, 102);
  EXPECT_EQ(after, 80);
  EXPECT_EQ(cornerAfterCancel, 0);
  ListBinding bound(d.pictures());
  EXPECT_EQ(PictureRecord(bound[0]).borderColor(), 80);
  EXPECT_EQ(PictureRecord(bound[0]).cornerStyle(), 0);
}

TEST_F(MouseTest, EmptySpaceDoubleClickTogglesTheZoom) {
  ChartChildWindow* child = open();
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  ChartView* v = child->view();
  QWidget* vp = v->viewport();
  child->command(278);  // 5:1
  ASSERT_EQ(d.zoom(), 5);
  // Find a pixel on no box.
  QPoint empty(vp->width() - 3, vp->height() - 3);
  Pause();
  DoubleClick(vp, empty);
  EXPECT_EQ(d.zoom(), 1);
  Pause();
  // The second double click brings back zoom 5. It is made near the upper left corner, so the view
  // is expected to end at its left edge, with the scroll bar at 0.
  DoubleClick(vp, QPoint(1, 1));
  EXPECT_EQ(d.zoom(), 5);
  EXPECT_EQ(v->horizontalScrollBar()->value(), 0);
}

TEST(PositionReadout, InchesAndPage) {
  // There are 72 units to the inch at 100 percent: 108 / 72 is 1.50 and 36 / 72 is 0.50.
  EXPECT_EQ(PositionReadout(108, 36, 100, 540, 720, 1), QString("1.50\", 0.50\", page 1"));
  // Pages run down each column first.
  EXPECT_EQ(PositionReadout(600, 800, 100, 540, 720, 3), QString("8.33\", 11.11\", page 5"));
  // The third argument is a percentage that scales the inches: 144 / 72 is 2, and half of it is
  // 1.00.
  EXPECT_EQ(PositionReadout(144, 0, 50, 540, 720, 1), QString("1.00\", 0.00\", page 1"));
}
