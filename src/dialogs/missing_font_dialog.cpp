/*
 * Tells the user which font was not found and lets them choose one from the font table. fontNumber
 * works both ways: on entry it names the row to preselect, and on closing it receives the choice.
 * Numbers are list rows plus one, with 0 for no selection.
 */
#include "dialogs/missing_font_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include "controls/kit_factory.h"
#include "dialogs/dialog_host.h"
#include "render/font_table.h"
#include "textctl/styled_paint.h"
#include "textctl/styled_static.h"

namespace q {
namespace {

constexpr int kMessageText = 100;
constexpr int kFontCombo = 101;
constexpr int kIcon = 103;
constexpr const char* kMessageFormat = "The font \" %s \" can't be found on this system.";

const DialogSpec& Template() {
  static const DialogSpec table{
      kMissingFontDialog,
      "Missing Font",
      220,
      86,
      {
          {kIcon, ControlKind::Label, "", 8, 8, 22, 22},
          {kMessageText, ControlKind::Kit, kMessageFormat, 36, 8, 178, 20,
           static_cast<int>(KitKind::StyledLabel)},
          {102, ControlKind::Label, "Please choose a font to use in its place:", 36, 32, 178, 10},
          {kFontCombo, ControlKind::Combo, "", 36, 45, 120, 14},
          {1, ControlKind::DefaultButton, "Continue", 164, 66, 50, 14},
      }};
  return table;
}

// The format with the name in place of its %s; the name's bytes stay as
// they are.
std::string FormatWithName(const std::string& format, const std::string& name) {
  std::string out = format;
  // Plain text replacement, not printf formatting, so a percent sign in a font name has no special
  // effect. Only the first %s is replaced.
  size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, name);
  return out;
}

}  // namespace

int AskMissingFont(const std::string& fontName, uint16_t& fontNumber, QWidget* owner) {
  auto logic = [&](DialogHost& d, int command) -> int {
    switch (command) {
      case kDialogInit: {
        QStringList names;
        // The list keeps the order of FontNames(), which the conversion between rows and numbers
        // depends on.
        for (const std::string& n : FontNames()) names << QStringFromAnsi(n);
        d.setItems(kFontCombo, names);
        // Font numbers count from 1 in list order.
        const int row = fontNumber >= 1 && fontNumber <= names.size() ? fontNumber - 1 : -1;
        // Number 3 selects row 2; 0, or a number beyond the end of the list, selects nothing.
        d.setCurrentItem(kFontCombo, row);
        if (auto* text = qobject_cast<StyledStatic*>(d.control(kMessageText)))
          text->setVisibleText(FormatWithName(kMessageFormat, fontName));
        if (auto* icon = qobject_cast<QLabel*>(d.control(kIcon)))
          icon->setPixmap(d.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
        QScreen* s = d.screen() ? d.screen() : QGuiApplication::primaryScreen();
        if (s) d.move(s->availableGeometry().center() - d.rect().center());
        return 0;
      }
      case 1:
      case 2: {
        // Escape takes the selected font as well: the chart needs one.
        const int row = d.currentItem(kFontCombo);
        // The reverse step: row 2 gives 3, and no selection gives 0, which callers must be ready
        // for.
        fontNumber = static_cast<uint16_t>(row < 0 ? 0 : row + 1);
        return command;
      }
      default: return 0;
    }
  };
  DialogHost dialog(Template(), logic, owner ? owner : QApplication::activeWindow());
  int r = dialog.run();
  // Tells Continue from any other ending; fontNumber has been written for Esc too.
  return r == 1 ? 1 : 2;
}

}  // namespace q
