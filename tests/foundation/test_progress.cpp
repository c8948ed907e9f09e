#include <gtest/gtest.h>

#include "foundation/progress.h"
#include "support/test_ports.h"

using namespace q;

TEST(Progress, StepsAnswerEscOnlyForAnOpenCancellableWindow) {
  test::ScopedUi ui;
  ui.ui.cancelAtStep = 1;
  EXPECT_EQ(ProgressStep(0), 0);  // no window: the port is not even asked
  EXPECT_EQ(ui.ui.progressSteps, 0);

  ProgressOpen(kProgressOptimizing, 10, false);
  EXPECT_EQ(ProgressStep(1), 0);  // Esc seen, but the window cannot cancel
  ProgressClose();

  ui.ui.progressSteps = 0;
  ui.ui.cancelAtStep = 2;
  {
    ProgressScope scope(kProgressDrawingBoxes, 5, true);
    EXPECT_TRUE(ProgressIsOpen());
    EXPECT_EQ(ProgressStep(1), 0);
    EXPECT_EQ(ProgressStep(2), 1);
  }
  EXPECT_FALSE(ProgressIsOpen());
  EXPECT_EQ(ui.ui.progressCloses, 2);
  EXPECT_EQ(ui.ui.progressOpened,
            (std::vector<std::string>{"Optimizing chart...", "Drawing boxes..."}));
}

TEST(Progress, FillWidthScalesWithoutOverflow) {
  struct Case {
    int width;
    int64_t position, total;
    int fill;
  };
  const Case cases[] = {
      {193, 0, 100, 0},                   // empty bar at the start
      {193, 50, 100, 96},                 // truncating
      {193, 1500000000, 3000000000, 96},  // large totals: still half
      {193, 2147483647, 2147483647, 193},
      {193, 200, 100, 193},  // never past the end
      {193, 5, 0, 0},        // unknown total: no fill (stripes instead)
      {0, 5, 10, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressFillWidth(c.width, c.position, c.total), c.fill)
        << c.position << "/" << c.total;
}
