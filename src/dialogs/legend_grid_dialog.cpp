/*
 * Edits the legend and grid settings of a timeline chart on a byte copy of its header. Popup
 * choices go into the copy as they are made, while the number fields and the font are read only on
 * OK. After OK the events are compared with the new span to choose the undo record, and then the
 * copy is written back. RunLegendGridCommand wraps this, applies the stored settings and marks the
 * chart modified.
 */
#include "dialogs/legend_grid_dialog.h"

#include <cstring>

#include "controls/pickers.h"
#include "controls/popup_list.h"
#include "dialogs/perspective_dialog_kit.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "foundation/memory.h"
#include "foundation/record_list.h"
#include "timeline/legend.h"
#include "timeline/timeline_layout.h"
#include "tree/undo.h"

namespace q {
namespace {

using namespace timeline_dialogs;

enum : int {
  kFont = 103,
  kSize = 104,
  kFirst = 105,
  kLast = 107,
  kYearLines = 109,
  kLabelYears = 110,
  kBoldYears = 111,
  kEvery = 112,
};

// Registers the three interval menus on the first call only; the static flag makes later openings
// of the dialog skip it. The numbers 151 to 153 are the ones handed to PickNumber below. Menu 152,
// for the labelled years, has no "None" entry.
void RegisterIntervalMenus() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterPopupMenu(151, {"None", "5", "10", "25", "50"});
  RegisterPopupMenu(152, {"10", "25", "50", "100"});
  RegisterPopupMenu(153, {"None", "10", "25", "50", "100"});
}

QString IntervalText(int value) {
  return value == 0 ? QStringLiteral("None") : QString::number(value);
}

}  // namespace

