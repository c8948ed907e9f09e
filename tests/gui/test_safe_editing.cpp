// Editing with the mouse while keys and window closes arrive: nothing runs
// in the middle of a drag, and undo never takes back more than it names.
#include <QPrintDialog>
#include <QPrinter>
#include <QStyleHints>
#include <QTimer>
#include <functional>
#include <vector>

#include "dialogs/dialog_host.h"
#include "dialogs/print_dialog.h"
#include "document/records.h"
#include "gui/dialog_steps.h"
#include "gui/test_frame_support.h"
#include "textctl/styled_edit.h"
#include "tree/box_edit.h"
#include "tree/caption_edit.h"
#include "tree/undo.h"
#include "view/chart_child.h"
#include "view/chart_view.h"

using namespace q;
using namespace q::test;

namespace {

struct Placed {
  int32_t x, y;
  bool operator==(const Placed&) const = default;
};
Placed BoxAt(ChartDocRef d, int32_t i) {
  ListBinding bound(d.boxes());
  BoxRecord b(bound[i]);
  return {b.x(), b.y()};
}

std::string MenuText(ChartDocRef d) {
  std::string t;
  UndoMenuText(d, t);
  return t;
}

// Qt's warnings while a test runs.
QStringList* g_warnings = nullptr;
void Collect(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (g_warnings) g_warnings->append(text);
}

class SafeEditingTest : public FrameTest {
 protected:
  ChartChildWindow* open(const char* sample) {
    ChartChildWindow* child = build(Sample(sample));
    EXPECT_NE(child, nullptr);
    if (!child) return nullptr;
    child->view()->viewport()->resize(600, 400);
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    pause();
    return child;
  }
  // No press of an earlier step may pair with the next one as a double click.
  void pause() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20); }
  QPoint centreOf(ChartChildWindow* child, int32_t i) {
    ListBinding bound(docOf(child).boxes());
    BoxRecord b(bound[i]);
    return child->view()->pixelOf(QPoint(b.x() + b.width() / 2, b.y() + b.height() / 2));
  }
  // Press at `from`, then (inside the drag's own loop) the moves and
  // `during`, then the release at `to`.
  void drag(ChartChildWindow* child, QPoint from, QPoint to,
            const std::function<void()>& during = {}) {
    QWidget* vp = child->view()->viewport();
    QTimer::singleShot(0, vp, [vp, from, to, during] {
      QTest::mouseMove(vp, from + QPoint(6, 6));
      if (during) during();
      QTest::mouseMove(vp, to);
      QTest::mouseRelease(vp, Qt::LeftButton, Qt::ControlModifier, to);
    });
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
  }
  // The box handler's double click: a second press close by in time.
  void doubleClick(ChartChildWindow* child, QPoint at) {
    QWidget* vp = child->view()->viewport();
    for (int k = 0; k < 2; ++k) {
      // The first press waits in the move tracker for its release.
      QTimer::singleShot(0, vp, [vp, at] { QTest::mouseRelease(vp, Qt::LeftButton, {}, at); });
      QTest::mousePress(vp, Qt::LeftButton, {}, at);
    }
  }
  // A drag of the last box by (30, 40) pixels, accepted with Ctrl held.
  int32_t dragLastBox(ChartChildWindow* child) {
    ChartDocRef d = docOf(child);
    d.dragMode() = kDragSingle;
    const int32_t i = ListCount(d.boxes()) - 1;
    const QPoint c = centreOf(child, i);
    drag(child, c, c + QPoint(30, 40));
    pause();
    return i;
  }
  // The key as the focused view receives it.
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame, k, m);
  }
  bool closed(ChartChildWindow* child) {
    QPointer<ChartChildWindow> p(child);
    return SpinUntil(
        [&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return !p;
        },
        2000);
  }
  size_t questionsAsked(int number) {
    size_t n = 0;
    for (const auto& m : messages.ui.messages) n += m.number == number;
    return n;
  }
};

}  // namespace

TEST_F(SafeEditingTest, CloseAndUndoKeysDuringABoxDragWaitForTheDrop) {
  ChartChildWindow* child = open("descendant.txt");
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  // A first drag leaves a step that Ctrl+Z could take back.
  const int32_t first = dragLastBox(child);
  const Placed firstMoved = BoxAt(d, first);
  const MemHandle pending = d.undo();
  ASSERT_NE(pending, 0u);
  const int32_t i = first - 1;
  const Placed before = BoxAt(d, i);
  const QPoint c = centreOf(child, i);
  messages.ui.answers = {7};  // Don't Save, when the close comes
  QPointer<ChartChildWindow> alive(child);
  bool untouchedDuringDrag = false;
  drag(child, c, c + QPoint(30, 40), [&] {
    key(Qt::Key_Z);
    key(Qt::Key_F4);
    key(Qt::Key_W);
    untouchedDuringDrag =
        alive && alive->isVisible() && d.undo() == pending && BoxAt(d, first) == firstMoved;
  });
  // The drop is made on the box that was dragged; nothing was undone.
  ASSERT_TRUE(alive);
  EXPECT_TRUE(untouchedDuringDrag);
  const int zoom = d.zoom();
  EXPECT_EQ(BoxAt(d, i), (Placed{before.x + 30 * zoom, before.y + 40 * zoom}));
  EXPECT_EQ(BoxAt(d, first), firstMoved);
  EXPECT_EQ(MenuText(d), "Undo Move Box");
  // Then the close is carried out, once, with its question.
  EXPECT_TRUE(closed(child));
  EXPECT_EQ(questionsAsked(4), 1u);
  EXPECT_TRUE(frame->charts().isEmpty());
}

