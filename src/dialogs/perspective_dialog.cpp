/*
 * Provides the dialogs and menu commands for a timeline's perspectives: one dialog for a single
 * event, one for the style of all of them, and commands to add, edit, delete, open and save. Both
 * dialogs work on local copies and write to the document only after OK, when the chosen style also
 * becomes the default of the document and the program. They leave the undo record and the modified
 * mark to the calling command. The commands return false when cancelled, and saving a set does so
 * too, because it leaves the chart as it was.
 */
#include "dialogs/perspective_dialog.h"

#include <cstring>
#include <string>

#include "dialogs/perspective_dialog_kit.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/record_list.h"
#include "foundation/string_table.h"
#include "shell/file_dialogs.h"
#include "timeline/perspectives.h"
#include "timeline/timeline_layout.h"
#include "tree/undo.h"

namespace q {
namespace {

using namespace timeline_dialogs;

enum : int {
  kYear = 105,
  kLineColor = 107,
  kLineColorSample = 108,
  kPattern = 109,
  kPatternSample = 110,
  kTextColor = 111,
  kTextColorSample = 112,
  kSize = 113,
  kSizeSample = 114,
  kBold = 115,
  kText = 104,
  kDelete = 103,
};

// A picker and its sample form a pair, with the sample 14 units to the right: the line colour
// picker is at 50 and its sample at 64. The specification is built once and shared by later runs.
const DialogSpec& EventSpec() {
  static const DialogSpec location{
      145,
      "Perspective Event",
      230,
      150,
      {
          {104, ControlKind::Kit, "", 8, 8, 214, 40, static_cast<int>(KitKind::StyledEdit)},
          {100, ControlKind::Label, "Year:", 8, 56, 40, 10},
          NumberSpec(kYear, 50, 54),
          {106, ControlKind::Label, "Line:", 8, 75, 40, 10},
          PickerSpec(kLineColor, 50, 74),
          SampleSpec(kLineColorSample,
                     "\xB0"
                     "B",
                     64, 74),
          PickerSpec(kPattern, 140, 74),
          SampleSpec(kPatternSample,
                     "\xB0"
                     "X",
                     154, 74),
          {116, ControlKind::Label, "Text:", 8, 93, 40, 10},
          PickerSpec(kTextColor, 50, 92),
          SampleSpec(kTextColorSample,
                     "\xB0"
                     "T",
                     64, 92),
          PickerSpec(kSize, 140, 92),
          SampleSpec(kSizeSample,
                     "\xB0"
                     "P",
                     154, 92),
          {kBold, ControlKind::CheckBox, "Bold", 50, 108, 60, 10},
          {kDelete, ControlKind::Button, "Delete Perspective", 8, 128, 80, 14},
          {2, ControlKind::Button, "Cancel", 130, 128, 44, 14},
          {1, ControlKind::DefaultButton, "OK", 178, 128, 44, 14},
      }};
  return location;
}

// Copies the document's defaults to the preferences, so it has to run after the document has been
// updated. The six slots hold, in order, text colour, point size, bold, line colour, line pattern
// and terminator.
void SaveProgramEventDefaults(ChartDocRef doc) {
  for (int k = 0; k < 6; ++k) prefs().fields().eventDefaults(k) = doc.eventDefaults(k);
  prefs().fields().eventFontNumber() = doc.eventFontNumber();
}

// Returns one part of a string table entry whose parts are separated by '|', counting from 0. In
// "a|b|c", item 1 skips past the first bar to position 2 and ends at the next bar, giving "b". An
// item beyond the last gives empty text.
std::string ItemOf(int entry, int item) {
  const std::string s = StringEntry(entry);
  size_t start = 0;
  for (int k = 0; k < item; ++k) {
    start = s.find('|', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  // For the last part no further bar is found; the length is then far too large and substr() stops
  // at the end of the string.
  return s.substr(start, s.find('|', start) - start);
}

}  // namespace

// Returns 1 after OK, 2 for Cancel or an unusable index, and kDelete when the user asks for
// deletion. The deletion itself is left to the caller.
int PerspectiveEventDialog(int32_t index, QWidget* owner) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.events() || index < 0 || index >= ListCount(doc.events())) return 2;
  uint8_t copy[kEventFixedSize] = {};
  // A record shorter than the fixed part is refused, since the fields read below would not all be
  // filled from it.
  if (ListCopyOut(doc.events(), index, copy, kEventFixedSize) < kEventFixedSize) return 2;
  std::string text = ListRecordText(doc.events(), index, kEventFixedSize);
  int32_t first = 0, last = 0;
  {
    // The lock covers only the reading of the two years and is released by the end of the block,
    // before the dialog runs.
    TimelineHeaderLock t(doc);
    if (!t) return 2;
    first = t->firstYear();
    last = t->lastYear();
  }
  // `e` is a view of the local bytes, so what is set through it lands in `copy` and reaches the
  // list only through ListPut().
  EventRecord e(copy);
  int lineColor = e.lineColor(), pattern = e.linePattern();
  int textColor = e.textStyle().firstTextColor(), size = e.textStyle().firstPointSize();

