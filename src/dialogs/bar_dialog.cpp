/*
 * Lets the user edit the years, flags, colours and name of one timeline bar, working on local
 * copies until Save. The record's fixed bytes and its name are copied out of the document's box
 * list, and the year limits come from the timeline header. The logic lambda moves values between
 * the controls and those copies while the dialog runs. StoreBar writes both copies back only when
 * the dialog returns 1, so Cancel and Delete leave the list as it was.
 */
#include "dialogs/bar_dialog.h"

#include <string>

#include "dialogs/perspective_dialog_kit.h"
#include "document/chart_doc.h"
#include "foundation/record_list.h"
#include "timeline/bar_edit.h"
#include "timeline/timeline_layout.h"

namespace q {

using namespace timeline_dialogs;

namespace {

enum : int {
  kDelete = 103,
  kName = 104,
  kEstimated = 105,
  kBirth = 106,
  kLiving = 108,
  kDeath = 109,
  kFill = 112,
  kFillSample = 113,
  kShadow = 114,
  kShadowSample = 115,
  kText = 116,
  kTextSample = 117,
  kBold = 118,
  kBorder = 119,
};

}  // namespace

int TimelineBarDialog(int32_t index, QWidget* owner) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.boxes() || index < 0 || index >= ListCount(doc.boxes())) return 2;
  uint8_t copy[kBarFixedSize] = {};
  // A record shorter than the fixed part can't be read as a bar, so it gives the same result as
  // Cancel.
  if (ListCopyOut(doc.boxes(), index, copy, kBarFixedSize) < kBarFixedSize) return 2;
  std::string name = ListRecordText(doc.boxes(), index, kBarFixedSize);
  int32_t first = 0, last = 0;
  {
    // The inner block ends the header lock before the dialog runs; just the two years are kept.
    TimelineHeaderLock t(doc);
    if (!t) return 2;
    first = t->firstYear();
    last = t->lastYear();
  }
  TimelineBarRecord bar(copy);
  static const DialogSpec table{
      144,
      "Timeline Bar",
      240,
      160,
      {
          {kName, ControlKind::Kit, "", 8, 8, 224, 30, static_cast<int>(KitKind::StyledEdit)},
          {120, ControlKind::Label, "Birth Year", 8, 46, 60, 10},
          {121, ControlKind::Label, "Year:", 8, 60, 25, 10},
          NumberSpec(kBirth, 35, 58),
          {kEstimated, ControlKind::CheckBox, "Estimated", 80, 60, 50, 10},
          {122, ControlKind::Label, "Death", 130, 46, 60, 10},
          {123, ControlKind::Label, "Year:", 130, 60, 25, 10},
          NumberSpec(kDeath, 157, 58),
          {kLiving, ControlKind::CheckBox, "Living", 200, 60, 40, 10},
          {124, ControlKind::Label, "Fill:", 8, 81, 30, 10},
          PickerSpec(kFill, 40, 80),
          SampleSpec(kFillSample,
                     "\xB0"
                     "F",
                     54, 80),
          {125, ControlKind::Label, "Shadow:", 8, 97, 30, 10},
          PickerSpec(kShadow, 40, 96),
          SampleSpec(kShadowSample,
                     "\xB0"
                     "S",
                     54, 96),
          {126, ControlKind::Label, "Text:", 8, 113, 30, 10},
          PickerSpec(kText, 40, 112),
          SampleSpec(kTextSample,
                     "\xB0"
                     "T",
                     54, 112),
          {kBold, ControlKind::CheckBox, "Bold", 140, 80, 50, 10},
          {kBorder, ControlKind::CheckBox, "Border", 140, 96, 50, 10},
          {kDelete, ControlKind::Button, "Delete...", 8, 138, 50, 14},
          {2, ControlKind::Button, "Cancel", 140, 138, 44, 14},
          {1, ControlKind::DefaultButton, "Save", 188, 138, 44, 14},
      }};
  // Captures by reference, so bar, name and the year limits must outlive dialog.run(). Picked
  // colours go into the copy at once, while years, name and check boxes are read on Save.
  auto logic = [&](DialogHost& d, int command) -> int {
    switch (command) {
      // Fills the controls, then falls through so that the colour samples are set as well.
      case kDialogInit:
        SetStyledBytes(d, kName, name);
        SetNumber(d, kBirth, first, last, bar.startYear());
        SetNumber(d, kDeath, first, last, bar.stopYear());
        d.setChecked(kEstimated, bar.nob() != 0);
        d.setChecked(kLiving, bar.nod() != 0);
        d.setChecked(kBold, bar.bold() != 0);
        d.setChecked(kBorder, bar.barBorderColor() != 0);
        [[fallthrough]];
      case kDialogRefresh:
        SetSample(d, kFillSample, bar.barFillColor());
        SetSample(d, kShadowSample, bar.barShadowColor());
        SetSample(d, kTextSample, bar.barTextColor());
        return 0;
      case kFill:
        bar.barFillColor() = static_cast<uint16_t>(PickColorAt(d, kFill, bar.barFillColor()));
        return kDialogRefresh;
      case kShadow:
        bar.barShadowColor() = static_cast<uint16_t>(PickColorAt(d, kShadow, bar.barShadowColor()));
        return kDialogRefresh;
      case kText:
        bar.barTextColor() = static_cast<uint16_t>(PickColorAt(d, kText, bar.barTextColor()));
        return kDialogRefresh;
      case kLiving: return kDialogRefresh;
      // Ends with 103 and removes nothing here; acting on it is left to the caller.
      case kDelete: return kDelete;
      case 2: return 2;
      case 1: {
        long birth = 0, death = 0;
        // Both years are checked before the first field is written, so a rejected number leaves
        // the copy unchanged by this Save.
        if (!CheckedNumber(d, kBirth, birth) || !CheckedNumber(d, kDeath, death)) return 0;
        // Both are taken from the header again when the name is measured.
        bar.pointSize() = 9;
        bar.shadowDepth() = 2;
        bar.bold() = d.checked(kBold) ? 1 : 0;
        // The border is kept as a colour that is either 0 or 1 after Save. A stored 5 shows as
        // checked and is saved as 1.
        bar.barBorderColor() = d.checked(kBorder) ? 1 : 0;
        // nod holds the Living box and nob the Estimated box, matching the way kDialogInit reads
        // them.
        bar.nod() = d.checked(kLiving) ? 1 : 0;
        bar.nob() = d.checked(kEstimated) ? 1 : 0;
        bar.startYear() = static_cast<int16_t>(birth);
        bar.stopYear() = static_cast<int16_t>(death);
        // Cuts the name to 300 bytes: 305 bytes lose the last 5, and a shorter name is kept whole.
        name = StyledBytes(d, kName).substr(0, 300);
        return 1;
      }
      default: return 0;
    }
  };
  DialogHost dialog(table, logic, owner);
  const int result = dialog.run();
  if (result == 1) StoreBar(index, copy, name);
  return result;
}

}  // namespace q
