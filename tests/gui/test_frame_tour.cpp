// A walk through the program on a real display, saving what the frame shows:
// QUORREL_TOUR_DIR=/some/dir QT_QPA_PLATFORM=xcb xvfb-run -a test_gui
//   --gtest_filter=FrameTour.*
// Skipped unless QUORREL_TOUR_DIR is set.
#include <QMdiArea>
#include <QScrollBar>

#include "gui/test_frame_support.h"
#include "view/chart_child.h"
#include "view/chart_view.h"

using namespace q;
using namespace q::test;

class FrameTour : public FrameTest {};

TEST_F(FrameTour, OpenZoomScrollAndClose) {
  QString dir = qEnvironmentVariable("QUORREL_TOUR_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "QUORREL_TOUR_DIR not set";
  int shot = 0;
  auto snap = [&](const char* what) {
    SpinUntil([] { return false; }, 300);
    QString name = QStringLiteral("%1/%2-%3.png").arg(dir).arg(++shot, 2, 10, QChar('0')).arg(what);
    EXPECT_TRUE(frame->grab().save(name)) << name.toStdString();
  };
  snap("empty");
  ChartChildWindow* a = build(Sample("descendant.txt"));
  ASSERT_NE(a, nullptr);
  a->showMaximized();
  snap("descendant");
  frame->routeCommand(275);  // 2:1
  snap("zoom2");
  a->view()->horizontalScrollBar()->setValue(100);
  a->view()->verticalScrollBar()->setValue(60);
  snap("scrolled");
  a->showNormal();
  ChartChildWindow* b = build(Sample("timeline.txt"));
  ASSERT_NE(b, nullptr);
  frame->routeCommand(902);  // Tile
  snap("two-charts");
  messages.ui.answers = {7, 7};
  frame->routeCommand(903);
  SpinUntil([&] { return frame->charts().isEmpty(); });
  snap("closed");
  EXPECT_TRUE(frame->charts().isEmpty());
}
