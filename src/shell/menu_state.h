// Check marks, greying and the Undo text of a menu bar, from the current
// document.
#pragma once
#include <QString>
#include <functional>

#include "document/chart_doc.h"
#include "shell/menus.h"

namespace q {

struct MenuStateInput {
  ChartDocRef doc;  // null: no chart open
  bool clipboardHasImage = false;
  std::function<bool(int)> available;  // whether a command is carried out at all
};

struct MenuStateOutput {
  QString modeText;  // for the status strip: drag mode or sort order
  int zoom = 1;
};

// Every item is first enabled when its command is available, then the rules
// of the chart's state grey and check items. May repair a stored drag mode or
// zoom that is out of range, as the rules say.
MenuStateOutput UpdateMenuState(MenuBars& bars, MenuFamily family, const MenuStateInput& in);

// "Undo ..." / "Redo ..." for the current undo record, "Can't Undo" without
// one; the result tells whether Undo can run.
int UndoMenuText(ChartDocRef doc, QString& text);

// An item's text without its mnemonic marks and keyboard hint.
QString PlainMenuText(const QString& text);

}  // namespace q