int LegendGridDialog(QWidget* owner) {
  ChartDocRef doc = CurrentDoc();
  uint8_t copy[TimelineHeader::kSize];
  {
    // The lock lives only in this block, so the header is not held locked while the dialog waits
    // for the user. A failed lock is answered like Cancel.
    TimelineHeaderLock lock(doc);
    if (!lock) return 2;
    std::memcpy(copy, lock->p, sizeof copy);
  }
  RegisterIntervalMenus();
  TimelineHeader t(copy);
  const YearRange bars = BarYearRange();
  // Upper limit of the "Every" field; without a box list it is 0.
  const int32_t n = doc.boxes() ? ListCount(doc.boxes()) : 0;
  // Without dated bars any year of the legend's range will do. The fields
  // also take in the chart's own years (SetNumber), so that a chart reaching
  // before 100 or after 2200 can be confirmed as it is.
  const long firstMax = bars.empty() ? 2200 : bars.first;
  // With dated bars from 1850 to 1990, First Year is given the range 100 to 1850 and Last Year
  // 1990 to 2200, which steers the span towards covering the bars.
  const long lastMin = bars.empty() ? 100 : bars.last;
  static const DialogSpec table{143,
                                "Legend/Grid",
                                210,
                                150,
                                {
                                    {100, ControlKind::Label, "First Year:", 8, 8, 50, 10},
                                    NumberSpec(kFirst, 60, 6),
                                    {106, ControlKind::Label, "Last Year:", 108, 8, 50, 10},
                                    NumberSpec(kLast, 160, 6),
                                    {101, ControlKind::Label, "Year Lines:", 8, 28, 50, 10},
                                    PopupSpec(kYearLines, 60, 28),
                                    {102, ControlKind::Label, "Label Years:", 8, 44, 50, 10},
                                    PopupSpec(kLabelYears, 60, 44),
                                    {108, ControlKind::Label, "Bold Years:", 8, 60, 50, 10},
                                    PopupSpec(kBoldYears, 60, 60),
                                    {113, ControlKind::Label, "Font:", 8, 78, 50, 10},
                                    {kFont, ControlKind::Combo, "", 60, 76, 100, 14},
                                    {114, ControlKind::Label, "Size:", 8, 94, 50, 10},
                                    PopupSpec(kSize, 60, 94),
                                    {115, ControlKind::Label, "Every:", 8, 112, 50, 10},
                                    NumberSpec(kEvery, 60, 110),
                                    {116, ControlKind::Label, "bars.", 105, 112, 30, 10},
                                    {2, ControlKind::Button, "Cancel", 110, 130, 44, 14},
                                    {1, ControlKind::DefaultButton, "OK", 158, 130, 44, 14},
                                }};
  auto logic = [&](DialogHost& d, int command) -> int {
    switch (command) {
      case kDialogInit:
        SetNumber(d, kFirst, 100, firstMax, t.firstYear());
        SetNumber(d, kLast, lastMin, 2200, t.lastYear());
        SetNumber(d, kEvery, 0, n, t.gridEveryBars());
        FillFonts(d, kFont, t.legendFontNumber());
        // Opening the dialog also needs the popup texts. The number fields and the font list are
        // filled only above, so a refresh after a popup choice does not overwrite years the user
        // has typed but not yet confirmed.
        [[fallthrough]];
      case kDialogRefresh:
        SetPopupText(d, kYearLines, IntervalText(t.yearLinesEvery()));
        SetPopupText(d, kLabelYears, IntervalText(t.labelYearsEvery()));
        SetPopupText(d, kBoldYears, IntervalText(t.boldYearsEvery()));
        SetPopupText(d, kSize, SizeText(t.legendPointSize()));
        return 0;
      case kYearLines:
        t.yearLinesEvery() =
            static_cast<uint16_t>(PickNumber(d.control(command), 151, t.yearLinesEvery()));
        return kDialogRefresh;
      case kLabelYears:
        t.labelYearsEvery() =
            static_cast<uint16_t>(PickNumber(d.control(command), 152, t.labelYearsEvery()));
        return kDialogRefresh;
      case kBoldYears:
        t.boldYearsEvery() =
            static_cast<uint16_t>(PickNumber(d.control(command), 153, t.boldYearsEvery()));
        return kDialogRefresh;
      case kSize:
        t.legendPointSize() = static_cast<int16_t>(PickSizeAt(d, kSize, t.legendPointSize()));
        return kDialogRefresh;
      case 1: {
        long first = 0, last = 0, every = 0;
        // All three numbers must pass before one of them is stored. The first that fails ends the
        // test, returns 0 and leaves the copy's years and bar interval as they were.
        if (!CheckedNumber(d, kFirst, first) || !CheckedNumber(d, kLast, last) ||
            !CheckedNumber(d, kEvery, every))
          return 0;
        t.firstYear() = static_cast<int16_t>(first);
        t.lastYear() = static_cast<int16_t>(last);
        t.gridEveryBars() = static_cast<int16_t>(every);
        t.legendFontNumber() = static_cast<uint16_t>(ChosenFont(d, kFont, t.legendFontNumber()));
        return 1;
      }
      case 2: return 2;
      default: return 0;
    }
  };
  DialogHost dialog(table, logic, owner);
  // Every result but OK drops the copy, including popup choices already written to it.
  if (dialog.run() != 1) return 2;
  // A span that leaves perspectives out removes them: that one step can be
  // undone. Other changes of the legend cannot.
  bool drops = false;
  if (doc.events()) {
    ListBinding events(doc.events());
    for (int32_t i = 0; i < events.count(); ++i) {
      const uint8_t* rec = events[i];
      // Missing entries and records whose leading 16-bit word is below kEventFixedSize are passed
      // over before a year is read from them.
      if (!rec || rdI16(rec, 0) < kEventFixedSize) continue;
      const int32_t year = EventRecord(events[i]).year();
      // Both ends belong to the span: with 1800 to 1950, an event of 1800 or 1950 stays, while one
      // of 1799 or 1951 sets drops. Once set, it remains set for the rest of the loop.
      drops = drops || year < t.firstYear() || year > t.lastYear();
    }
  }
  // Recorded before the header is overwritten, while the document still holds the old span.
  RecordUndo(0, drops ? kUndoDeletePerspective : kUndoNone);
  {
    TimelineHeaderLock lock(doc);
    if (!lock) return 2;
    // The whole header is replaced, not just the edited fields, so a change made to it elsewhere
    // since the copy was taken would be lost.
    std::memcpy(lock->p, copy, sizeof copy);
  }
  // The chosen legend font also goes into the preferences.
  prefs().fields().legendFontNumber() = t.legendFontNumber();
  return 1;
}

bool RunLegendGridCommand(QWidget* owner) {
  if (LegendGridDialog(owner) != 1) return false;
  // Must follow the dialog, which has stored the new header by the time it returns 1.
  ApplyLegendSettings();
  CurrentDoc().modified() = 1;
  return true;
}

}  // namespace q
