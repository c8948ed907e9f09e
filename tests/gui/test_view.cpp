#include <QMdiArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

#include "gui/test_frame_support.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/status_strip.h"

using namespace q;
using namespace q::test;

TEST(PageRanges, FollowTheExtentAndTheZoom) {
  struct Case {
    int32_t ex, ey, pw, ph;
    int zoom;
    PageRanges want;
  } cases[] = {
      {0, 0, 540, 720, 1, {1, 1, 545, 725}},        // nothing drawn yet: one page
      {1080, 100, 540, 720, 1, {3, 1, 1625, 725}},  // ends on a page edge: one more
      {1079, 1440, 540, 720, 4, {2, 3, 275, 545}},
      {500, 500, 0, 0, 1, {501, 501, 506, 506}},  // page sizes below 1 count as 1
      {10, 10, 540, 720, 99, {1, 1, 59, 77}},     // zoom clamped to 10
  };
  for (const Case& c : cases) {
    PageRanges r = ComputePageRanges(c.ex, c.ey, c.pw, c.ph, c.zoom);
    EXPECT_EQ(r.pagesAcross, c.want.pagesAcross) << c.ex;
    EXPECT_EQ(r.pagesDown, c.want.pagesDown) << c.ey;
    EXPECT_EQ(r.maxH, c.want.maxH) << c.ex;
    EXPECT_EQ(r.maxV, c.want.maxV) << c.ey;
  }
}

TEST_F(FrameTest, ZoomAndScrollKeepTheCoordinateModel) {
  ChartChildWindow* child = build(Sample("descendant.txt"));
  ASSERT_NE(child, nullptr);
  ChartView* v = child->view();
  ChartDocRef d = docOf(child);
  QScrollBar* h = v->horizontalScrollBar();
  QScrollBar* vb = v->verticalScrollBar();

  frame->routeCommand(277);  // 4:1
  EXPECT_EQ(d.zoom(), 4);
  EXPECT_EQ(child->statusStrip()->zoom(), 4);
  EXPECT_EQ(h->value(), 0);
  EXPECT_EQ(vb->value(), 0);
  PageRanges want =
      ComputePageRanges(static_cast<int32_t>(d.extentX()), static_cast<int32_t>(d.extentY()),
                        d.pageWidth(), d.pageHeight(), 4);
  EXPECT_EQ(h->maximum(), want.maxH);
  EXPECT_EQ(vb->maximum(), want.maxV);
  EXPECT_EQ(static_cast<int>(d.pagesAcross() * d.pagesDown()), child->statusStrip()->pageCount());

  h->setValue(30);
  vb->setValue(20);
  EXPECT_EQ(static_cast<int32_t>(d.originX()), 120);
  EXPECT_EQ(static_cast<int32_t>(d.originY()), 80);
  EXPECT_EQ(v->chartPointAt(QPoint(5, 7)), QPoint(5 * 4 + 120, 7 * 4 + 80));
  EXPECT_EQ(v->pixelOf(QPoint(5 * 4 + 120, 7 * 4 + 80)), QPoint(5, 7));

  // A line is 72 pixels; the ends stop at 0 and at the maximum.
  h->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(h->value(), 0);
  h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(h->value(), std::min(72, h->maximum()));
  EXPECT_EQ(static_cast<int32_t>(d.originX()), h->value() * 4);
  h->setValue(h->maximum() + 500);
  EXPECT_EQ(h->value(), h->maximum());

  // Any zoom change returns to the top-left corner; the ends of the range hold.
  frame->routeCommand(271);
  EXPECT_EQ(d.zoom(), 3);
  EXPECT_EQ(h->value(), 0);
  EXPECT_EQ(static_cast<int32_t>(d.originX()), 0);
  frame->routeCommand(274);
  frame->routeCommand(271);
  EXPECT_EQ(d.zoom(), 1);
  frame->routeCommand(283);
  frame->routeCommand(272);
  EXPECT_EQ(d.zoom(), 10);
}

