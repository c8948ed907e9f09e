/*
 * Checks the strip below a chart: what its page, zoom and mode fields show, which pop-ups they
 * open and which commands a click sends. The tests with a frame build real charts and compare the
 * strip with the chart's document after a command, a paint or a choice from a pop-up. The tests
 * without a frame drive a bare strip with mouse events made by hand and read its signal or its
 * pixels. The points clicked rely on the strip's fixed layout: x 20 lies in the page field, 80 in
 * the zoom field and 150 in the mode field.
 */
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>

#include "gui/test_frame_support.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/status_strip.h"

using namespace q;
using namespace q::test;

namespace {

QStringList Texts(const QMenu& m) {
  QStringList out;
  for (QAction* a : m.actions()) out << a->text();
  return out;
}

// Gives the first checked item, or an empty string when nothing is checked, so a menu without a
// mark fails a comparison with a real text.
QString Checked(const QMenu& m) {
  for (QAction* a : m.actions())
    if (a->isChecked()) return a->text();
  return {};
}

// Clicks a field of the strip; once its pop-up is open, `choose` picks an
// item by text (an empty text closes the pop-up without a choice).
void ClickAndChoose(StatusStrip* strip, QPoint at, const QString& choose, QStringList* seen,
                    QString* checked) {
  // The pop-up has to open and close inside the mouseClick call, since this flag is read right
  // after it. That is why the timer is started before the click: it fires from the event loop that
  // runs while the menu is open.
  bool opened = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    // Stopped before the menu is used, so that a further tick cannot press a key in it twice.
    poll.stop();
    opened = true;
    // The texts and the check mark are read before the key press, which closes the menu.
    if (seen) *seen = Texts(*menu);
    if (checked) *checked = Checked(*menu);
    for (QAction* a : menu->actions())
      if (a->text() == choose) menu->setActiveAction(a);
    QTest::keyClick(menu, choose.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
  });
  poll.start();
  QTest::mouseClick(strip, Qt::LeftButton, {}, at);
  EXPECT_TRUE(opened);
}

// The last argument is the set of buttons held after the event, so a press or a move passes
// LeftButton and a release passes NoButton.
void Send(StatusStrip* s, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), s->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, {});
  QApplication::sendEvent(s, &e);
}

}  // namespace

// One sample chart and what its strip must show. The mode is expected twice, as the text of the
// field and as the checked item of the pop-up.
struct StripCase {
  const char* sample;
  uint16_t kind;
  const char* mode;
  QStringList modes;  // the mode pop-up
};

class StripTexts : public FrameTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(StripTexts, ShowsPagesZoomAndModeOfItsChart) {
  const StripCase& c = GetParam();
  ChartChildWindow* child = build(Sample(c.sample));
  ASSERT_NE(child, nullptr);
  // The page count is brought up to date by painting, so pending events run before the strip is
  // read.
  QApplication::processEvents();
  StatusStrip* s = child->statusStrip();
  ChartDocRef d = docOf(child);
  EXPECT_EQ(s->chartKind(), c.kind);
  EXPECT_EQ(s->modeText(), c.mode);
  frame->routeCommand(277);  // 4:1
  // No events run between the command and this check, so the command itself has to update the
  // strip.
  EXPECT_EQ(s->zoom(), 4);
  // Pages across times pages down: a chart 3 pages wide and 2 high shows 6.
  EXPECT_EQ(s->pageCount(), static_cast<int>(d.pagesAcross() * d.pagesDown()));

  // popupFor builds the menu without showing it and hands over ownership, so it can be examined
  // here without an event loop or a click.
  std::unique_ptr<QMenu> zoom = s->popupFor(StatusStrip::Field::Zoom);
  EXPECT_EQ(Texts(*zoom),
            (QStringList{"1:1", "2:1", "3:1", "4:1", "5:1", "6:1", "7:1", "8:1", "9:1", "10:1"}));
  EXPECT_EQ(Checked(*zoom), "4:1");
  std::unique_ptr<QMenu> modes = s->popupFor(StatusStrip::Field::Mode);
  EXPECT_EQ(Texts(*modes), c.modes);
  EXPECT_EQ(Checked(*modes), c.mode);
  // Only what the chart carries out is offered.
  for (QAction* a : modes->actions())
    EXPECT_EQ(a->isEnabled(), frame->commandAvailable(a->data().toInt()))
        << a->text().toStdString();
  // The page field has no pop-up; a click on it sends a command instead.
  EXPECT_EQ(s->popupFor(StatusStrip::Field::Pages), nullptr);
}

