/*
 * Edits the chart-wide text settings of the boxes and pushes them into the box records. One lambda
 * answers the dialog's commands: opening loads the controls from the document, picking a size or
 * clicking Bold ticks the check box that lets the value through, and Redraw writes the document
 * and preferences before it updates and measures the boxes. Picked sizes stay in local variables
 * until Redraw, so Cancel leaves the document as it was. Lines and undo are dealt with only after
 * the dialog has returned 1.
 */
#include "dialogs/fonts_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "controls/kit_controls.h"
#include "controls/kit_factory.h"
#include "dialogs/dialog_host.h"
#include "dialogs/lines_dialog.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "foundation/record_list.h"
#include "render/font_table.h"
#include "render/render_pass.h"
#include "textctl/styled_paint.h"
#include "tree/line_routing.h"
#include "tree/undo.h"

namespace q {
namespace {

// These ids are also the command numbers the lambda receives, so a control and its case must share
// one constant.
constexpr int kFontCombo = 103;
constexpr int kFirstLine = 104, kFirstSize = 105, kBold = 106;
constexpr int kOtherLines = 107, kOtherSize = 108, kCenter = 109;

// Built once, on first use. The label strings are split after \xB0 because a hex escape swallows
// all hex digits that follow it, and B and F would be read as part of the number.
const DialogSpec& Template() {
  static const DialogSpec table{
      kFontsDialog,
      "Fonts",
      200,
      118,
      {
          {110, ControlKind::Kit,
           "Font\xB0"
           "BF",
           6, 4, 188, 30, static_cast<int>(KitKind::StyledLabel)},
          {111, ControlKind::Kit,
           "Text Size\xB0"
           "BF",
           6, 38, 188, 56, static_cast<int>(KitKind::StyledLabel)},
          {kFontCombo, ControlKind::Combo, "", 14, 15, 120, 14},
          {kFirstLine, ControlKind::CheckBox, "1st. Line", 14, 52, 60, 10},
          {kFirstSize, ControlKind::Kit, "", 80, 50, 30, 13, static_cast<int>(KitKind::PopupField)},
          {kBold, ControlKind::CheckBox, "Bold", 124, 52, 50, 10},
          {kOtherLines, ControlKind::CheckBox, "Text: Other", 14, 72, 60, 10},
          {kOtherSize, ControlKind::Kit, "", 80, 70, 30, 13, static_cast<int>(KitKind::PopupField)},
          {kCenter, ControlKind::CheckBox, "Center", 6, 100, 50, 10},
          {1, ControlKind::DefaultButton, "Redraw", 88, 98, 50, 14},
          {2, ControlKind::Button, "Cancel", 144, 98, 50, 14},
      }};
  return table;
}

// Sizes 1 to 300 are shown as stored; 0 or 301 is shown as 9.
int ShownSize(uint16_t size) { return size < 1 || size > 300 ? 9 : size; }

void ShowSize(DialogHost& d, int id, int size) {
  if (auto* f = qobject_cast<PopupField*>(d.control(id))) f->setText(QString::number(size));
}

}  // namespace

int RunFontsDialog(QWidget* owner, bool keepBoxesInPlace) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return 2;
  int firstSize = 9, otherSize = 9;

  // A result below 1 or an unchanged size leaves everything alone, the check box included. Going
  // from 9 to 12 stores 12 in the caller's variable, shows it and ticks `check`, without which
  // Redraw would ignore the new size.
  auto pickSize = [&](DialogHost& d, int id, int& size, int check) {
    const int s = DialogPickers().pointSize(d.control(id), size, false);
    if (s < 1 || s == size) return;
    size = s;
    ShowSize(d, id, size);
    d.setChecked(check, true);
  };

