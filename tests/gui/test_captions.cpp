/*
 * Exercises captions on a real chart window through three routes: the modal Caption dialog, direct
 * calls of the mouse handler, and drags on the viewport. Dialog steps are queued before the call
 * that opens the dialog, because that call returns only once a step has closed it. Results are
 * read back from the chart's caption list rather than from the widgets. Trackers and the mouse
 * button source outlive the call that sets them, so tests that replace them set them back.
 * Positions in records are chart units, while mouse positions are pixels of the view.
 */
#include <QGuiApplication>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <map>
#include <memory>

#include "controls/kit.h"
#include "controls/kit_controls.h"
#include "controls/pickers.h"
#include "dialogs/caption_dialog.h"
#include "dialogs/dialog_host.h"
#include "document/chart_file.h"
#include "gui/dialog_steps.h"
#include "gui/test_frame_support.h"
#include "gui/view_input.h"
#include "render/caption_painter.h"
#include "render/render_pass.h"
#include "support/recording_context.h"
#include "textctl/styled_edit.h"
#include "tree/undo.h"
#include "view/caption_mouse.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/status_strip.h"

using namespace q;
using namespace q::test;

namespace {

// Runs the steps on the Caption dialog once it is on screen, one per turn of
// the event loop.
using test::WhenShown;

// Replaces the whole text of the dialog's edit field, with \r between lines. A failed ASSERT only
// leaves this helper, so the calling step goes on and the dialog can still be closed.
void SetText(DialogHost& d, const char* text) {
  auto* edit = qobject_cast<StyledEdit*>(d.control(102));
  ASSERT_NE(edit, nullptr);
  edit->setStyledText(text);
}

struct CaptionTest : FrameTest {
  void SetUp() override {
    FrameTest::SetUp();
    // A fatal failure here makes the framework skip the test body, so tests use child and doc
    // without checking them again.
    child = build(Sample("descendant.txt"));
    ASSERT_NE(child, nullptr);
    doc = docOf(child);
  }
  int32_t count() { return ListOccupied(doc.captions()); }
  std::string text(int32_t i) { return ListRecordText(doc.captions(), i, kCaptionFixedSize); }
  // The record returned is a view on the fixture's one buffer, not a copy of its own. The next
  // copy(), also the one inside middle(), overwrites what an earlier result shows, so values to be
  // kept are taken out as plain integers first.
  CaptionRecord copy(int32_t i) {
    ListCopyOut(doc.captions(), i, fixed, kCaptionFixedSize);
    return CaptionRecord(fixed);
  }
  // Adds a caption through the dialog with the given text and OK.
  int32_t addWithText(const char* t) {
    // Must come before AddCaption, which does not return until the dialog closes. Command 1 is OK
    // and command 2 is Cancel.
    WhenShown({[t](DialogHost& d) { SetText(d, t); }, [](DialogHost& d) { d.command(1); }});
    EXPECT_EQ(AddCaption(frame), kCaptionOk);
    // A new caption goes into the last slot, so its index is the slot count less one. This is
    // ListCount, not the number of occupied slots that count() gives.
    return ListCount(doc.captions()) - 1;
  }
  // The pixel in the middle of caption i.
  QPoint middle(int32_t i) {
    CaptionRecord c = copy(i);
    const int zoom = doc.zoom();
    // Takes chart units to view pixels: subtract the origin, then divide by the zoom, which is the
    // number of units per pixel. With x 200, width 60, origin 20 and zoom 3 this is (200 + 30 -
    // 20) / 3 = 70.
    return QPoint((c.x() + c.width() / 2 - static_cast<int32_t>(doc.originX())) / zoom,
                  (c.y() + c.height() / 2 - static_cast<int32_t>(doc.originY())) / zoom);
  }

  ChartChildWindow* child = nullptr;
  ChartDocRef doc;
  // Backing store of copy(). It belongs to the fixture so that a returned record stays readable
  // after copy() has ended.
  uint8_t fixed[kCaptionFixedSize] = {};
};

}  // namespace

