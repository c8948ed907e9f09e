// Small helpers the timeline dialogs share: reaching the program's own
// controls in a dialog host and the pickers behind their pop-up fields.
#pragma once
#include <QString>
#include <string>

#include "controls/kit_controls.h"
#include "controls/kit_factory.h"
#include "controls/number_field.h"
#include "dialogs/dialog_host.h"
#include "textctl/styled_edit.h"

namespace q::timeline_dialogs {

inline NumberField* Number(DialogHost& d, int id) {
  return qobject_cast<NumberField*>(d.control(id));
}
inline PopupField* Popup(DialogHost& d, int id) { return qobject_cast<PopupField*>(d.control(id)); }
inline StyledEdit* Styled(DialogHost& d, int id) {
  return qobject_cast<StyledEdit*>(d.control(id));
}

inline ControlSpec NumberSpec(int id, int x, int y, int w = 40) {
  return {id, ControlKind::Kit, "", x, y, w, 14, static_cast<int>(KitKind::NumberField)};
}
inline ControlSpec PopupSpec(int id, int x, int y, int w = 40) {
  return {id, ControlKind::Kit, "", x, y, w, 12, static_cast<int>(KitKind::PopupField)};
}

// A picture button that opens a picker while the mouse is down, and the
// sample that shows its value ("\xB0F" fill colour, "\xB0X" pattern ...).
inline ControlSpec PickerSpec(int id, int x, int y) {
  return {id,
          ControlKind::Kit,
          "\xB0"
          "1400",
          x,
          y,
          12,
          12,
          static_cast<int>(KitKind::BitmapButton)};
}
inline ControlSpec SampleSpec(int id, const char* kind, int x, int y, int w = 40) {
  return {id, ControlKind::Kit, kind, x, y, w, 12, static_cast<int>(KitKind::ValueSample)};
}
void SetSample(DialogHost& d, int id, int value);

// Sets a number field's range, widened to take in `value`, then the value.
void SetNumber(DialogHost& d, int id, long lo, long hi, long value);
// The value when it lies in the field's range; else message 1111 and false.
bool CheckedNumber(DialogHost& d, int id, long& value);
void SetPopupText(DialogHost& d, int id, const QString& text);

// Names of the installed fonts in a combo box, with `current` selected.
void FillFonts(DialogHost& d, int id, int current);
// The font number of the combo's selection (`fallback` when none).
int ChosenFont(DialogHost& d, int id, int fallback);

// The pickers: each returns the new value, or `current` when cancelled.
int PickColorAt(DialogHost& d, int id, int current);
int PickPatternAt(DialogHost& d, int id, int current);
int PickTerminatorAt(DialogHost& d, int id, int current);
int PickSizeAt(DialogHost& d, int id, int current);

QString SizeText(int points);

// The dialog's styled text as 8-bit bytes and back.
std::string StyledBytes(DialogHost& d, int id);
void SetStyledBytes(DialogHost& d, int id, const std::string& bytes);

}  // namespace q::timeline_dialogs