  auto logic = [&](DialogHost& d, int command) -> int {
    switch (command) {
      case kDialogInit: {
        QStringList names;
        for (const std::string& n : FontNames()) names << QStringFromAnsi(n);
        d.setItems(kFontCombo, names);
        const int font = doc.boxFontNumber();
        // Font numbers count from 1 and rows from 0, so font 3 selects row 2. A number outside the
        // list selects no row, and Redraw then keeps the document's number.
        d.setCurrentItem(kFontCombo, font >= 1 && font <= names.size() ? font - 1 : -1);
        firstSize = ShownSize(doc.boxPointSize1());
        otherSize = ShownSize(doc.boxPointSize2());
        ShowSize(d, kFirstSize, firstSize);
        ShowSize(d, kOtherSize, otherSize);
        d.setChecked(kBold, doc.boxBold() != 0);
        d.setChecked(kCenter, doc.boxCentered() != 0);
        // Both start unticked, so a plain Redraw does not force one size on boxes that have their
        // own.
        d.setChecked(kFirstLine, false);
        d.setChecked(kOtherLines, false);
        QScreen* s = d.screen() ? d.screen() : QGuiApplication::primaryScreen();
        if (s) d.move(s->availableGeometry().center() - d.rect().center());
        return 0;
      }
      case kFirstSize: pickSize(d, kFirstSize, firstSize, kFirstLine); return 0;
      case kOtherSize: pickSize(d, kOtherSize, otherSize, kOtherLines); return 0;
      // Bold is stored only together with the first line's size, so clicking it ticks that check
      // box too.
      case kBold: d.setChecked(kFirstLine, true); return 0;
      case 1: {
        uint8_t* pref = prefs().bytes;
        const int row = d.currentItem(kFontCombo);
        const uint16_t font = row < 0 ? doc.boxFontNumber() : static_cast<uint16_t>(row + 1);
        // Must be compared before the next line overwrites the old number.
        const bool fontChanged = font != doc.boxFontNumber();
        doc.boxFontNumber() = font;
        wrU16(pref, kPrefBoxFontNumber, font);
        const bool first = d.checked(kFirstLine), other = d.checked(kOtherLines);
        if (first) {
          doc.boxPointSize1() = static_cast<uint16_t>(firstSize);
          doc.boxBold() = d.checked(kBold) ? 1 : 0;
          wrU16(pref, kPrefPointSize1, doc.boxPointSize1());
          wrU16(pref, kPrefBold, doc.boxBold());
        }
        if (other) {
          doc.boxPointSize2() = static_cast<uint16_t>(otherSize);
          wrU16(pref, kPrefPointSize2, doc.boxPointSize2());
        }
        const uint16_t centred = d.checked(kCenter) ? 1 : 0;
        const bool centringChanged = centred != doc.boxCentered();
        doc.boxCentered() = centred;
        wrU16(pref, kPrefCentered, centred);
        // With no change the boxes are not measured again and the chart is not marked modified.
        if (!fontChanged && !first && !other && !centringChanged) return 2;

        if (doc.boxes()) {
          ListBinding boxes(doc.boxes());
          for (int32_t i = 0; i < boxes.count(); ++i) {
            uint8_t* r = boxes[i];
            // The record starts with its own size as a 16-bit number; one shorter than a full box
            // record is skipped.
            if (!r || rdI16(r, 0) < static_cast<int16_t>(BoxRecord::kSize)) continue;
            BoxRecord box(r);
            TextStyleRef t = box.textStyle();
            // Only the chosen attributes are overwritten; the rest of each box's style stays.
            if (centringChanged) t.centered() = centred;
            if (first) {
              t.firstPointSize() = doc.boxPointSize1();
              t.firstLineBold() = doc.boxBold();
            }
            if (other) t.otherPointSize() = doc.boxPointSize2();
            // Comes after the style changes so that the box is measured with its new values.
            MeasureBoxOnReference(box);
          }
        }
        doc.modified() = 1;
        return fontChanged || first || other ? 1 : 2;
      }
      case 2: return 2;
      default: return 0;
    }
  };

  DialogHost dialog(Template(), logic, owner ? owner : QApplication::activeWindow());
  if (dialog.run() != 1) return 2;
  // The boxes have new sizes, whether they stay in place or are laid out
  // again: an older step would bring the old ones back.
  if (keepBoxesInPlace) RouteAllLines();
  RecordUndo(0, 0);
  return 1;
}

}  // namespace q
