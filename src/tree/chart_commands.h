// The chart command dispatcher: the Edit, Tree, Timeline and View commands
// of a chart window and the commands the program posts to itself, carried
// out on the current document. Each command takes its undo record first and
// asks the view (through chartView()) to repaint or reset afterwards.
#pragma once
#include <cstdint>

namespace q {

// The keys held when the command came (posted commands hold none).
struct CommandKeys {
  bool shift = false;
  bool ctrl = false;
};

// 1 when the command was handled, 0 when it is not a chart command here
// (or needs a dialog that this build does not have); the caller then tries
// its other handlers.
int ChartCommand(int command, CommandKeys keys = {});
// Whether ChartCommand carries out `command` in this build.
bool ChartCommandHandles(int command);

// Set Width and Bar Height with a value the user typed ("Other...").
void SetTimelineWidthInPages(int32_t pages);
void SetTimelineBarHeight(uint16_t height);

// The two defaults the commands remember for later charts.
int16_t LastBorderCode();
uint16_t LastTreeShadowDepth();

}  // namespace q