TEST_F(FrameTest, EachChartKeepsItsZoomAndActivationFollowsRealChangesOnly) {
  ChartChildWindow* a = build(Sample("descendant.txt"));
  frame->routeCommand(276);  // 3:1 for a
  ChartChildWindow* b = build(Sample("timeline.txt"));
  ASSERT_TRUE(a && b);
  // Each strip shows its own chart's mode.
  EXPECT_EQ(a->statusStrip()->modeText(), "Single");
  EXPECT_EQ(b->statusStrip()->modeText(), "Birth Date");
  frame->routeCommand(279);  // 6:1 for b
  EXPECT_EQ(docOf(a).zoom(), 3);
  EXPECT_EQ(docOf(b).zoom(), 6);

  // Focus leaving for a dialog reports no active window: nothing changes.
  emit frame->mdiArea()->subWindowActivated(nullptr);
  EXPECT_EQ(activeChildWindow(), b);
  EXPECT_EQ(CurrentDocHandle(), b->doc());

  b->view()->verticalScrollBar()->setValue(40);
  frame->mdiArea()->setActiveSubWindow(a);
  QApplication::processEvents();
  ASSERT_EQ(activeChildWindow(), a);
  EXPECT_EQ(CurrentDocHandle(), a->doc());
  EXPECT_EQ(docOf(a).zoom(), 3);
  EXPECT_EQ(docOf(b).zoom(), 6);
  frame->mdiArea()->setActiveSubWindow(b);
  QApplication::processEvents();
  // Activation shows the chart's top-left corner.
  EXPECT_EQ(b->view()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(static_cast<int32_t>(docOf(b).originY()), 0);
}

// The keys scroll the view of the active chart: an inch a line, the view
// less 20 pixels a page, End to the bottom, Home to the top-left corner.
TEST_F(FrameTest, KeysScrollTheChartView) {
  ChartChildWindow* child = build(Sample("timeline.txt"));
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  ChartView* v = child->view();
  QScrollBar* hb = v->horizontalScrollBar();
  QScrollBar* vb = v->verticalScrollBar();
  ASSERT_GT(vb->maximum(), 400);
  ASSERT_GT(hb->maximum(), 100);
  EXPECT_EQ(QApplication::focusWidget(), v);
  QTest::keyClick(v, Qt::Key_Down);
  EXPECT_EQ(vb->value(), 72);
  QTest::keyClick(v, Qt::Key_Right);
  EXPECT_EQ(hb->value(), 72);
  QTest::keyClick(v, Qt::Key_PageDown);
  EXPECT_EQ(vb->value(), std::min(vb->maximum(), 72 + v->viewport()->height() - 20));
  QTest::keyClick(v, Qt::Key_End);
  EXPECT_EQ(vb->value(), vb->maximum());
  QTest::keyClick(v, Qt::Key_PageUp);
  EXPECT_EQ(vb->value(), vb->maximum() - (v->viewport()->height() - 20));
  QTest::keyClick(v, Qt::Key_Home);
  EXPECT_EQ(vb->value(), 0);
  EXPECT_EQ(hb->value(), 0);
  // The stored origin follows the bars.
  QTest::keyClick(v, Qt::Key_Down);
  EXPECT_EQ(docOf(child).originY(), 72u * docOf(child).zoom());
}

// The only chart fills the work area; more charts open and cascade at sizes
// that fit it, never below two thirds of it.
TEST_F(FrameTest, ChartWindowsFitTheWorkArea) {
  ChartChildWindow* first = build(Sample("descendant.txt"));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isMaximized());
  first->showNormal();
  ChartChildWindow* second = build(Sample("pedigree.txt"));
  ChartChildWindow* third = build(Sample("timeline.txt"));
  ASSERT_TRUE(second && third);
  const QRect area = frame->mdiArea()->viewport()->rect();
  for (ChartChildWindow* c : {second, third}) EXPECT_TRUE(area.contains(c->geometry()));
  frame->routeCommand(901);
  QApplication::processEvents();
  QList<QPoint> corners;
  for (ChartChildWindow* c : {first, second, third}) {
    EXPECT_FALSE(c->isMaximized());
    EXPECT_GE(c->width(), area.width() * 2 / 3);
    EXPECT_GE(c->height(), area.height() * 2 / 3);
    EXPECT_TRUE(area.contains(c->geometry()));
    EXPECT_FALSE(corners.contains(c->pos()));
    corners << c->pos();
  }
}