// A box moved onto a new page shows in the page count at the next paint.
TEST_F(FrameTest, PageCountFollowsTheChartAtEveryPaint) {
  ChartChildWindow* child = build(Sample("descendant.txt"));
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  StatusStrip* s = child->statusStrip();
  ChartDocRef d = docOf(child);
  const int before = s->pageCount();
  {
    // The block ends the binding before the paint goes through the same boxes.
    ListBinding list(d.boxes());
    // Three page widths from the origin: with pages 500 wide the box goes to x 1500, which needs
    // more pages across than before.
    BoxRecord(list[0]).x() = static_cast<int32_t>(d.pageWidth()) * 3;
  }
  child->view()->paintNow();
  EXPECT_GT(s->pageCount(), before);
  EXPECT_EQ(s->pageCount(), static_cast<int>(d.pagesAcross() * d.pagesDown()));
}

// The order of the modes counts, as the lists are compared item by item. The timeline of
// descendants has the four sort orders of the plain timeline and one more.
INSTANTIATE_TEST_SUITE_P(
    Charts, StripTexts,
    ::testing::Values(StripCase{"descendant.txt",
                                kDescendant,
                                "Single",
                                {"Single", "Branch", "Global", "Generation", "Generation+"}},
                      StripCase{"timeline.txt",
                                kTimeline,
                                "Birth Date",
                                {"Birth Date", "Death Date", "Age", "Last Name"}},
                      StripCase{"timeline_descendants.txt",
                                kTimelineDescendants,
                                "Descendants",
                                {"Birth Date", "Death Date", "Age", "Last Name", "Descendants"}}));

// Two charts are open and the click goes to the strip of the one that is not active, so a command
// sent to the active chart would change the wrong document.
TEST_F(FrameTest, StripPopupsRunTheirCommandsOnTheirChart) {
  ChartChildWindow* a = build(Sample("descendant.txt"));
  ChartChildWindow* b = build(Sample("pedigree.txt"));
  ASSERT_TRUE(a && b);
  ASSERT_EQ(frame->activeChart(), b);

  QStringList seen;
  QString checked;
  ClickAndChoose(a->statusStrip(), QPoint(80, 8), "3:1", &seen, &checked);
  EXPECT_EQ(seen.size(), 10);
  EXPECT_EQ(checked, "1:1");
  // The click went to the chart whose strip it was, which became active.
  EXPECT_EQ(frame->activeChart(), a);
  EXPECT_EQ(docOf(a).zoom(), 3);
  // The other chart keeps its zoom, which shows that the command did not run on the chart that was
  // active before the click.
  EXPECT_EQ(docOf(b).zoom(), 1);
  EXPECT_EQ(a->statusStrip()->zoom(), 3);

  ClickAndChoose(a->statusStrip(), QPoint(150, 8), "Generation", nullptr, &checked);
  EXPECT_EQ(checked, "Single");
  // "Generation" is the fourth item of the pop-up and is stored in the document as drag mode 4.
  EXPECT_EQ(docOf(a).dragMode(), 4);
  EXPECT_EQ(a->statusStrip()->modeText(), "Generation");

  // Closing the pop-up without a choice changes nothing.
  ClickAndChoose(a->statusStrip(), QPoint(80, 8), "", nullptr, nullptr);
  EXPECT_EQ(docOf(a).zoom(), 3);
}