// Ctrl+Z straight after the first drag on a chart just opened takes the drag
// back: a shortcut acts only through an enabled item, and the Edit menu has
// not been opened to bring Undo up to date.
TEST_F(SafeEditingTest, CtrlZRightAfterTheFirstDragTakesItBack) {
  ChartChildWindow* child = open("descendant.txt");
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  const int32_t last = ListCount(d.boxes()) - 1;
  const Placed before = BoxAt(d, last);
  ASSERT_EQ(dragLastBox(child), last);
  ASSERT_NE(BoxAt(d, last), before);
  key(Qt::Key_Z);
  EXPECT_EQ(BoxAt(d, last), before);
}

TEST_F(SafeEditingTest, EscCancelsADragAndTheChartStaysAsItWas) {
  ChartChildWindow* child = open("pedigree.txt");
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  d.dragMode() = kDragSingle;
  const int32_t i = ListCount(d.boxes()) - 1;
  const Placed before = BoxAt(d, i);
  const std::string undoBefore = MenuText(d);
  d.modified() = 0;
  const QPoint c = centreOf(child, i);
  drag(child, c, c + QPoint(50, 60), [&] { key(Qt::Key_Escape, {}); });
  EXPECT_EQ(BoxAt(d, i), before);
  EXPECT_EQ(MenuText(d), undoBefore);
  EXPECT_EQ(d.modified(), 0);
}

TEST_F(SafeEditingTest, CtrlWAndCtrlF4EachCloseTheActiveChart) {
  QStringList warnings;
  g_warnings = &warnings;
  QtMessageHandler previous = qInstallMessageHandler(Collect);
  for (Qt::Key k : {Qt::Key_W, Qt::Key_F4}) {
    ChartChildWindow* child = open("descendant.txt");
    ASSERT_NE(child, nullptr);
    messages.ui.answers = {7};
    key(k);
    EXPECT_TRUE(closed(child)) << "key " << k;
  }
  qInstallMessageHandler(previous);
  g_warnings = nullptr;
  EXPECT_FALSE(warnings.join('\n').contains("Ambiguous")) << warnings.join('\n').toStdString();
}

TEST_F(SafeEditingTest, AddBoxFromEditBoxLeavesNothingToUndo) {
  ChartChildWindow* child = open("descendant.txt");
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  const int32_t dragged = dragLastBox(child);
  const Placed moved = BoxAt(d, dragged);
  ASSERT_EQ(MenuText(d), "Undo Move Box");
  const int32_t count = ListCount(d.boxes());

  // Add Box on the first box, then OK for the new person.
  WhenShown({[](DialogHost& dlg) { dlg.command(102); }, [](DialogHost& dlg) { dlg.command(1); }});
  doubleClick(child, centreOf(child, 0));
  ASSERT_EQ(ListCount(d.boxes()), count + 1);
  EXPECT_EQ(MenuText(d), "Can't Undo");
  frame->routeCommand(151);
  EXPECT_EQ(ListCount(d.boxes()), count + 1);  // the new person stays
  EXPECT_EQ(BoxAt(d, dragged), moved);         // and so does the earlier drag
}

TEST_F(SafeEditingTest, UndoAfterATextEditKeepsTheText) {
  ChartChildWindow* child = open("descendant.txt");
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  const int32_t dragged = dragLastBox(child);
  const Placed moved = BoxAt(d, dragged);
  ASSERT_EQ(MenuText(d), "Undo Move Box");

  WhenShown({[](DialogHost& dlg) {
    qobject_cast<StyledEdit*>(dlg.control(104))->setStyledText("Changed");
    dlg.command(1);
  }});
  doubleClick(child, centreOf(child, 0));
  ASSERT_EQ(ListRecordText(d.boxes(), 0, kBoxFixedSize), "Changed");
  EXPECT_EQ(MenuText(d), "Can't Undo");
  frame->routeCommand(151);
  EXPECT_EQ(ListRecordText(d.boxes(), 0, kBoxFixedSize), "Changed");
  EXPECT_EQ(BoxAt(d, dragged), moved);
}

