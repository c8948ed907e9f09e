// The command table: one row for every command the program knows, saying
// where it appears (menu item text, key, the bars that show it), which layer
// carries it out and when its item is enabled and checked. The menu bars, the
// keys, the menu state, every "is this handled" check and the dispatch are
// read from here; a new command is one row plus its handler in its layer.
#pragma once
#include <cstdint>
#include <span>

#include "document/chart_doc.h"
#include "foundation/commands.h"

namespace q {

// The bars a command has an item (or, without text, a key) in.
enum CommandBars : uint8_t {
  kNoBar = 0,
  kFrameBar = 1 << 0,  // no chart open
  kTreeBar = 1 << 1,
  kTimelineBar = 1 << 2,
  kChartBars = kTreeBar | kTimelineBar,
  kAllBars = kFrameBar | kChartBars,
};

// Who carries a command out. The first three are the GUI's: each keeps its
// handlers by id beside it.
enum class CommandLayer : uint8_t {
  Frame,        // the frame window: files, windows, help, graphics out
  ChartWindow,  // the chart window: save, page setup, print, paste
  View,         // the view dispatcher: zoom, the popups, the dialogs
  Chart,        // ChartCommand, here in the core
  Start,        // a new chart's first layout: the shell, then ChartCommand
};

// What the enabled and checked rules look at.
struct CommandState {
  ChartDocRef doc;  // never null when a rule is asked
  bool timelineBar = false;
  bool clipboardHasImage = false;
};

// Whether the item may be chosen in this state (on top of its layer carrying
// the command out at all).
using EnabledRule = bool (*)(const CommandState&);
// The command whose item shows the mark of the setting the item belongs to:
// 0 for none, kKeepMarks to leave the marks as they are.
using MarkRule = int (*)(const CommandState&);
inline constexpr int kKeepMarks = -1;

struct CommandInfo {
  CommandId id;
  CommandLayer layer;
  uint8_t bars = kNoBar;
  const char* text = nullptr;  // UTF-8, with its & letter; null: no item
  // Keys as portable key text, "; " between two; the first is shown in the item.
  const char* keys = nullptr;
  EnabledRule enabled = nullptr;       // null: whenever the layer carries it out
  MarkRule marked = nullptr;           // null: the item has no check mark
  const char* timelineText = nullptr;  // where the timeline bar names it otherwise

  const char* textIn(uint8_t bar) const {
    return bar == kTimelineBar && timelineText ? timelineText : text;
  }
};

std::span<const CommandInfo> CommandTable();
// The row of command `id`, or null.
const CommandInfo* FindCommand(int id);
inline const CommandInfo* FindCommand(CommandId id) { return FindCommand(Id(id)); }
// The layer of `id`, when it has a row of that layer.
bool IsCommandOfLayer(int id, CommandLayer layer);

}  // namespace q