  auto logic = [&](DialogHost& d, int command) -> int {
    switch (command) {
      case kDialogInit:
        SetStyledBytes(d, kText, text);
        SetNumber(d, kYear, first, last, e.year());
        d.setChecked(kBold, e.textStyle().firstLineBold() != 0);
        // A newly opened dialog needs its samples painted as well, so it runs on into the refresh
        // case.
        [[fallthrough]];
      case kDialogRefresh:
        SetSample(d, kLineColorSample, lineColor);
        SetSample(d, kPatternSample, pattern);
        SetSample(d, kTextColorSample, textColor);
        SetSample(d, kSizeSample, size);
        return 0;
      // A picker changes only the local value and then requests a refresh, which shows it in the
      // sample. Nothing is stored if the user cancels afterwards.
      case kLineColor: lineColor = PickColorAt(d, kLineColor, lineColor); return kDialogRefresh;
      case kPattern: pattern = PickPatternAt(d, kPattern, pattern); return kDialogRefresh;
      case kTextColor: textColor = PickColorAt(d, kTextColor, textColor); return kDialogRefresh;
      case kSize: size = PickSizeAt(d, kSize, size); return kDialogRefresh;
      case kDelete: return kDelete;
      case 2: return 2;
      case 1: {
        long year = 0;
        // The year is checked before any field is written. A rejected year returns 0, and the
        // dialog stays open with the record bytes unaltered.
        if (!CheckedNumber(d, kYear, year)) return 0;
        TextStyleRef s = e.textStyle();
        s.fillColor() = 102;
        wrU16(copy, 28, 0);
        // This dialog has no control for the terminator, so the event takes the document's current
        // default.
        e.terminator() = doc.eventDefaults(5);
        // First and other lines get the same colour and size, so one choice applies to the whole
        // text. Bold is set for the first line only.
        s.firstTextColor() = s.otherTextColor() = static_cast<uint16_t>(textColor);
        s.firstPointSize() = s.otherPointSize() = static_cast<uint16_t>(size);
        s.firstLineBold() = d.checked(kBold) ? 1 : 0;
        s.centered() = 0;
        e.year() = static_cast<int16_t>(year);
        e.lineColor() = static_cast<uint16_t>(lineColor);
        e.linePattern() = static_cast<uint16_t>(pattern);
        // At most 255 bytes of the text are kept; a text of 300 bytes loses its last 45.
        text = StyledBytes(d, kText).substr(0, 255);
        return 1;
      }
      default: return 0;
    }
  };
  DialogHost dialog(EventSpec(), logic, owner);
  const int result = dialog.run();
  // Cancel and kDelete both leave here with the stored event and the defaults untouched.
  if (result != 1) return result;
  ListPut(doc.events(), index, copy, kEventFixedSize, text.c_str());
  // The style of this event becomes the default for later ones. Slot 5 is left out because the
  // event took its terminator from there.
  doc.eventDefaults(0) = static_cast<uint16_t>(textColor);
  doc.eventDefaults(1) = static_cast<uint16_t>(size);
  doc.eventDefaults(2) = static_cast<uint16_t>(e.textStyle().firstLineBold());
  doc.eventDefaults(3) = static_cast<uint16_t>(lineColor);
  doc.eventDefaults(4) = static_cast<uint16_t>(pattern);
  SaveProgramEventDefaults(doc);
  return 1;
}

int PerspectivesDialog(QWidget* owner) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return 2;
  // These identifiers are local because they reuse numbers of the event dialog with other
  // meanings: 103 is the text colour picker here and the delete button there.
  enum : int {
    kPTextColor = 103,
    kPTextSample = 104,
    kPSize = 105,
    kPSizeSample = 106,
    kPBold = 107,
    kPFont = 108,
    kPLineColor = 109,
    kPLineSample = 110,
    kPPattern = 111,
    kPPatternSample = 112,
    kPTerminator = 113,
    kPTerminatorSample = 114,
  };
  static const DialogSpec location{147,
                                   "Perspectives",
                                   220,
                                   130,
                                   {
                                       {100, ControlKind::Label, "Font:", 8, 8, 40, 10},
                                       {kPFont, ControlKind::Combo, "", 50, 6, 120, 14},
                                       {101, ControlKind::Label, "Text:", 8, 29, 40, 10},
                                       PickerSpec(kPTextColor, 50, 28),
                                       SampleSpec(kPTextSample,
                                                  "\xB0"
                                                  "T",
                                                  64, 28),
                                       PickerSpec(kPSize, 130, 28),
                                       SampleSpec(kPSizeSample,
                                                  "\xB0"
                                                  "P",
                                                  144, 28),
                                       {kPBold, ControlKind::CheckBox, "Bold", 50, 44, 60, 10},
                                       {102, ControlKind::Label, "Line:", 8, 63, 40, 10},
                                       PickerSpec(kPLineColor, 50, 62),
                                       SampleSpec(kPLineSample,
                                                  "\xB0"
                                                  "F",
                                                  64, 62),
                                       PickerSpec(kPPattern, 130, 62),
                                       SampleSpec(kPPatternSample,
                                                  "\xB0"
                                                  "X",
                                                  144, 62),
                                       {115, ControlKind::Label, "End:", 8, 81, 40, 10},
                                       PickerSpec(kPTerminator, 50, 80),
                                       SampleSpec(kPTerminatorSample,
                                                  "\xB0"
                                                  "A",
                                                  64, 80),
                                       {2, ControlKind::Button, "Cancel", 120, 108, 44, 14},
                                       {1, ControlKind::DefaultButton, "OK", 168, 108, 44, 14},
                                   }};
  // v follows the slot order of the document's event defaults, so the two loops can copy by
  // position. Pickers alter v alone, and Cancel simply drops it.
  int v[6];
  for (int k = 0; k < 6; ++k) v[k] = doc.eventDefaults(k);
  int font = doc.eventFontNumber();
  auto logic = [&](DialogHost& d, int command) -> int {
    switch (command) {
      case kDialogInit:
        FillFonts(d, kPFont, font);
        d.setChecked(kPBold, v[2] != 0);
        [[fallthrough]];
      case kDialogRefresh:
        SetSample(d, kPTextSample, v[0]);
        SetSample(d, kPSizeSample, v[1]);
        SetSample(d, kPLineSample, v[3]);
        SetSample(d, kPPatternSample, v[4]);
        SetSample(d, kPTerminatorSample, v[5]);
        return 0;
      case kPTextColor: v[0] = PickColorAt(d, command, v[0]); return kDialogRefresh;
      case kPSize: v[1] = PickSizeAt(d, command, v[1]); return kDialogRefresh;
      case kPLineColor: v[3] = PickColorAt(d, command, v[3]); return kDialogRefresh;
      case kPPattern: v[4] = PickPatternAt(d, command, v[4]); return kDialogRefresh;
      case kPTerminator: v[5] = PickTerminatorAt(d, command, v[5]); return kDialogRefresh;
      case 1:
        // Bold and the font have no refresh step, so they are read from their controls only when
        // OK is pressed.
        v[2] = d.checked(kPBold) ? 1 : 0;
        font = ChosenFont(d, kPFont, font);
        return 1;
      case 2: return 2;
      default: return 0;
    }
  };
  DialogHost dialog(location, logic, owner);
  if (dialog.run() != 1) return 2;
  // The font number is kept once per document rather than in each event, so this line alone
  // changes the font of all perspectives.
  doc.eventFontNumber() = static_cast<uint16_t>(font);
  for (int k = 0; k < 6; ++k) doc.eventDefaults(k) = static_cast<uint16_t>(v[k]);
  SaveProgramEventDefaults(doc);
  // Without any events the new defaults are still stored and serve for those added later.
  if (doc.events()) {
    ListBinding events(doc.events());
    for (int32_t i = 0; i < events.count(); ++i) {
      uint8_t* rec = events[i];
      // Skips a missing record and one whose leading size is smaller than the fixed part, because
      // the writes below would run past its end.
      if (!rec || rdI16(rec, 0) < kEventFixedSize) continue;
      EventRecord e(rec);
      // Only style fields are overwritten; each event keeps its year and its text.
      TextStyleRef s = e.textStyle();
      s.firstTextColor() = s.otherTextColor() = static_cast<uint16_t>(v[0]);
      s.firstPointSize() = s.otherPointSize() = static_cast<uint16_t>(v[1]);
      s.firstLineBold() = static_cast<uint32_t>(v[2]);
      e.lineColor() = static_cast<uint16_t>(v[3]);
      e.linePattern() = static_cast<uint16_t>(v[4]);
      e.terminator() = static_cast<uint16_t>(v[5]);
    }
  }
  // Font, size and bold affect how much room a text takes, so the perspectives are measured again.
  // The list binding has gone out of scope by then.
  RemeasureAllPerspectives();
  return 1;
}

