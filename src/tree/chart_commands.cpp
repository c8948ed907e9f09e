#include "tree/chart_commands.h"

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "document/records.h"
#include "foundation/bytes.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "foundation/record_list.h"
#include "timeline/perspectives.h"
#include "timeline/timeline_layout.h"
#include "tree/adjust.h"
#include "tree/layout_hooks.h"
#include "tree/start_commands.h"
#include "tree/undo.h"

namespace q {
namespace {

constexpr int kBusyCursor = -1;
constexpr int kNormalCursor = 0;

bool isRange(int c, int first, int last) { return c >= first && c <= last; }

// Runs f on every record of `list` whose fixed part is all there.
template <class F>
void forEachRecord(ListHandle list, int16_t fixedSize, F f) {
  if (!list) return;
  ListBinding b(list);
  for (int32_t i = 0; i < b.count(); ++i) {
    uint8_t* p = b[i];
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
  chartView().refreshMenus();
  changed(d);
}

void setBorders(ChartDocRef d, int16_t code) {
  d.cgBorderWidth() = static_cast<uint16_t>(code);
  wrU16(prefs().bytes, kPrefBorderWidth, static_cast<uint16_t>(code));
  forEachRecord(d.boxes(), kBoxFixedSize, [&](uint8_t* p) { BoxRecord(p).borderWidth() = code; });
  changedEveryBox(d);
}

void setShadowDepth(ChartDocRef d, uint16_t depth) {
  if (IsTimelineKind(d.chartKind())) {
    if (d.timeline() && MemSize(d.timeline()) >= TimelineHeader::kSize) {
      TimelineHeader(MemLock(d.timeline())).barShadowDepth() = depth;
      MemUnlock(d.timeline());
    }
    forEachRecord(d.boxes(), kBarFixedSize,
                  [&](uint8_t* p) { TimelineBarRecord(p).shadowDepth() = depth; });
  } else {
    wrU16(prefs().bytes, kPrefShadowDepth, depth);
    forEachRecord(d.boxes(), kBoxFixedSize,
                  [&](uint8_t* p) { BoxRecord(p).shadowDepth() = depth; });
  }
  changedEveryBox(d);
}

// Set Width and Optimize Height: the area sized, the bars laid out again
// for the widest name, the perspectives following the area.
void resizeTimeline(ChartDocRef d, int32_t pages, bool optimizeHeight) {
  ui().setBusyCursor(kBusyCursor);
  SetTimelineSize(pages, optimizeHeight);
  LayoutTimeline(WidestBarName());
  RepositionPerspectives();
  chartView().resetChartView(false);
  changed(d);
  ui().setBusyCursor(kNormalCursor);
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
  d.dragMode() = static_cast<uint16_t>(command - 330);
  chartView().refreshMenus();
  SortBars(command, descending);
  LayoutTimeline(0);
  changedEveryBox(d);
}

void deleteAllPerspectives(ChartDocRef d) {
  if (ShowMessage(kMsgDeleteAllPerspectives) != kButtonOk) return;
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
    case 201:
    case 202:
    case 203: RunLayoutCommand(c - 200, keys.shift, keys.ctrl); return 1;
    case 212: {
      MemHandle undo = TakeUndo(0, kUndoRedrawChart, false);
      ui().setBusyCursor(kBusyCursor);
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
      ui().setBusyCursor(kNormalCursor);
      return 1;
    }
    default: break;
  }
  if (isRange(c, 231, 234)) {
    RecordUndo(0, kUndoTrimBoxes);
    d.trimMode() = static_cast<uint16_t>(c - 230);
    chartView().refreshMenus();
    ApplyTrim();
    changed(d);
  } else if (c == 251 || isRange(c, 253, 255)) {
    setBorders(d, static_cast<int16_t>(c == 251 ? -1 : c - 253));
  }
  return 1;
}

int timelineCommand(ChartDocRef d, int c, CommandKeys keys) {
  if (c == 309) {
    RecordUndo(0, kUndoSizeLegend);
    resizeTimeline(d, 0, true);
  } else if (isRange(c, 361, 365)) {
    RecordUndo(0, kUndoSizeLegend);
    resizeTimeline(d, c - 360, false);
  } else if (isRange(c, 381, 385)) {
    setBarHeight(d, static_cast<uint16_t>(c - 373));
  } else if (isRange(c, 331, 335)) {
    sortBars(d, c, keys.shift);
  } else if (c == 353) {
    deleteAllPerspectives(d);
  }
  return 1;
}

bool isTreeCommand(int c) {
  return isRange(c, 201, 203) || c == 212 || isRange(c, 231, 234) || c == 251 ||
         isRange(c, 253, 255);
}

bool isTimelineCommand(int c) {
  return c == 309 || isRange(c, 361, 365) || isRange(c, 381, 385) || isRange(c, 331, 335) ||
         c == 353;
}

}  // namespace

bool ChartCommandHandles(int c) {
  return c == 151 || c == 155 || c == 156 || isRange(c, 181, 185) || c == 213 || c == 704 ||
         c == 261 || isRange(c, 263, 269) || isRange(c, 601, 606) || c == 2000 ||
         isTreeCommand(c) || isTimelineCommand(c);
}

int ChartCommand(int c, CommandKeys keys) {
  ChartDocRef d = CurrentDoc();
  if (!d || !ChartCommandHandles(c)) return 0;
  const bool timeline = IsTimelineKind(d.chartKind());
  if (c == 151) {
    UndoLastStep();
  } else if (isRange(c, 181, 185)) {
    d.dragMode() = static_cast<uint16_t>(c - 180);
    chartView().refreshMenus();
  } else if (c == 155) {
    RecordUndo(0, kUndoMoveChart);
    CenterChart(false);
    chartView().resetChartView(false);
    changed(d);
  } else if (c == 156) {
    RecordUndo(0, kUndoMoveChart);
    MoveChartTopLeft();
    chartView().resetChartView(true);
    changed(d);
  } else if (c == 213 || c == 704) {
    chartView().scrollToSourceBox();
  } else if (c == 261 || isRange(c, 263, 269)) {
    setShadowDepth(d, static_cast<uint16_t>(c == 261 ? 0 : c - 262));
  } else if (c == 606) {
    timelineStart(d);
  } else if (isRange(c, 601, 605)) {
    RunStartCommand(c);
  } else if (c == 2000) {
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

int16_t LastBorderCode() { return static_cast<int16_t>(rdU16(prefs().bytes, kPrefBorderWidth)); }
uint16_t LastTreeShadowDepth() { return rdU16(prefs().bytes, kPrefShadowDepth); }

void SetTimelineWidthInPages(int32_t pages) {
  ChartDocRef d = CurrentDoc();
  if (!d || !IsTimelineKind(d.chartKind()) || pages <= 0) return;
  RecordUndo(0, kUndoSizeLegend);
  resizeTimeline(d, pages, false);
}

void SetTimelineBarHeight(uint16_t height) {
  ChartDocRef d = CurrentDoc();
  if (!d || !IsTimelineKind(d.chartKind())) return;
  setBarHeight(d, height);
}

}  // namespace q