TEST_F(CaptionTest, AddedCaptionIsDrawnAndSurvivesTheChartFile) {
  // Scrolls the view before the origin is read, so that the position checked below is measured
  // from where the view stands, not just from the corner of the chart.
  child->view()->horizontalScrollBar()->setValue(20);
  const int32_t ox = static_cast<int32_t>(doc.originX()), oy = static_cast<int32_t>(doc.originY());
  doc.modified() = 0;
  RecordUndo(0, kUndoRedrawChart);

  // The Sample tab shows the caption as it will be drawn.
  int inked = 0;
  WhenShown({[](DialogHost& d) { SetText(d, "Family reunion\r1950"); },
             [&inked](DialogHost& d) {
               auto* tabs = qobject_cast<TabStrip*>(d.control(101));
               // A failed ASSERT leaves only this step. The step counter has already moved on, so
               // the last step still presses OK and AddCaption returns.
               ASSERT_NE(tabs, nullptr);
               SetTabId(tabs, 2);
               // Selecting the tab is followed by its command, as after a click, and the dialog
               // then swaps the text field for the preview.
               d.command(101);
               EXPECT_FALSE(d.control(102)->isVisible());
               QWidget* preview = d.control(132);
               ASSERT_TRUE(preview->isVisible());
               const QImage image = preview->grab().toImage();
               for (int y = 0; y < image.height(); ++y)
                 for (int x = 0; x < image.width(); ++x)
                   inked += image.pixel(x, y) != qRgb(255, 255, 255);
             },
             [](DialogHost& d) { d.command(1); }});
  ASSERT_EQ(AddCaption(frame), kCaptionOk);
  // The sample chart has no captions of its own, so the new one takes slot 0, which the count of 1
  // confirms.
  const int32_t i = 0;
  EXPECT_GT(inked, 0);
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(text(i), "Family reunion\r1950");
  CaptionRecord c = copy(i);
  // A new caption is placed 100 units right of and below the origin the view had when the dialog
  // was opened.
  EXPECT_EQ(c.x(), ox + 100);
  EXPECT_EQ(c.y(), oy + 100);
  EXPECT_EQ(c.borderColor(), 117);  // the defaults of a new chart
  EXPECT_EQ(c.textStyle().firstPointSize(), 9);
  EXPECT_GT(c.width(), 10);  // measured
  EXPECT_GT(c.height(), 10);
  EXPECT_EQ(doc.modified(), 1);
  EXPECT_EQ(doc.undo(), 0u);  // Can't Undo

  {
    RecordingContext screen;
    // The origin goes to zero for this drawing only after x and y have been checked against the
    // scrolled one.
    doc.originX() = 0;
    doc.originY() = 0;
    DrawChart(doc, screen, {0, 0, 2000, 2000});
    bool drawn = false;
    // The text is drawn line by line, so the first line turns up as a call of its own, without the
    // \r or the 1950.
    for (const DrawCall& call : screen.calls) drawn = drawn || call.text == "Family reunion";
    EXPECT_TRUE(drawn);
  }

  TempDir dir;
  FileSpec file;
  ASSERT_TRUE(SplitPath(dir.file("caption.cht"), file));
  // Saves the current document, so it has to run before another one is made current below.
  ASSERT_TRUE(SaveChartFile(file));
  // The file is read into a fresh document, so whatever caption turns up there can only have come
  // from the file.
  MemHandle other = NewChartDoc();
  ASSERT_NE(other, 0u);
  SetCurrentDoc(other);
  InitChartDoc(CurrentDoc(), prefs());
  ASSERT_EQ(ReadChartFile(file), kReadOk);
  ChartDocRef read = CurrentDoc();
  ASSERT_EQ(ListOccupied(read.captions()), 1);
  EXPECT_EQ(ListRecordText(read.captions(), 0, kCaptionFixedSize), "Family reunion\r1950");
  // A buffer of its own, because c still looks at the fixture's buffer and its width is compared
  // below.
  uint8_t back[kCaptionFixedSize];
  ListCopyOut(read.captions(), 0, back, kCaptionFixedSize);
  EXPECT_EQ(CaptionRecord(back).x(), ox + 100);
  EXPECT_EQ(CaptionRecord(back).width(), c.width());
  // The second document stops being current before it is destroyed, then the window's own document
  // takes its place again.
  SetCurrentDoc(0);
  DestroyChartDoc(other);
  SetCurrentDoc(child->doc());
}

