#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "controls/kit.h"
#include "controls/pickers.h"
#include "controls/sample_controls.h"
#include "dialogs/caption_dialog.h"
#include "dialogs/dialog_host.h"
#include "dialogs/picture_dialog.h"
#include "document/records.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "gui/dialog_steps.h"
#include "gui/test_frame_support.h"
#include "gui/view_input.h"
#include "pictures/dib.h"
#include "pictures/picture.h"
#include "timeline/perspectives.h"
#include "timeline/timeline_layout.h"
#include "tree/box_edit.h"
#include "tree/undo.h"
#include "view/caption_mouse.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/mouse.h"
#include "view/status_strip.h"

using namespace q;
using namespace q::test;

namespace {

struct Placed {
  int32_t x, y, w, h;
};
Placed RecordRect(ListHandle list, int32_t i) {
  ListBinding bound(list);
  BoxRecord b(bound[i]);
  return {b.x(), b.y(), b.width(), b.height()};
}

MemHandle SmallDib(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0x336699);
  return BitmapToDib({w, h, reinterpret_cast<const uint8_t*>(px.data()), w * 4});
}

class MouseTest : public FrameTest {
 protected:
  ChartChildWindow* open() {
    // The double-click memory outlives a test: an earlier test's last press
    // must not pair with this test's first.
    Pause();
    ChartChildWindow* child = build(Sample("descendant.txt"));
    EXPECT_NE(child, nullptr);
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
    if (!d.pictures()) d.pictures() = ListCreate(2, 0, "PICT");
    uint8_t buf[kPictureFixedSize];
    PictureRecord p(buf);
    NewPictureRecord(p, 0, 0);
    p.x() = x;
    p.y() = y;
    p.width() = w;
    p.height() = h;
    p.onTop() = onTop;
    p.pictureData() = SmallDib(40, 20);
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
  EXPECT_EQ(after.x, before.x + 30 * d.zoom());
  EXPECT_EQ(after.y, before.y + 40 * d.zoom());
  EXPECT_EQ(d.modified(), 1);
  EXPECT_TRUE(child->statusStrip()->text().isEmpty());

  std::string text;
  UndoMenuText(d, text);
  EXPECT_EQ(text, "Undo Move Box");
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
  RecordUndo(0, 0);
  int32_t i = ListCount(d.boxes()) - 1;
  Placed before = RecordRect(d.boxes(), i);
  QWidget* vp = child->view()->viewport();
  QPoint c = centreOf(child, i);
  Drag(vp, c, {c + QPoint(3, 3)});
  EXPECT_EQ(RecordRect(d.boxes(), i).x, before.x);
  EXPECT_EQ(d.undo(), 0u);

  // Onto another box: refused with the overlap message, nothing moved.
  int32_t j = i - 1;
  QPoint target = centreOf(child, j);
  size_t shown = messages.ui.messages.size();
  Pause();
  Drag(vp, c, {c + QPoint(5, 5), target});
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
  QPoint corner = v->pixelOf(QPoint(box.x + 80 - 2, box.y + 40 - 2));
  Drag(vp, corner, {corner + QPoint(60, 10)});
  {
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
  SetPicturePickers({[](int) { return 33; }, [](int) { return 2; }, [](int) { return -1; },
                     [](int) { return 5; }});
  auto drive = [](std::vector<int> commands) {
    QTimer::singleShot(0, [commands] {
      auto* dlg = qobject_cast<DialogHost*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      EXPECT_TRUE(dlg->text(116).startsWith("Image Size: ")) << dlg->text(116).toStdString();
      for (int c : commands) dlg->command(c);
    });
  };
  CurrentDocScope scope(child->doc());
  drive({103, 111, 2});
  EXPECT_EQ(RunPictureDialog(0), 2);
  {
    ListBinding bound(d.pictures());
    EXPECT_EQ(PictureRecord(bound[0]).borderColor(), 102);
  }
  drive({103, 107, 111});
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
  EXPECT_EQ(d.pictureDefaults(0), 33);
  EXPECT_EQ(d.pictureDefaults(4), 5);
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
  SetKitMouseButtonsSource([&held] { return held; });
  int before = -1, after = -1, cornerAfterCancel = -1;
  SampleKind kinds[5] = {};
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<DialogHost*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    const int ids[5] = {104, 106, 108, 110, 112};
    for (int i = 0; i < 5; ++i)
      if (auto* s = qobject_cast<ValueSample*>(dlg->control(ids[i]))) kinds[i] = s->kind();
    auto* border = qobject_cast<ValueSample*>(dlg->control(104));
    ASSERT_NE(border, nullptr);
    before = border->value();
    // The colour grid beside the button: a click on a swatch.
    QWidget* button = dlg->control(103);
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    held = Qt::LeftButton;
    QTimer::singleShot(20, [&held] { held = Qt::NoButton; });
    // Parented to the dialog: a timer whose popup never shows dies with it
    // instead of pressing keys in a later test's popup.
    auto* grid = new QTimer(dlg);
    grid->setInterval(5);
    QObject::connect(grid, &QTimer::timeout, [grid] {
      auto* picker = qobject_cast<ColorPicker*>(QApplication::activePopupWidget());
      if (!picker || !picker->isVisible()) return;
      grid->stop();
      grid->deleteLater();
      QTest::mouseClick(picker, Qt::LeftButton, {}, picker->cellRect(6, 3).center());
    });
    grid->start();
    dlg->command(103);
    after = border->value();
    // The corner list, left with Esc: nothing changes.
    auto* list = new QTimer(dlg);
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
  DoubleClick(vp, QPoint(1, 1));
  EXPECT_EQ(d.zoom(), 5);
  EXPECT_EQ(v->horizontalScrollBar()->value(), 0);
}

// Every double-click action, reached through the events a real server sends.
TEST_F(MouseTest, DoubleClicksReachEveryObject) {
  enum class On { Box, Caption, Picture, Bar, Event, Legend };
  struct Case {
    const char* name;
    On on;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> dialogs;  // the titles of the dialogs that open
    std::vector<int> buttons;          // what they are answered with
    int change;                        // in the count of the object's list
  };
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  const Case cases[] = {
      {"edit box, cancelled", On::Box, {}, {"Edit Box"}, {2}, 0},
      {"edit box, delete box", On::Box, {}, {"Edit Box"}, {101}, -1},
      {"edit box, color groups", On::Box, {}, {"Edit Box", "Color Groups"}, {129, 2}, 0},
      {"shift adds a person", On::Box, Qt::ShiftModifier, {"Edit Box"}, {1}, 1},
      {"ctrl+shift deletes the box", On::Box, ctrlShift, {}, {}, -1},
      {"caption dialog", On::Caption, {}, {"Caption"}, {2}, 0},
      {"ctrl+shift deletes the caption", On::Caption, ctrlShift, {}, {}, -1},
      {"picture dialog", On::Picture, {}, {"Picture"}, {2}, 0},
      {"timeline bar dialog", On::Bar, {}, {"Timeline Bar"}, {2}, 0},
      {"ctrl+shift removes the bar", On::Bar, ctrlShift, {}, {}, -1},
      {"perspective event dialog", On::Event, {}, {"Perspective Event"}, {2}, 0},
      {"ctrl+shift deletes the event", On::Event, ctrlShift, {}, {}, -1},
      {"legend dialog", On::Legend, {}, {"Legend/Grid"}, {2}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const bool timeline = k.on == On::Bar || k.on == On::Event || k.on == On::Legend;
    ChartChildWindow* child = build(Sample(timeline ? "timeline.txt" : "descendant.txt"));
    ASSERT_NE(child, nullptr);
    ChartView* v = child->view();
    v->viewport()->resize(600, 400);
    ChartDocRef d = docOf(child);
    CurrentDocScope scope(child->doc());
    ListHandle list = d.boxes();
    int32_t i = ListCount(d.boxes()) - 1;  // a box without descendants, a bar
    switch (k.on) {
      case On::Caption:
        WhenShown({[](DialogHost& dlg) { dlg.command(1); }});
        ASSERT_EQ(AddCaption(frame), kCaptionOk);
        list = d.captions();
        i = ListCount(list) - 1;
        break;
      case On::Picture:
        addPicture(child, 30, 30, 80, 40, true);
        list = d.pictures();
        i = 0;
        break;
      case On::Event:
        i = AddPerspective(1850, "Gold rush", 60, 20);
        ASSERT_GE(i, 0);
        list = d.events();
        {
          ListBinding bound(list);
          MeasurePerspective(EventRecord(bound[i]));
        }
        break;
      default: break;
    }
    QPoint at;
    if (k.on == On::Legend) {
      TimelineHeaderLock header(d);
      ASSERT_TRUE(header);
      at = v->pixelOf(QPoint(header->x() + header->width() / 2, header->y() + 6));
    } else {
      Placed r = RecordRect(list, i);
      at = v->pixelOf(QPoint(r.x + r.w / 2, r.y + r.h / 2));
    }
    const int before = ListOccupied(list);
    d.modified() = 0;
    DialogWatch watch(k.buttons);
    Pause();
    DoubleClick(v->viewport(), at, k.modifiers);
    if (k.on == On::Caption) list = d.captions();
    if (k.on == On::Bar || k.on == On::Box) list = d.boxes();
    EXPECT_EQ(watch.titles, k.dialogs);
    EXPECT_EQ(ListOccupied(list), before + k.change);
    // Cancelling the only dialog leaves the chart unmodified.
    if (k.buttons == std::vector<int>{2}) {
      EXPECT_EQ(d.modified(), 0);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// Edit Box on the source box: "Delete Box..." is hidden without a word; the
// refusal is for an attempt to delete it.
TEST_F(MouseTest, EditBoxOnABoxThatMustStayShowsNoMessage) {
  ChartChildWindow* child = open();
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  bool deleteShown = true;
  WhenShown({[&](DialogHost& dlg) {
    deleteShown = dlg.control(101)->isVisible();
    dlg.command(2);
  }});
  const size_t shown = messages.ui.messages.size();
  DoubleClick(child->view()->viewport(), centreOf(child, 0));
  EXPECT_FALSE(deleteShown);
  EXPECT_EQ(messages.ui.messages.size(), shown);

  Pause();
  DoubleClick(child->view()->viewport(), centreOf(child, 0),
              Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(messages.ui.messages.size(), shown + 1);
  EXPECT_EQ(messages.ui.messages.back().number, kMsgSourceBox);
  EXPECT_GT(ListOccupied(d.boxes()), 1);
}

// Control and a double click on a person tell the family-tree program who
// it is: the related-links file in the program folder names the person.
TEST_F(MouseTest, ControlDoubleClickWritesTheRelatedLink) {
  struct Case {
    const char* sample;
    char letter;  // descendant charts name people, the others families
  };
  for (const Case& k : {Case{"descendant.txt", 'P'}, Case{"timeline.txt", 'F'}}) {
    SCOPED_TRACE(k.sample);
    Pause();
    ChartChildWindow* child = build(Sample(k.sample));
    ASSERT_NE(child, nullptr);
    child->view()->viewport()->resize(600, 400);
    ChartDocRef d = docOf(child);
    const int32_t i = ListCount(d.boxes()) - 1;
    int32_t link = 0;
    {
      ListBinding bound(d.boxes());
      link = child->isTimeline() ? static_cast<int32_t>(TimelineBarRecord(bound[i]).relatedLink())
                                 : BoxRecord(bound[i]).relatedLink();
    }
    ASSERT_NE(link, 0);
    std::remove(home.file("p~rlink.txt").c_str());
    DoubleClick(child->view()->viewport(), centreOf(child, i), Qt::ControlModifier);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(home.file("p~rlink.txt"), text));
    EXPECT_EQ(text, "RLINK\r" + d.rootName().str() + "\r" + k.letter + std::to_string(link) + "\r");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// A Control click on empty space opens the Drag popup once the double-click
// time has passed; a Control double click there opens none.
TEST_F(MouseTest, ControlClickOnEmptySpaceOpensTheDragPopup) {
  ChartChildWindow* child = open();
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  d.dragMode() = kDragSingle;
  QWidget* vp = child->view()->viewport();
  const QPoint empty(vp->width() - 3, vp->height() - 3);
  QStringList offered;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return;
    for (QAction* a : menu->actions()) offered << a->text();
    for (QAction* a : menu->actions())
      if (a->text() == "Global") {
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
      }
  });
  poll.start(5);
  Drag(vp, empty, {empty}, Qt::ControlModifier, Qt::ControlModifier);
  EXPECT_TRUE(offered.isEmpty());  // not yet: a second press may follow
  EXPECT_TRUE(SpinUntil([&] { return !offered.isEmpty(); }, 2000));
  EXPECT_EQ(offered, (QStringList{"Single", "Branch", "Global", "Generation", "Generation+"}));
  EXPECT_TRUE(SpinUntil([&] { return d.dragMode() == 3; }, 1000));

  offered.clear();
  Pause();
  DoubleClick(vp, empty, Qt::ControlModifier);
  Pause();
  QApplication::processEvents();
  EXPECT_TRUE(offered.isEmpty());
}

TEST(PositionReadout, InchesAndPage) {
  EXPECT_EQ(PositionReadout(108, 36, 100, 540, 720, 1), QString("1.50\", 0.50\", page 1"));
  // Pages run down each column first.
  EXPECT_EQ(PositionReadout(600, 800, 100, 540, 720, 3), QString("8.33\", 11.11\", page 5"));
  EXPECT_EQ(PositionReadout(144, 0, 50, 540, 720, 1), QString("1.00\", 0.00\", page 1"));
}
