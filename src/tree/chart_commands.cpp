/*
 * Turns a command number into a change of the current chart. ChartCommand turns away commands of
 * other layers, handles those common to trees and timelines itself, and passes the rest to
 * treeCommand or timelineCommand according to the chart kind. The helpers mostly share one order:
 * secure an undo step, change the header, preferences or records, lay out again where sizes
 * changed, then reset or repaint the view through chartView(). Changes written into every box
 * without an undo step of their own clear the pending step instead.
 */
#include "tree/chart_commands.h"

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "document/records.h"
#include "foundation/bytes.h"
#include "foundation/commands.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "foundation/record_list.h"
#include "timeline/perspectives.h"
#include "timeline/timeline_layout.h"
#include "tree/adjust.h"
#include "tree/command_table.h"
#include "tree/layout_hooks.h"
#include "tree/start_commands.h"
#include "tree/undo.h"

namespace q {
namespace {

// Runs f on every record of `list` whose fixed part is all there.
template <class F>
void forEachRecord(ListHandle list, int16_t fixedSize, F f) {
  if (!list) return;
  ListBinding b(list);
  for (int32_t i = 0; i < b.count(); ++i) {
    uint8_t* p = b[i];
    // A record's first word is its size. A record shorter than fixedSize would let f write past
    // its end, so it is skipped, as is an empty slot.
    if (p && rdI16(p, 0) >= fixedSize) f(p);
  }
}

void changed(ChartDocRef d) {
  d.modified() = 1;
  chartView().repaint();
}

// A change to every box that has no undo step of its own: the pending step
// would bring the old boxes back over it, so nothing can be undone after it.
void changedEveryBox(ChartDocRef d) {
  RecordUndo(0, kUndoNone);
  // The menus are refreshed after the step is dropped, because whether Undo is enabled depends on
  // it.
  chartView().refreshMenus();
  changed(d);
}

void setBorders(ChartDocRef d, int16_t code) {
  // The code goes to three places: the document's own setting, the preferences that LastBorderCode
  // and the menu mark read, and the boxes already on the chart.
  d.cgBorderWidth() = static_cast<uint16_t>(code);
  prefs().fields().borderWidth() = code;
  forEachRecord(d.boxes(), kBoxFixedSize, [&](uint8_t* p) { BoxRecord(p).borderWidth() = code; });
  changedEveryBox(d);
}

void setShadowDepth(ChartDocRef d, uint16_t depth) {
  if (IsTimelineKind(d.chartKind())) {
    // A timeline keeps its depth in its header and bars, and the preferences stay untouched. The
    // size test keeps the write inside the memory block.
    if (d.timeline() && MemSize(d.timeline()) >= TimelineHeader::kSize) {
      TimelineHeader(MemLock(d.timeline())).barShadowDepth() = depth;
      MemUnlock(d.timeline());
    }
    forEachRecord(d.boxes(), kBarFixedSize,
                  [&](uint8_t* p) { TimelineBarRecord(p).shadowDepth() = depth; });
  } else {
    prefs().fields().shadowDepth() = depth;
    forEachRecord(d.boxes(), kBoxFixedSize,
                  [&](uint8_t* p) { BoxRecord(p).shadowDepth() = depth; });
  }
  changedEveryBox(d);
}

// Set Width and Optimize Height: the area sized, the bars laid out again
// for the widest name, the perspectives following the area.
void resizeTimeline(ChartDocRef d, int32_t pages, bool optimizeHeight) {
  BusyCursor busy;
  SetTimelineSize(pages, optimizeHeight);
  LayoutTimeline(WidestBarName());
  RepositionPerspectives();
  chartView().resetChartView(false);
  changed(d);
}

void setBarHeight(ChartDocRef d, uint16_t height) {
  if (!d.timeline() || MemSize(d.timeline()) < TimelineHeader::kSize) return;
  RecordUndo(0, kUndoSizeLegend);
  TimelineHeader(MemLock(d.timeline())).barHeight() = height;
  MemUnlock(d.timeline());
  LayoutTimeline(WidestBarName());
  RepositionPerspectives();
  chartView().resetChartView(true);
  changed(d);
}

void sortBars(ChartDocRef d, int command, bool descending) {
  // For a timeline the dragMode word holds the sort code instead of a drag mode.
  d.dragMode() = static_cast<uint16_t>(kSortCommands.value(command));
  chartView().refreshMenus();
  SortBars(command, descending);
  LayoutTimeline(0);
  changedEveryBox(d);
}

void deleteAllPerspectives(ChartDocRef d) {
  if (ShowMessage(kMsgDeleteAllPerspectives) != kButtonOk) return;
  // The empty list is made before anything is changed, so running out of memory leaves the
  // perspectives and the pending undo step as they were.
  ListHandle empty = ListCreate(10, 1000, "EVEN");
  if (!empty) {
    ShowMessage(kMsgLowMemory);
    return;
  }
  RecordUndo(0, kUndoDeletePerspective);
  ListDestroy(d.events());
  d.events() = empty;
  chartView().refreshMenus();
  chartView().resetChartView(true);
  changed(d);
}

void timelineStart(ChartDocRef d) {
  if (!RunTimelineStartCommand()) return;
  RecordUndo(0, kUndoNone);
  chartView().resetChartView(false);
  changed(d);
}

int treeCommand(ChartDocRef d, int c, CommandKeys keys) {
  switch (c) {
    case Id(CommandId::TopToBottom):
    case Id(CommandId::Waterfall):
    case Id(CommandId::LeftToRight):
      RunLayoutCommand(kOrientationCommands.value(c), keys.shift, keys.ctrl);
      return 1;
    case Id(CommandId::Squeeze): {
      // The record must be taken before Squeeze rearranges the chart, but it is held aside at
      // first: a nonzero result discards it, while zero frees the document's earlier record before
      // the new one takes its place.
      MemHandle undo = TakeUndo(0, kUndoRedrawChart, false);
      BusyCursor busy;
      if (Squeeze() != 0) {
        // Cancelled: the chart is as it was, so the earlier step stays.
        FreeUndo(undo);
      } else {
        FreeUndo(d.undo());
        d.undo() = undo;
        CenterChart(true);
        chartView().resetChartView(false);
        changed(d);
      }
      return 1;
    }
    default: break;
  }
  if (kTrimCommands.contains(c)) {
    RecordUndo(0, kUndoTrimBoxes);
    d.trimMode() = static_cast<uint16_t>(kTrimCommands.value(c));
    chartView().refreshMenus();
    ApplyTrim();
    changed(d);
  } else if (IsBorderCommand(c)) {
    setBorders(d, static_cast<int16_t>(BorderCodeOf(c)));
  }
  return 1;
}

int timelineCommand(ChartDocRef d, int c, CommandKeys keys) {
  if (c == Id(CommandId::OptimizeHeight)) {
    RecordUndo(0, kUndoSizeLegend);
    // Page count 0 goes with the height flag set; the Width commands pass a real count with the
    // flag clear.
    resizeTimeline(d, 0, true);
  } else if (kWidthCommands.contains(c)) {
    RecordUndo(0, kUndoSizeLegend);
    resizeTimeline(d, kWidthCommands.value(c), false);
  } else if (kBarHeightCommands.contains(c)) {
    setBarHeight(d, static_cast<uint16_t>(kBarHeightCommands.value(c)));
  } else if (kSortCommands.contains(c)) {
    sortBars(d, c, keys.shift);
  } else if (c == Id(CommandId::DeleteAllPerspectives)) {
    deleteAllPerspectives(d);
  }
  return 1;
}

// This test and treeCommand have to name the same commands. One missing here never reaches
// treeCommand, and one accepted here but unknown there does nothing and still returns 1.
bool isTreeCommand(int c) {
  return kOrientationCommands.contains(c) || c == Id(CommandId::Squeeze) ||
         kTrimCommands.contains(c) || IsBorderCommand(c);
}

bool isTimelineCommand(int c) {
  return c == Id(CommandId::OptimizeHeight) || kWidthCommands.contains(c) ||
         kBarHeightCommands.contains(c) || kSortCommands.contains(c) ||
         c == Id(CommandId::DeleteAllPerspectives);
}

}  // namespace

// The core carries out its own commands and the start commands the shell
// passes on.
bool ChartCommandHandles(int c) {
  return IsCommandOfLayer(c, CommandLayer::Chart) || IsCommandOfLayer(c, CommandLayer::Start);
}

// Returns 0 only without a document or for a command of another layer. A tree command in a
// timeline, or the reverse, changes nothing yet returns 1, so the caller does not offer it to its
// other handlers.
int ChartCommand(int c, CommandKeys keys) {
  ChartDocRef d = CurrentDoc();
  if (!d || !ChartCommandHandles(c)) return 0;
  const bool timeline = IsTimelineKind(d.chartKind());
  if (c == Id(CommandId::Undo)) {
    UndoLastStep();
  } else if (kDragModeCommands.contains(c)) {
    d.dragMode() = static_cast<uint16_t>(kDragModeCommands.value(c));
    chartView().refreshMenus();
  } else if (c == Id(CommandId::Center)) {
    RecordUndo(0, kUndoMoveChart);
    CenterChart(false);
    chartView().resetChartView(false);
    changed(d);
  } else if (c == Id(CommandId::TopLeft)) {
    RecordUndo(0, kUndoMoveChart);
    MoveChartTopLeft();
    chartView().resetChartView(true);
    changed(d);
  } else if (c == Id(CommandId::ShowSourcePerson) || c == Id(CommandId::Home)) {
    chartView().scrollToSourceBox();
  } else if (IsShadowCommand(c)) {
    setShadowDepth(d, static_cast<uint16_t>(ShadowDepthOf(c)));
  } else if (c == Id(CommandId::StartTimeline)) {
    timelineStart(d);
  } else if (kTreeStartCommands.contains(c)) {
    RunStartCommand(c);
  } else if (c == Id(CommandId::Refresh)) {
    chartView().repaint();
  } else if (isTreeCommand(c)) {
    // The tree's menu items have no meaning for the bars of a timeline.
    if (!timeline) return treeCommand(d, c, keys);
  } else if (isTimelineCommand(c)) {
    // A tree chart has no timeline area to size or bars to sort.
    if (timeline) return timelineCommand(d, c, keys);
  }
  return 1;
}

int16_t LastBorderCode() { return prefs().fields().borderWidth(); }
uint16_t LastTreeShadowDepth() { return prefs().fields().shadowDepth(); }

void SetTimelineWidthInPages(int32_t pages) {
  ChartDocRef d = CurrentDoc();
  // Counts below 1 are refused before the undo step is recorded, so a useless entry does not
  // replace the pending one.
  if (!d || !IsTimelineKind(d.chartKind()) || pages <= 0) return;
  RecordUndo(0, kUndoSizeLegend);
  resizeTimeline(d, pages, false);
}

void SetTimelineBarHeight(uint16_t height) {
  ChartDocRef d = CurrentDoc();
  if (!d || !IsTimelineKind(d.chartKind())) return;
  // setBarHeight checks the header's size and records the undo step itself, so neither is repeated
  // here.
  setBarHeight(d, height);
}

}  // namespace q