TEST_F(CaptionTest, CancelRemovesANewCaptionAndLeavesAnOldOneAlone) {
  // Cancel and Delete both leave no occupied slot behind for a caption that was never accepted.
  // Only the return value tells the two apart.
  WhenShown({[](DialogHost& d) { d.command(2); }});
  EXPECT_EQ(AddCaption(frame), kCaptionCancel);
  EXPECT_EQ(count(), 0);
  WhenShown({[](DialogHost& d) { d.command(kCaptionDelete); }});
  EXPECT_EQ(AddCaption(frame), kCaptionDelete);
  EXPECT_EQ(count(), 0);

  const int32_t i = addWithText("Kept");
  doc.modified() = 0;
  // The text is changed before Cancel, so finding "Kept" afterwards shows that the edit was
  // dropped and not merely that nothing was typed.
  WhenShown({[](DialogHost& d) { SetText(d, "Changed"); }, [](DialogHost& d) { d.command(2); }});
  EXPECT_TRUE(CaptionMouseDown(i, middle(i).x(), middle(i).y(), true, Qt::NoModifier));
  EXPECT_EQ(text(i), "Kept");
  EXPECT_EQ(doc.modified(), 0);
}

TEST_F(CaptionTest, DoubleClicksEditAndDelete) {
  const int32_t i = addWithText("First");
  // Measured once on the short text and used for all three double clicks, also after the text has
  // grown to two lines.
  const QPoint at = middle(i);
  // A plain double click opens the dialog; OK stores the text.
  WhenShown({[](DialogHost& d) { SetText(d, "Second line\rmore"); },
             [](DialogHost& d) { d.command(1); }});
  EXPECT_TRUE(CaptionMouseDown(i, at.x(), at.y(), true, Qt::NoModifier));
  EXPECT_EQ(text(i), "Second line\rmore");

  // Delete Caption in the dialog, then undone.
  WhenShown({[](DialogHost& d) { d.command(kCaptionDelete); }});
  EXPECT_TRUE(CaptionMouseDown(i, at.x(), at.y(), true, Qt::NoModifier));
  EXPECT_EQ(count(), 0);
  // ApplyUndo hands back the step that takes the place of the one applied, so its result has to be
  // stored as the chart's undo step.
  doc.undo() = ApplyUndo(doc.undo(), false);
  EXPECT_EQ(count(), 1);

  // Control, Shift and a double click: gone at once, without a dialog.
  EXPECT_TRUE(CaptionMouseDown(i, at.x(), at.y(), true, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(count(), 0);
  // No steps were queued for this click, so a dialog would have kept the call from returning at
  // all.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(CaptionTest, DragsMoveTheCaptionAndItsPointerTip) {
  const int32_t i = addWithText("Moved");
  {
    ListBinding list(doc.captions());
    // This record points into the list itself, unlike the result of copy(), so the writes change
    // the chart. The block ends the binding before the list is used in other ways.
    CaptionRecord c(list[i]);
    c.pointerSide() = 2;
    // Setting the side alone is not enough: measuring works out where the pointer starts and ends.
    // Side 2 starts at the right edge, as the check of pointerStart shows.
    MeasureCaption(c);
  }
  CaptionRecord before = copy(i);
  const int32_t x0 = before.x(), y0 = before.y(), tipX = before.pointerTip(0);
  const int32_t right = x0 + before.width();
  QPoint at = middle(i);

  // The edge is not the caption; a press beside it goes on to other objects.
  const int32_t px = (x0 - static_cast<int32_t>(doc.originX())) / doc.zoom();
  EXPECT_FALSE(CaptionMouseDown(i, px, at.y(), false, Qt::NoModifier));

  // The trackers stand in for the mouse loop. The first answers a drag of the body with a shift in
  // pixels, the second a drag of the tip with a position in chart units.
  SetCaptionTrackers({[](const uint8_t*, int, int) { return QPoint(7, 5); },
                      [x0, y0](QPoint, QPoint) { return QPoint(x0 + 3, y0 + 3); }});
  ListLock(doc.captions());  // as the dispatcher holds it
  EXPECT_TRUE(CaptionMouseDown(i, at.x(), at.y(), false, Qt::NoModifier));
  ListUnlock(doc.captions());
  CaptionRecord moved = copy(i);
  // The shift is scaled by the zoom: at zoom 3, 7 pixels to the right add 21 units to x.
  EXPECT_EQ(moved.x(), x0 + 7 * doc.zoom());
  EXPECT_EQ(moved.y(), y0 + 5 * doc.zoom());
  EXPECT_EQ(moved.pointerStart(0), right + 7 * doc.zoom());
  // Only the body and the start of the pointer travel. The tip stays on the spot it points at, so
  // the pointer gets longer or shorter.
  EXPECT_EQ(moved.pointerTip(0), tipX);

  // The tip dragged back into its own caption takes the pointer away.
  const int32_t tx = moved.pointerTip(0) - static_cast<int32_t>(doc.originX());
  const int32_t ty = moved.pointerTip(1) - static_cast<int32_t>(doc.originY());
  // The move tracker is left empty because this press is on the tip. The answer is 5 units inside
  // the caption's top left corner.
  SetCaptionTrackers(
      {nullptr, [&](QPoint, QPoint) { return QPoint(moved.x() + 5, moved.y() + 5); }});
  EXPECT_TRUE(CaptionMouseDown(i, tx / doc.zoom(), ty / doc.zoom(), false, Qt::NoModifier));
  SetCaptionTrackers({});
  // Mode and side both fall back to 0, the values of a caption without a pointer.
  EXPECT_EQ(copy(i).pointerMode(), 0);
  EXPECT_EQ(copy(i).pointerSide(), 0);
}

// A tip drag given up with Esc (the tracker hands back the tip it started
// from) leaves the chart as it was: Undo still takes back the move before it.
TEST_F(CaptionTest, AnAbandonedTipDragKeepsTheStepBeforeIt) {
  const int32_t i = addWithText("Kept");
  {
    ListBinding list(doc.captions());
    CaptionRecord c(list[i]);
    c.pointerSide() = 2;
    MeasureCaption(c);
  }
  const CaptionRecord start = copy(i);
  // Kept as integers because later calls of copy() reuse the buffer behind start.
  const int32_t x0 = start.x(), y0 = start.y();
  SetCaptionTrackers({[](const uint8_t*, int, int) { return QPoint(7, 5); }, nullptr});
  QPoint at = middle(i);
  ListLock(doc.captions());
  // This move records the undo step that the abandoned drag below must not replace.
  ASSERT_TRUE(CaptionMouseDown(i, at.x(), at.y(), false, Qt::NoModifier));
  ListUnlock(doc.captions());
  std::string undoText;
  // The menu text serves as a witness of which step is waiting, and is compared once the tip drag
  // is over.
  UndoMenuText(doc, undoText);
  doc.modified() = 0;

  const CaptionRecord moved = copy(i);
  const int32_t tx = (moved.pointerTip(0) - static_cast<int32_t>(doc.originX())) / doc.zoom();
  const int32_t ty = (moved.pointerTip(1) - static_cast<int32_t>(doc.originY())) / doc.zoom();
  // Returns its second argument, the tip as it was, which is how an abandoned drag looks to the
  // caller.
  SetCaptionTrackers({nullptr, [](QPoint, QPoint tip) { return tip; }});
  EXPECT_TRUE(CaptionMouseDown(i, tx, ty, false, Qt::NoModifier));
  SetCaptionTrackers({});
  std::string after;
  UndoMenuText(doc, after);
  EXPECT_EQ(after, undoText);
  EXPECT_EQ(doc.modified(), 0);
  EXPECT_EQ(copy(i).pointerTip(0), moved.pointerTip(0));

  // Had the tip drag recorded a step, this would take back that one and leave the caption shifted
  // by 7 and 5 pixels.
  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(copy(i).x(), x0);
  EXPECT_EQ(copy(i).y(), y0);
}

TEST_F(CaptionTest, APressOnTheViewDragsTheCaptionAboveTheBoxes) {
  child->view()->viewport()->resize(600, 400);
  const int32_t i = addWithText("On top");
  CaptionRecord before = copy(i);
  const int32_t x0 = before.x(), y0 = before.y();
  // A box under the caption's middle: the press still goes to the caption.
  {
    uint8_t box[kBoxFixedSize] = {};
    BoxRecord b(box);
    // The box sticks out 20 units on each side: it starts at x0 - 20 and is 40 wider, so it ends
    // 20 past the caption's right edge. Every point of the caption therefore lies over it.
    b.x() = x0 - 20;
    b.y() = y0 - 20;
    b.width() = before.width() + 40;
    b.height() = before.height() + 40;
    ASSERT_TRUE(ListPut(doc.boxes(), ListCount(doc.boxes()), box, kBoxFixedSize, "Under"));
  }
  const int32_t boxes = ListOccupied(doc.boxes());
  QWidget* vp = child->view()->viewport();
  const QPoint at = middle(i);
  // Only the last point decides the result: 25 and 12 pixels from the press, not the sum of the
  // moves.
  Drag(vp, at, {at + QPoint(2, 2), at + QPoint(15, 8), at + QPoint(25, 12)});
  CaptionRecord after = copy(i);
  EXPECT_EQ(after.x(), x0 + 25 * doc.zoom());
  EXPECT_EQ(after.y(), y0 + 12 * doc.zoom());
  // The press neither added nor removed a box, so it did not reach the layer below.
  EXPECT_EQ(ListOccupied(doc.boxes()), boxes);
  EXPECT_TRUE(child->statusStrip()->text().isEmpty());

  // A drag of 2 pixels leaves it where it is and takes no undo step.
  Pause();
  // Empties the undo step of the first drag, so that a zero afterwards means the small drag
  // recorded nothing.
  RecordUndo(0, 0);
  const QPoint now = middle(i);
  Drag(vp, now, {now + QPoint(2, 2)});
  EXPECT_EQ(copy(i).x(), after.x());
  EXPECT_EQ(doc.undo(), 0u);
}

TEST_F(CaptionTest, APointerColourGivesAPointerOnTheLeft) {
  Qt::MouseButtons held = Qt::NoButton;
  // The kit asks this function which mouse buttons are down. It refers to a local variable, so it
  // must be taken out again before the test returns.
  SetKitMouseButtonsSource([&held] { return held; });
  // Holds the mouse on the button, then clicks a swatch or cancels the grid.
  auto pick = [&held](DialogHost& d, int id, bool choose) {
    QWidget* button = d.control(id);
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    held = Qt::LeftButton;
    // The release and the polling timer are set up before the command, because the command returns
    // only when the grid is done.
    QTimer::singleShot(20, [&held] { held = Qt::NoButton; });
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, choose] {
      auto* picker = qobject_cast<ColorPicker*>(QApplication::activePopupWidget());
      if (!picker || !picker->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      if (choose)
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->cellRect(6, 3).center());
      else
        QTest::keyClick(picker, Qt::Key_Escape);
    });
    // Looks every 5 ms for the grid on screen, then clicks a swatch or presses Esc once and
    // removes itself.
    timer->start();
    d.command(id);
  };
  QString sideAfterCancel, sideAfterPick;
  WhenShown({[&](DialogHost& d) {
               pick(d, 113, false);
               // Read right after the grid was cancelled: a cancelled choice must not switch the
               // pointer on.
               sideAfterCancel = d.text(120);
             },
             [&](DialogHost& d) {
               pick(d, 113, true);
               sideAfterPick = d.text(120);
             },
             [](DialogHost& d) { d.command(1); }});
  ASSERT_EQ(AddCaption(frame), kCaptionOk);
  SetKitMouseButtonsSource(nullptr);
  EXPECT_EQ(sideAfterCancel, "None");
  EXPECT_EQ(sideAfterPick, "Left");

  CaptionRecord c = copy(0);
  EXPECT_EQ(c.pointerColor(), 80);
  EXPECT_EQ(c.pointerSide(), 1);
  EXPECT_EQ(c.pointerMode(), 2);
  // The tip lies 25 units left of the caption at half its height. A caption at 100, 100 with
  // height 30 gets its tip at 75, 115.
  EXPECT_EQ(c.pointerTip(0), c.x() - 25);
  EXPECT_EQ(c.pointerTip(1), c.y() + c.height() / 2);
  // The next caption starts with the colour chosen, still without a pointer.
  WhenShown({[](DialogHost& d) { d.command(1); }});
  ASSERT_EQ(AddCaption(frame), kCaptionOk);
  EXPECT_EQ(copy(1).pointerColor(), 80);
  EXPECT_EQ(copy(1).pointerMode(), 0);
}