TEST(StatusStrip, PageFieldSendsGetInfoOnlyWhenReleasedInside) {
  GuiApp();
  StatusStrip s;
  s.show();
  QSignalSpy sent(&s, &StatusStrip::commandChosen);
  // The releases fall inside the field, to its right and below it. Leaving the field and coming
  // back before the release still counts as a click, as the second case shows.
  struct Case {
    QPoint release;
    bool via_outside;
    int want;
  } cases[] = {{{20, 8}, false, 1}, {{20, 8}, true, 1}, {{80, 8}, false, 0}, {{20, 30}, true, 0}};
  for (const Case& c : cases) {
    sent.clear();
    Send(&s, QEvent::MouseButtonPress, {10, 8}, Qt::LeftButton);
    EXPECT_TRUE(s.showsPressed());
    if (c.via_outside) {
      Send(&s, QEvent::MouseMove, {70, 8}, Qt::LeftButton);
      EXPECT_FALSE(s.showsPressed());  // shown up while the pointer is outside
    }
    Send(&s, QEvent::MouseMove, c.release, Qt::LeftButton);
    // For these points, inside means x below 50 and y below 16: (20, 8) is inside, (80, 8) fails
    // on x and (20, 30) on y.
    EXPECT_EQ(s.showsPressed(), c.release.x() < 50 && c.release.y() < 16);
    Send(&s, QEvent::MouseButtonRelease, c.release, Qt::NoButton);
    EXPECT_FALSE(s.showsPressed());
    // Pending events run before the count, so a command sent by way of the event queue is counted
    // too.
    QApplication::processEvents();
    ASSERT_EQ(sent.size(), c.want) << c.release.x() << "," << c.release.y();
    if (c.want) {
      EXPECT_EQ(sent.first().first().toInt(), 106);
    }
  }

  // Without Get Info, or while a text covers the fields, the field does nothing.
  s.setCommandFilter([](int c) { return c != 106; });
  Send(&s, QEvent::MouseButtonPress, {10, 8}, Qt::LeftButton);
  EXPECT_FALSE(s.showsPressed());
  Send(&s, QEvent::MouseButtonRelease, {10, 8}, Qt::NoButton);
  // An empty filter lifts the refusal, so that in the next step the covering text alone keeps the
  // field from working.
  s.setCommandFilter({});
  s.setText("Picture");
  Send(&s, QEvent::MouseButtonPress, {10, 8}, Qt::LeftButton);
  Send(&s, QEvent::MouseButtonRelease, {10, 8}, Qt::NoButton);
  QApplication::processEvents();
  // The last case above cleared the spy and sent nothing, so a command from either of the two
  // attempts would show up here.
  EXPECT_TRUE(sent.isEmpty());
}

TEST(StatusStrip, ATextReplacesTheFieldsUntilCleared) {
  GuiApp();
  StatusStrip s;
  s.setPageCount(6);
  s.setZoom(4);
  s.setModeText("Generation+ and far more than nineteen");
  // The cut counts characters and pays no heed to words: "Generation+" has 11, and " and far"
  // brings it to exactly 19.
  EXPECT_EQ(s.modeText(), "Generation+ and far");  // at most 19 characters
  // The zoom field's drop-down mark is black only while the fields show.
  auto mark = [&] { return s.grab().toImage().pixelColor(102, 7); };
  EXPECT_EQ(mark(), QColor(Qt::black));
  s.setText("Picture");
  EXPECT_EQ(mark(), QColor(192, 192, 192));
  s.setText("");
  EXPECT_EQ(mark(), QColor(Qt::black));
  // The values set before the text are still there after it, so covering the fields does not reset
  // them.
  EXPECT_EQ(s.pageCount(), 6);
  EXPECT_EQ(s.zoom(), 4);
}

// However long the mode or sort text and the zoom, both drop-down marks and
// the room around them stay as they are without any text.
TEST(StatusStrip, TextsKeepClearOfTheDropDownMarks) {
  GuiApp();
  StatusStrip s;
  s.resize(200, 16);
  // Collects whole pixel columns, both ends included, from a fresh picture. Equal lists therefore
  // mean that nothing in that part of the strip has changed.
  auto columns = [&](int from, int to) {
    const QImage image = s.grab().toImage();
    std::vector<QRgb> out;
    for (int x = from; x <= to; ++x)
      for (int y = 0; y < image.height(); ++y) out.push_back(image.pixel(x, y));
    return out;
  };
  s.setZoom(1);
  s.setModeText("");
  // The reference pictures are taken with an empty mode and the zoom at 1, before the long texts
  // are set.
  const auto zoomMark = columns(97, 108), modeMark = columns(186, 199);
  for (const char* text : {"Generation+", "Descendants", "Birth Date", "Last Name"}) {
    SCOPED_TRACE(text);
    s.setModeText(text);
    // 10 gives "10:1", the longest text in the zoom pop-up, which reaches closest to the mark.
    s.setZoom(10);
    EXPECT_EQ(columns(186, 199), modeMark);
    EXPECT_EQ(columns(97, 108), zoomMark);
  }
}
