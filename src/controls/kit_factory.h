// Making the program's own controls from a dialog's control table: the
// dialog host names a kind (or the class name a dialog template uses) and
// passes the template text; every control then reports to the host through
// one callback.
#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>

namespace q {

enum class KitKind {
  StyledLabel,        // FTEXT_STATIC: "Box°BF"
  StyledEdit,         // FTEXT_EDIT: "°SF50L2000"
  Label,              // NEWSTATIC: "Font:°BR"
  BitmapButton,       // BITMAPBTN: "°1400"
  PictureTextButton,  // RWBUTT: "Delete Box...°1201"
  PopupField,         // POPUPCTRL
  TabStrip,           // REUTAB (set up afterwards with SetUpTabs)
  Decoration,         // CUSDRAW: "°15" for its edges
  NumberField,        // NUMCONTROL
  ValueSample,        // PICTBOX: "°F"
  GroupSample,        // LITTLESAMPLE: "1."
  ChartSample,        // CHARTSAMPLE
  FrameSample,        // FRAMESAMPLE
};

// The kind of a template's class name; nullopt for a class the kit does not
// provide.
std::optional<KitKind> KitKindOfClass(std::string_view className);

QWidget* CreateKitControl(KitKind kind, const QString& templateText, QWidget* parent);

// Calls `onCommand` with the notification whenever the control reports to
// its dialog; false for a control that never reports (labels, decorations).
bool ConnectKitCommand(QWidget* control, std::function<void(int notification)> onCommand);

}  // namespace q