// Every picker of the dialog carries a label on its left, on its own row.
TEST_F(CaptionTest, EveryPickerCarriesALabel) {
  // Maps the number of a picker to the text of the label found for it.
  std::map<int, QString> labels;
  WhenShown({[&](DialogHost& d) {
               if (const char* dir = std::getenv("QUORREL_GRAB_DIR"))
                 d.grab().save(QStringLiteral("%1/caption.png").arg(dir));
               for (int id : {103, 105, 107, 109, 111, 113, 115, 117, 119, 122, 124}) {
                 const QRect b = d.control(id)->geometry();
                 for (QWidget* w : d.findChildren<QWidget*>()) {
                   const QRect r = w->geometry();
                   // A label counts if it ends left of the picker with a gap of at most 12 and its
                   // middle lies within the picker's height. For a picker starting at 100, the
                   // label's right edge must be between 88 and 99.
                   if (w == d.control(id) || !w->isVisible() || r.right() >= b.left() ||
                       b.left() - r.right() > 12 || r.center().y() < b.top() ||
                       r.center().y() > b.bottom())
                     continue;
                   if (auto* l = qobject_cast<KitLabel*>(w)) labels[id] = l->text();
                 }
               }
             },
             [](DialogHost& d) { d.command(2); }});
  ASSERT_EQ(AddCaption(frame), 2);
  const std::map<int, QString> expected{{103, "Fill:"},  {105, "Border:"}, {107, "Width:"},
                                        {109, "Color:"}, {111, "Depth:"},  {113, "Color:"},
                                        {115, "Width:"}, {117, "Tip:"},    {119, "Side:"},
                                        {122, "Color:"}, {124, "Size:"}};
  // Comparing whole maps catches a missing label as well as a wrong text.
  EXPECT_EQ(labels, expected);
}

