/*
 * Lets the user choose one font and one size for the bar names of a timeline. The dialog works on
 * a private copy of the timeline header, and only OK writes that copy back to the document. The
 * command then lays the bars out again, repaints, fits the heights and clears undo, in that order.
 */
#include "dialogs/timeline_fonts_dialog.h"

#include <cstring>

#include "dialogs/perspective_dialog_kit.h"
#include "document/chart_doc.h"
#include "foundation/commands.h"
#include "timeline/timeline_layout.h"
#include "tree/chart_commands.h"
#include "tree/layout_hooks.h"
#include "tree/undo.h"

namespace q {

// The text size field, a popup.
constexpr int kTextSizeButton = 104;

using namespace timeline_dialogs;

int TimelineFontsDialog(QWidget* owner) {
  ChartDocRef doc = CurrentDoc();
  uint8_t copy[TimelineHeader::kSize];
  {
    // Held just for the copy, so this lock does not span the dialog; storing takes a second one. A
    // failed lock reports 2, the same as Cancel, and the command then does nothing more.
    TimelineHeaderLock lock(doc);
    if (!lock) return 2;
    std::memcpy(copy, lock->p, sizeof copy);
  }
  TimelineHeader t(copy);
  static const DialogSpec table{146,
                                "Fonts",
                                200,
                                70,
                                {
                                    {100, ControlKind::Label, "Text Font:", 8, 8, 50, 10},
                                    {103, ControlKind::Combo, "", 60, 6, 130, 14},
                                    {101, ControlKind::Label, "Text Size:", 8, 28, 50, 10},
                                    PopupSpec(kTextSizeButton, 60, 28),
                                    {2, ControlKind::Button, "Cancel", 98, 50, 44, 14},
                                    {1, ControlKind::DefaultButton, "OK", 146, 50, 44, 14},
                                }};
  auto logic = [&](DialogHost& d, int command) -> int {
    switch (command) {
      // The fall-through shows the starting size the same way as after a pick.
      case kDialogInit: FillFonts(d, 103, t.textFontNumber()); [[fallthrough]];
      case kDialogRefresh: SetPopupText(d, kTextSizeButton, SizeText(t.textPointSize())); return 0;
      case kTextSizeButton: {
        const int size = PickSizeAt(d, kTextSizeButton, t.textPointSize());
        // A result of 0 or 1 keeps the old size; 12 goes into the copy at once and the refresh
        // shows it.
        if (size > 1) t.textPointSize() = static_cast<uint16_t>(size);
        return kDialogRefresh;
      }
      case 1:
        // Unlike the size, the font is read from its control only on OK.
        t.textFontNumber() = static_cast<uint16_t>(ChosenFont(d, 103, t.textFontNumber()));
        return 1;
      case 2: return 2;
      default: return 0;
    }
  };
  DialogHost dialog(table, logic, owner);
  if (dialog.run() != 1) return 2;
  TimelineHeaderLock lock(doc);
  if (!lock) return 2;
  // Writes back the whole header, so nothing else may change it while the dialog is open.
  std::memcpy(lock->p, copy, sizeof copy);
  return 1;
}

bool RunTimelineFontsCommand(QWidget* owner) {
  if (TimelineFontsDialog(owner) != 1) return false;
  LayoutTimeline(WidestBarName());
  chartView().repaint();
  // New sizes change every row: the area is fitted to them, and since the
  // fonts themselves cannot be undone, neither can that.
  ChartCommand(Id(CommandId::OptimizeHeight));
  CurrentDoc().modified() = 1;
  // Comes after the height command, so that no step recorded by it stays undoable.
  RecordUndo(0, kUndoNone);
  return true;
}

}  // namespace q
