/*
 * Thin adapters between a dialog's numeric control ids and the kit controls and pickers behind
 * them. The setters look a control up by id and cast it, so an id with no control of the expected
 * type is skipped quietly. The pickers turn an out-of-range result back into the current value,
 * which lets callers assign what they get without testing for a cancel.
 */
#include "dialogs/perspective_dialog_kit.h"

#include <QComboBox>
#include <algorithm>

#include "controls/pickers.h"
#include "controls/sample_controls.h"
#include "dialogs/number_dialog.h"
#include "foundation/messages.h"
#include "render/font_table.h"

namespace q::timeline_dialogs {

// With limits 1 to 100, a value of 0 gives the range 0 to 100 and a value of 120 gives 1 to 120.
void SetNumber(DialogHost& d, int id, long lo, long hi, long value) {
  if (NumberField* f = Number(d, id)) {
    // The chart's own value is always allowed, so that confirming a dialog
    // unchanged leaves the chart as it was (a year before the range's floor,
    // a grid step above the number of bars).
    f->setRange(std::min(lo, value), std::max(hi, value));
    f->setValue(value);
  }
}

bool CheckedNumber(DialogHost& d, int id, long& value) {
  NumberField* f = Number(d, id);
  if (!f) return false;
  // On failure the caller's variable keeps its old content.
  if (!f->checkValue(false)) return false;
  value = f->value();
  return true;
}

void SetSample(DialogHost& d, int id, int value) {
  if (auto* s = qobject_cast<ValueSample*>(d.control(id))) s->setValue(value);
}

void SetPopupText(DialogHost& d, int id, const QString& text) {
  if (PopupField* p = Popup(d, id)) p->setText(text);
}

void FillFonts(DialogHost& d, int id, int current) {
  QStringList names;
  // Row 0 stays selected when no listed font has the current number.
  int row = 0;
  const std::vector<std::string> fonts = FontNames();
  for (size_t k = 0; k < fonts.size(); ++k) {
    names << QString::fromStdString(fonts[k]);
    if (FontNumberOf(fonts[k]) == current) row = static_cast<int>(k);
  }
  d.setItems(id, names);
  d.setCurrentItem(id, row);
}

int ChosenFont(DialogHost& d, int id, int fallback) {
  const int row = d.currentItem(id);
  // The row is an index into a fresh FontNames list, so it relies on the same order FillFonts
  // used.
  const std::vector<std::string> fonts = FontNames();
  if (row < 0 || row >= static_cast<int>(fonts.size())) return fallback;
  const int n = FontNumberOf(fonts[static_cast<size_t>(row)]);
  return n < 0 ? fallback : n;
}

int PickColorAt(DialogHost& d, int id, int current) {
  const int chosen = PickColor(d.control(id), current);
  return chosen < 0 ? current : chosen;
}

int PickPatternAt(DialogHost& d, int id, int current) {
  // Pointers are hairlines: every pattern is offered.
  const int chosen = PickLineType(d.control(id), current, 0);
  return chosen < 0 ? current : chosen;
}

int PickTerminatorAt(DialogHost& d, int id, int current) {
  const int chosen = PickPointerTip(d.control(id), current);
  return chosen < 0 ? current : chosen;
}

// The floor is 1 here, not 0 as in the other pickers: a size of 0 counts as no choice.
int PickSizeAt(DialogHost& d, int id, int current) {
  const int chosen = PickFontSize(d.control(id), current);
  return chosen < 1 ? current : chosen;
}

QString SizeText(int points) { return QStringLiteral("%1 pt").arg(points); }

std::string StyledBytes(DialogHost& d, int id) {
  if (StyledEdit* e = Styled(d, id)) return e->styledText();
  return d.text(id).toStdString();
}

void SetStyledBytes(DialogHost& d, int id, const std::string& bytes) {
  if (StyledEdit* e = Styled(d, id))
    e->setStyledText(bytes);
  else
    d.setText(id, QString::fromLatin1(bytes.c_str()));
}

}  // namespace q::timeline_dialogs