// The Sample tab shows the caption at its real size in the middle.
TEST_F(CaptionTest, TheSampleTabCentresTheCaption) {
  // Starts empty and grows to the smallest rectangle around all pixels that are not white. Ink
  // from (40, 50) to (99, 69) gives a 60 by 20 box with its centre at (69, 59).
  QRect drawn;
  QPoint middle;
  WhenShown({[](DialogHost& d) { SetText(d, "In the middle"); },
             [](DialogHost& d) {
               SetTabId(qobject_cast<TabStrip*>(d.control(101)), 2);
               d.command(101);
             },
             [&](DialogHost& d) {
               QWidget* sample = d.control(132);
               const QImage image = sample->grab().toImage();
               middle = image.rect().center();
               for (int y = 0; y < image.height(); ++y)
                 for (int x = 0; x < image.width(); ++x)
                   if (image.pixel(x, y) != qRgb(255, 255, 255)) drawn |= QRect(x, y, 1, 1);
             },
             [](DialogHost& d) { d.command(2); }});
  ASSERT_EQ(AddCaption(frame), 2);
  // Without ink there is no centre to compare, so the test stops here.
  ASSERT_FALSE(drawn.isEmpty());
  EXPECT_LE(std::abs(drawn.center().x() - middle.x()), 3) << drawn.x() << "," << drawn.width();
  EXPECT_LE(std::abs(drawn.center().y() - middle.y()), 3) << drawn.y() << "," << drawn.height();
  EXPECT_GT(drawn.width(), 40);  // the text at its size, not a sliver
}
