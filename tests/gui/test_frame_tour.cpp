// A walk through the program on a real display, saving what the frame shows:
// QUORREL_TOUR_DIR=/some/dir QT_QPA_PLATFORM=xcb xvfb-run -a test_gui
//   --gtest_filter=FrameTour.*
// Skipped unless QUORREL_TOUR_DIR is set.
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>

#include "gui/test_frame_support.h"
#include "shell/about.h"
#include "shell/welcome.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/status_strip.h"

using namespace q;
using namespace q::test;

class FrameTour : public FrameTest {};

TEST_F(FrameTour, OpenZoomScrollAndClose) {
  QString dir = qEnvironmentVariable("QUORREL_TOUR_DIR");
  // GTEST_SKIP returns from the test body at once, but SetUp has run by then, so even a skipped
  // tour builds and shows a frame.
  if (dir.isEmpty()) GTEST_SKIP() << "QUORREL_TOUR_DIR not set";
  int shot = 0;
  // The predicate never holds, so each picture waits the full 300 ms while events run and pending
  // paints get done. The counter is padded to two digits to keep the files in order: the first
  // call saves 01-empty.png.
  auto snap = [&](const char* what) {
    SpinUntil([] { return false; }, 300);
    QString name = QStringLiteral("%1/%2-%3.png").arg(dir).arg(++shot, 2, 10, QChar('0')).arg(what);
    EXPECT_TRUE(frame->grab().save(name)) << name.toStdString();
  };
  snap("empty");
  EXPECT_TRUE(WelcomePicture().save(dir + "/welcome.png"));
  AboutBox about(frame);
  about.adjustSize();
  EXPECT_TRUE(about.grab().save(dir + "/about.png"));
  ChartChildWindow* a = build(Sample("descendant.txt"));
  ASSERT_NE(a, nullptr);
  a->showMaximized();
  snap("descendant");
  // The strip close up (four times), and its zoom pop-up.
  auto strip = [&](ChartChildWindow* c, const char* what) {
    QImage img = c->statusStrip()->grab().toImage();
    QString name = QStringLiteral("%1/strip-%2.png").arg(dir, what);
    // Both sides grow fourfold by plain pixel repetition, so a 300 x 20 strip is saved as 1200 x
    // 80 with its pixels still distinct.
    EXPECT_TRUE(img.scaled(img.size() * 4).save(name)) << name.toStdString();
    std::unique_ptr<QMenu> menu = c->statusStrip()->popupFor(StatusStrip::Field::Mode);
    // The menu is grabbed without being shown, so it has to be given its size by hand first.
    menu->adjustSize();
    EXPECT_TRUE(menu->grab().save(QStringLiteral("%1/strip-%2-modes.png").arg(dir, what)));
  };
  strip(a, "tree");
  frame->routeCommand(275);  // 2:1
  snap("zoom2");
  a->view()->horizontalScrollBar()->setValue(100);
  a->view()->verticalScrollBar()->setValue(60);
  snap("scrolled");
  a->showNormal();
  ChartChildWindow* b = build(Sample("timeline.txt"));
  ASSERT_NE(b, nullptr);
  strip(b, "timeline");
  frame->routeCommand(902);  // Tile
  snap("two-charts");
  // The answers must be queued before the command that asks for them; two charts are open at this
  // point.
  messages.ui.answers = {7, 7};
  frame->routeCommand(903);
  SpinUntil([&] { return frame->charts().isEmpty(); });
  snap("closed");
  EXPECT_TRUE(frame->charts().isEmpty());
}
