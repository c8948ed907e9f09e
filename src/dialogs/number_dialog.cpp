/*
 * Asks for one whole number in a small dialog with a field, OK and Cancel. A table gives each
 * dialog its title, label and range; the layout is derived from the entry, and one shared routine
 * runs it. The public functions differ in what the closing value means: for the font size it is
 * the number itself, for the others only OK or Cancel, with the number handed over separately.
 */
#include "dialogs/number_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "controls/kit_factory.h"
#include "controls/number_field.h"
#include "controls/pickers.h"
#include "dialogs/dialog_host.h"

namespace q {
namespace {

constexpr int kNumberControl = 100;
// The dialog's width right of its label: the field, the buttons and the margins.
constexpr int kBesideLabel = 120;

struct NumberDialogKind {
  int resource;
  const char* title;
  const char* label;
  long minimum, maximum;
};

constexpr NumberDialogKind kKinds[] = {
    {kFontSizeDialog, "Font Size",
     "Font Size:\xB0"
     "BR",
     6, 72},
    {kSetWidthDialog, "Set Width",
     "Number of pages wide:\xB0"
     "B",
     1, 100},
    {kBarHeightDialog, "Bar Height",
     "Height:\xB0"
     "BR",
     1, 50},
};

const NumberDialogKind* KindOf(int resource) {
  for (const NumberDialogKind& k : kKinds)
    if (k.resource == resource) return &k;
  return nullptr;
}

DialogSpec TemplateOf(const NumberDialogKind& k) {
  const bool wideLabel = k.resource == kSetWidthDialog;
  // The label width shifts the field and the buttons: at 90 the buttons run from 158 to 204, which
  // leaves a margin of 6 in the dialog's width of 210.
  const int labelW = wideLabel ? 90 : 50;
  return DialogSpec{
      k.resource,
      k.title,
      labelW + kBesideLabel,
      50,
      {
          {101, ControlKind::Kit, k.label, 6, 10, labelW, 10, static_cast<int>(KitKind::Label)},
          {kNumberControl, ControlKind::Kit, "", labelW + 10, 7, 46, 14,
           static_cast<int>(KitKind::NumberField)},
          {1, ControlKind::DefaultButton, "OK", labelW + 68, 6, 46, 14},
          {2, ControlKind::Button, "Cancel", labelW + 68, 26, 46, 14},
      }};
}

void CentreOnScreen(QWidget* w) {
  QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (s) w->move(s->availableGeometry().center() - w->rect().center());
}

NumberField* FieldOf(DialogHost& d) {
  return qobject_cast<NumberField*>(d.control(kNumberControl));
}

// The shared logic: `onOk` receives the accepted number and answers the
// closing value; Cancel closes with `cancelResult`.
int RunNumberDialog(const NumberDialogKind& k, long current, int cancelResult,
                    const std::function<int(long)>& onOk, QWidget* owner) {
  DialogHost dialog(
      TemplateOf(k),
      [&](DialogHost& d, int command) -> int {
        NumberField* field = FieldOf(d);
        switch (command) {
          case kDialogInit:
            if (field) {
              field->setRange(k.minimum, k.maximum);
              field->setValue(current);
              field->setFocus(Qt::OtherFocusReason);
            }
            CentreOnScreen(&d);
            return 0;
          case 1:
            // The field tells the user the range and takes the
            // focus back when the number is outside it.
            if (!field || !field->checkValue(false)) return 0;
            // The answer must not be 0, the value that leaves the dialog open. The font size
            // cannot be 0 because its range starts at 6.
            return onOk(field->value());
          case 2: return cancelResult;
          default: return 0;  // the field's own notifications
        }
      },
      owner ? owner : QApplication::activeWindow());
  return dialog.run();
}

}  // namespace

int AskFontSize(int current, QWidget* owner) {
  // KindOf() cannot return null here, because kFontSizeDialog has an entry in kKinds.
  const NumberDialogKind& k = *KindOf(kFontSizeDialog);
  int r = RunNumberDialog(
      k, current, current, [](long v) { return static_cast<int>(v); }, owner);
  // A dialog closed by other means than its buttons keeps the size.
  return r >= k.minimum && r <= k.maximum ? r : current;
}

int AskNumber(uint16_t& value, int dialogId, QWidget* owner) {
  const NumberDialogKind* k = KindOf(dialogId);
  if (!k || dialogId == kFontSizeDialog) return 2;
  long accepted = -1;
  // OK closes with 1 instead of the number, since a chosen width of 2 would otherwise look like
  // Cancel. The number travels in `accepted`, where -1 means that OK was never taken.
  int r = RunNumberDialog(
      *k, value, 2,
      [&](long v) {
        accepted = v;
        return 1;
      },
      owner);
  if (r != 1 || accepted < 0) return 2;
  // The ranges that get here end at 100 or 50, so the number fits in 16 bits.
  value = static_cast<uint16_t>(accepted);
  return 1;
}

int PickFontSize(QWidget* control, int current, bool showText) {
  // Font Size is owned by the window that holds the control. Without a control, RunNumberDialog()
  // falls back to the active window.
  QWidget* owner = control ? control->window() : nullptr;
  return PickPointSize(
      control, current, [owner](int size) { return AskFontSize(size, owner); }, showText);
}

}  // namespace q
