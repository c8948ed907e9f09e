/*
 * Runs a layout as one undoable step. An undo record is taken first, chart kind and orientation
 * choose the routine, and its result goes with the record to FinishLayout, which commits it or
 * takes it back. The start commands follow the same path with no keys held, and one of them also
 * resets the box styles within the step.
 */
#include "tree/start_commands.h"

#include "document/chart_doc.h"
#include "foundation/commands.h"
#include "tree/hourglass_layout.h"
#include "tree/tree_layout.h"
#include "tree/undo.h"

namespace q {
namespace {

std::function<void(BoxRecord)>& measurer() {
  static std::function<void(BoxRecord)> m;
  return m;
}

// Shift swaps the spaced and the compact Left-To-Right: Single Page Pedigree is compact by
// default, the other kinds that get this far are spaced. Ctrl matters only to the hourglass, and
// Waterfall ignores both.
int runRoutine(uint16_t kind, int orientation, bool shift, bool ctrl) {
  switch (orientation) {
    case kWaterfall: return LayoutWaterfall();
    case kTopToBottom:
      if (kind == kEnhancedHourglass) return LayoutHourglassTopToBottom(ctrl);
      if (kind == kPedigreeWithSiblings) return LayoutSiblingsTopToBottom();
      return LayoutTopToBottom();
    default:
      if (kind == kEnhancedHourglass) return LayoutHourglassLeftToRight(ctrl);
      if (kind == kPedigreeWithSiblings) return LayoutSiblingsLeftToRight();
      if (kind == kSinglePagePedigree)
        return shift ? LayoutLeftToRight(true) : LayoutLeftToRightCompact(false);
      return shift ? LayoutLeftToRightCompact(true) : LayoutLeftToRight(false);
  }
}

void resetBoxStyles() {
  ChartDocRef doc = CurrentDoc();
  ListBinding boxes(doc.boxes());
  for (int32_t i = 0; i < boxes.count(); ++i) {
    uint8_t* p = boxes[i];
    if (!p) continue;
    BoxRecord b(p);
    b.shadowDepth() = 1;
    b.textStyle().otherPointSize() = 9;
    b.textStyle().firstPointSize() = 9;
    b.textStyle().firstLineBold() = 0;
    b.textStyle().centered() = 0;
    // Measured last, so that the measurer sees the new 9-point style.
    if (measurer()) measurer()(b);
  }
}

}  // namespace

void SetBoxMeasurer(std::function<void(BoxRecord)> measure) { measurer() = std::move(measure); }

// Pairs go by what a command runs, not by its name: StartHourglass resets styles and lays out
// Left-To-Right, while StartTopToBottom reaches the hourglass routine through the chart kind.
int StartCommandForKind(uint16_t kind) {
  switch (kind) {
    case kDescendant: return Id(CommandId::StartWaterfall);
    case kPedigree: return Id(CommandId::StartLeftToRight);
    case kSinglePagePedigree: return Id(CommandId::StartHourglass);
    case kEnhancedHourglass: return Id(CommandId::StartTopToBottom);
    case kPedigreeWithSiblings: return Id(CommandId::StartSiblings);
    default: return 0;
  }
}

int RunLayoutCommand(int orientation, bool shift, bool ctrl) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.boxes() || IsTimelineKind(doc.chartKind())) return 0;
  MemHandle undo = TakeUndo(0, kUndoRedrawChart, false);
  // A refused or cancelled layout still counts as handled, so the return value does not tell
  // success.
  int result = runRoutine(doc.chartKind(), orientation, shift, ctrl);
  FinishLayout(result, undo);
  return 1;
}

int RunStartCommand(int command) {
  ChartDocRef doc = CurrentDoc();
  if (!kTreeStartCommands.contains(command)) return 0;
  if (!doc || !doc.boxes() || IsTimelineKind(doc.chartKind())) return 0;
  switch (command) {
    case Id(CommandId::StartTopToBottom): return RunLayoutCommand(kTopToBottom, false, false);
    case Id(CommandId::StartWaterfall): return RunLayoutCommand(kWaterfall, false, false);
    case Id(CommandId::StartLeftToRight): return RunLayoutCommand(kLeftToRight, false, false);
    case Id(CommandId::StartHourglass): {
      // The style reset belongs to the step, so it is undone with the layout.
      MemHandle undo = TakeUndo(0, kUndoRedrawChart, false);
      resetBoxStyles();
      int result = runRoutine(doc.chartKind(), kLeftToRight, false, false);
      // FinishLayout would just free the record, taking a refusal to mean that nothing changed.
      // The styles did change, so the record is applied instead.
      if (result == kLayoutRefused && undo) {
        ApplyUndo(undo, false);  // take the style reset back as well
        return 1;
      }
      FinishLayout(result, undo);
      return 1;
    }
    default: {
      MemHandle undo = TakeUndo(0, kUndoRedrawChart, false);
      FinishLayout(LayoutSiblingsLeftToRight(), undo);
      return 1;
    }
  }
}

}  // namespace q