TEST_F(SafeEditingTest, UndoAfterASaveMakesClosingAskToSave) {
  ChartChildWindow* child = open("descendant.txt");
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  ASSERT_TRUE(SplitPath(home.file("saved.cht"), ChartFileOf(child->doc())));
  d.hasFile() = 1;
  d.modified() = 0;  // as a chart just opened from its file
  const int32_t dragged = dragLastBox(child);
  const Placed moved = BoxAt(d, dragged);
  ASSERT_EQ(child->command(103), 0);
  ASSERT_EQ(d.modified(), 0);

  frame->routeCommand(151);  // undo: the chart is no longer what was saved
  EXPECT_NE(BoxAt(d, dragged), moved);
  EXPECT_EQ(d.modified(), 1);
  frame->routeCommand(151);  // redo: it is again
  EXPECT_EQ(BoxAt(d, dragged), moved);
  EXPECT_EQ(d.modified(), 0);
  frame->routeCommand(151);

  messages.ui.answers = {7};
  frame->routeCommand(102);
  EXPECT_EQ(questionsAsked(4), 1u);
  EXPECT_TRUE(closed(child));
}

TEST_F(SafeEditingTest, BoxesMeasuredAnewForThePrinterLeaveNothingOlderToUndo) {
  ChartChildWindow* child = open("descendant.txt");
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  const std::string pdf = home.file("chart.pdf");
  SetPrintDialogRunner([&](QPrintDialog& dlg) {
    dlg.printer()->setOutputFormat(QPrinter::PdfFormat);
    dlg.printer()->setOutputFileName(QString::fromStdString(pdf));
    return int(QDialog::Accepted);
  });
  // Sizes that the printer's measuring keeps: the pending step stays.
  ASSERT_EQ(child->command(109), 0);
  RecordUndo(0, kUndoMoveBox);
  ASSERT_EQ(child->command(109), 0);
  EXPECT_EQ(MenuText(d), "Undo Move Box");
  // A box measured for another printer gets a new size: the step goes.
  {
    ListBinding bound(d.boxes());
    BoxRecord(bound[0]).width() = 3;
  }
  RecordUndo(0, kUndoMoveBox);
  ASSERT_EQ(child->command(109), 0);
  EXPECT_EQ(MenuText(d), "Can't Undo");
  SetPrintDialogRunner({});
}

TEST_F(SafeEditingTest, ALegendDraggedPastTheOriginTakesTheChartAlongAndUndoBringsItBack) {
  ChartChildWindow* child = open("timeline.txt");
  ASSERT_NE(child, nullptr);
  ChartDocRef d = docOf(child);
  int32_t caption = -1;
  {
    CurrentDocScope scope(child->doc());
    caption = StoreNewCaption();
  }
  ASSERT_GE(caption, 0);
  auto captionX = [&] {
    ListBinding bound(d.captions());
    return CaptionRecord(bound[caption]).x();
  };
  auto legend = [&] {
    TimelineHeader t(MemLock(d.timeline()));
    Placed p{t.x(), t.y()};
    MemUnlock(d.timeline());
    return p;
  };
  const Placed before = legend();
  const int32_t captionBefore = captionX();
  // A press on the legend's title row, dragged far up and to the left.
  const QPoint from = child->view()->pixelOf(QPoint(before.x + 30, before.y + 4));
  const int zoom = d.zoom();
  drag(child, from, from - QPoint((before.x + 200) / zoom, (before.y + 100) / zoom));
  const Placed after = legend();
  EXPECT_GE(after.x, 1);
  EXPECT_GE(after.y, 1);
  EXPECT_GT(captionX(), captionBefore);  // moved along, to keep the legend on the chart
  EXPECT_EQ(MenuText(d), "Undo Move Legend");
  frame->routeCommand(151);
  EXPECT_EQ(legend(), before);
  EXPECT_EQ(captionX(), captionBefore);
}

TEST_F(SafeEditingTest, ADragKeepsItsChartWhateverKeysSwitchWindows) {
  ChartChildWindow* other = open("pedigree.txt");
  ChartChildWindow* child = open("descendant.txt");
  ASSERT_TRUE(other && child);
  ASSERT_EQ(frame->activeChart(), child);
  ChartDocRef d = docOf(child);
  d.dragMode() = kDragSingle;
  const int32_t i = ListCount(d.boxes()) - 1;
  const Placed before = BoxAt(d, i);
  const std::vector<uint8_t> otherBoxes = [&] {
    ChartDocRef o = docOf(other);
    uint8_t* p = MemLock(o.boxes());
    std::vector<uint8_t> v(p, p + ListBytesUsed(o.boxes()));
    MemUnlock(o.boxes());
    return v;
  }();
  const QPoint c = centreOf(child, i);
  drag(child, c, c + QPoint(30, 40), [&] { key(Qt::Key_Tab); });
  EXPECT_EQ(frame->activeChart(), child);
  const int zoom = d.zoom();
  EXPECT_EQ(BoxAt(d, i), (Placed{before.x + 30 * zoom, before.y + 40 * zoom}));
  ChartDocRef o = docOf(other);
  uint8_t* p = MemLock(o.boxes());
  EXPECT_EQ(std::vector<uint8_t>(p, p + ListBytesUsed(o.boxes())), otherBoxes);
  MemUnlock(o.boxes());
}
