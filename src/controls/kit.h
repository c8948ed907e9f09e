// Shared pieces of the program's own dialog controls: reading a control's
// template text ("Font:°BR", "Delete Box...°1201"), the pictures the
// controls show, and the mouse state the press buttons and pickers consult.
#pragma once
#include <QPixmap>
#include <QString>
#include <Qt>
#include <functional>

namespace q {

// The visible text and what follows the first '°' (or '¯').
struct TemplateText {
  QString text;
  QString options;
  bool hasOptions = false;
  // The number of "°1201"; 0 when the options are not a number.
  int number() const;
};
TemplateText SplitTemplate(const QString& templateText);

// Label options shared by the labels and pop-up fields.
struct LabelOptions {
  bool bold = false;      // B
  bool centred = false;   // C
  bool right = false;     // R
  bool noPrefix = false;  // X: '&' drawn as it is
  int l = 0, p = 0;       // L n, P n: kept, not drawn
  bool z = false;         // Z: kept
};
LabelOptions ParseLabelOptions(const QString& options);
Qt::Alignment LabelAlignment(const LabelOptions& o);

// The pictures of the Edit Box buttons, as their templates name them
// ("Delete Box...°1202").
inline constexpr int kColorGroupsPicture = 1201;
inline constexpr int kDeletePicture = 1202;
inline constexpr int kAddPicture = 1203;

// Pictures by resource number. Each picture the program draws itself can be
// replaced (tests, themes) by registering another.
QPixmap KitPicture(int number);
void RegisterKitPicture(int number, const QPixmap& picture);
void ClearKitPictures();

// The mouse buttons held at this moment. Tests replace the source, since
// synthetic events do not move the platform's own button state.
Qt::MouseButtons KitMouseButtons();
void SetKitMouseButtonsSource(std::function<Qt::MouseButtons()> source);  // null: the platform's

}  // namespace q
