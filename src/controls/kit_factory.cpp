/*
 * Turns a dialog template's class name into a kind, builds the widget for that kind and hooks the
 * widget's own signal to one callback. The steps share no state: the kind is a plain value, and
 * the connecting step finds the widget's type again by casting, so it takes a plain QWidget
 * pointer. A new control therefore needs an entry in the class table, a case in the switch and, if
 * it reports to its dialog, a branch in the connecting chain.
 */
#include "controls/kit_factory.h"

#include "controls/kit_controls.h"
#include "controls/number_field.h"
#include "controls/sample_controls.h"
#include "textctl/styled_edit.h"
#include "textctl/styled_static.h"

namespace q {

// Compares the whole name, case included, so "numcontrol" gives nullopt although "NUMCONTROL" is
// in the table.
std::optional<KitKind> KitKindOfClass(std::string_view className) {
  struct Entry {
    std::string_view name;
    KitKind kind;
  };
  static constexpr Entry kClasses[] = {
      {"FTEXT_STATIC", KitKind::StyledLabel}, {"FTEXT_EDIT", KitKind::StyledEdit},
      {"NEWSTATIC", KitKind::Label},          {"BITMAPBTN", KitKind::BitmapButton},
      {"RWBUTT", KitKind::PictureTextButton}, {"POPUPCTRL", KitKind::PopupField},
      {"REUTAB", KitKind::TabStrip},          {"CUSDRAW", KitKind::Decoration},
      {"NUMCONTROL", KitKind::NumberField},   {"PICTBOX", KitKind::ValueSample},
      {"LITTLESAMPLE", KitKind::GroupSample}, {"CHARTSAMPLE", KitKind::ChartSample},
      {"FRAMESAMPLE", KitKind::FrameSample},
  };
  for (const Entry& e : kClasses)
    if (e.name == className) return e.kind;
  return std::nullopt;
}

// TabStrip, ChartSample and FrameSample are built without the template text, and Decoration gets
// just the number split from it. The switch has no default, so a compiler can warn about a kind
// without a case; a value outside the enum ends at nullptr.
QWidget* CreateKitControl(KitKind kind, const QString& templateText, QWidget* parent) {
  switch (kind) {
    case KitKind::StyledLabel: return new StyledStatic(templateText, parent);
    case KitKind::StyledEdit: return new StyledEdit(templateText, parent);
    case KitKind::Label: return new KitLabel(templateText, parent);
    case KitKind::BitmapButton: return new BitmapButton(templateText, parent);
    case KitKind::PictureTextButton: return new PictureTextButton(templateText, parent);
    case KitKind::PopupField: return new PopupField(templateText, parent);
    case KitKind::TabStrip: return new TabStrip(parent);
    case KitKind::Decoration: return new Decoration(SplitTemplate(templateText).number(), parent);
    case KitKind::NumberField: return new NumberField(templateText, parent);
    case KitKind::ValueSample: return new ValueSample(templateText, parent);
    case KitKind::GroupSample: return new GroupSample(templateText, parent);
    case KitKind::ChartSample: return new ChartSample(parent);
    case KitKind::FrameSample: return new FrameSample(parent);
  }
  return nullptr;
}

// qobject_cast gives null for a null pointer as well as for a wrong type, so a null control runs
// through the chain to false. ValueSample and ChartSample have no branch and also give false. The
// control doubles as the connection's context object, so Qt drops the connection when the control
// is destroyed.
bool ConnectKitCommand(QWidget* control, std::function<void(int notification)> onCommand) {
  if (auto* c = qobject_cast<BitmapButton*>(control)) {
    QObject::connect(c, &BitmapButton::command, control, onCommand);
  } else if (auto* c = qobject_cast<PictureTextButton*>(control)) {
    QObject::connect(c, &PictureTextButton::command, control, onCommand);
  } else if (auto* c = qobject_cast<PopupField*>(control)) {
    QObject::connect(c, &PopupField::command, control, onCommand);
  } else if (auto* c = qobject_cast<TabStrip*>(control)) {
    QObject::connect(c, &TabStrip::command, control, onCommand);
  } else if (auto* c = qobject_cast<NumberField*>(control)) {
    QObject::connect(c, &NumberField::command, control, onCommand);
  } else if (auto* c = qobject_cast<GroupSample*>(control)) {
    QObject::connect(c, &GroupSample::command, control, onCommand);
  } else if (auto* c = qobject_cast<FrameSample*>(control)) {
    QObject::connect(c, &FrameSample::command, control, onCommand);
  } else if (auto* c = qobject_cast<StyledEdit*>(control)) {
    // This signal is connected without a notification number, so the callback gets 0.
    QObject::connect(c, &StyledEdit::changed, control, [onCommand] { onCommand(0); });
  } else {
    return false;
  }
  return true;
}

}  // namespace q