bool RunAddPerspectiveCommand(QWidget* owner) {
  ChartDocRef doc = CurrentDoc();
  TimelineHeaderLock t(doc);
  if (!t) return false;
  // The event is added first and edited afterwards, because the event dialog works on an existing
  // list index. It starts in the timeline's first year, slightly inside the document's origin,
  // with the fourth part of the string entry as its text.
  const int32_t i = AddPerspective(t->firstYear(), ItemOf(1003, 3),
                                   static_cast<int32_t>(doc.originX()) + kNewElementInset,
                                   static_cast<int32_t>(doc.originY()) + kNewElementInset);
  if (i < 0) {
    ShowMessage(kMsgLowMemory);
    return false;
  }
  const int result = PerspectiveEventDialog(i, owner);
  RecordUndo(0, 0);
  // Results other than OK remove the provisional event. That includes the delete button, which for
  // a new event amounts to Cancel.
  if (result != 1) {
    RemovePerspective(i);
    return false;
  }
  {
    ListBinding events(doc.events());
    // The dialog may have changed the text and its size, so the event is measured after it closes.
    // The inner block ends the list binding before the document is marked as modified.
    MeasurePerspective(EventRecord(events[i]));
  }
  doc.modified() = 1;
  return true;
}

bool RunEditAllPerspectivesCommand(QWidget* owner) {
  // Cancel returns before the undo record and the modified mark, so a dismissed dialog leaves
  // neither behind.
  if (PerspectivesDialog(owner) != 1) return false;
  RecordUndo(0, 0);
  CurrentDoc().modified() = 1;
  return true;
}

bool RunDeleteAllPerspectivesCommand() {
  // Anything but OK in the confirmation leaves the events alone and reports no change.
  if (ShowMessage(kMsgDeleteAllPerspectives) != kButtonOk) return false;
  return DeleteAllPerspectives();
}

bool RunOpenPerspectiveSetCommand(QWidget* owner) {
  FileSpec chosen;
  // A cancelled file choice ends the command before any set is read; otherwise the result is that
  // of the opening itself.
  if (OpenFileDialog(owner, kOpenPerspectivesSet, chosen) != 1) return false;
  return OpenPerspectiveSet(JoinPath(chosen));
}

bool RunSavePerspectiveSetCommand(QWidget* owner) {
  FileSpec chosen;
  if (SaveFileDialog(owner, kSavePerspectivesSet, StringEntry(1808), chosen) != 1) return false;
  WritePerspectiveSet(JoinPath(chosen));
  return false;  // the chart itself is unchanged
}

}  // namespace q
