/*
 * Brings one menu bar into line with the current chart. A pass first enables items by what the
 * caller can carry out, then lets the command table's rules grey and mark them, sets the Undo
 * text, and returns mode and zoom for the status strip. It can write to the document, since values
 * out of range are repaired there.
 */
#include "shell/menu_state.h"

#include <QAction>

#include "foundation/commands.h"
#include "platform/qt_draw_context.h"
#include "tree/box_edit.h"
#include "tree/command_table.h"
#include "tree/undo.h"

namespace q {

QString PlainMenuText(const QString& text) {
  QString t = text.section('\t', 0, 0);
  QString out;
  // A doubled mark stands for a real ampersand, so "&&" gives "&"; "T&rim" gives "Trim", and a
  // mark at the very end is kept.
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] == '&' && i + 1 < t.size()) ++i;
    out += t[i];
  }
  return out;
}

int UndoMenuText(ChartDocRef doc, QString& text) {
  std::string t;
  int result = UndoMenuText(doc, t);
  text = StringFromAnsi(t);
  return result;
}

MenuStateOutput UpdateMenuState(MenuBars& bars, MenuFamily f, const MenuStateInput& in) {
  MenuStateOutput out;
  const QList<QAction*> actions = bars.commandActions(f);
  for (QAction* a : actions) a->setEnabled(in.available(a->data().toInt()));
  ChartDocRef d = in.doc;
  if (f == MenuFamily::Frame || !d) return out;
  const bool timeline = f == MenuFamily::Timeline;

  // The rules of each item's command, from the chart's state.
  const CommandState state{d, timeline, in.clipboardHasImage};
  for (QAction* a : actions) {
    const CommandInfo* row = FindCommand(a->data().toInt());
    if (!row) continue;
    // The rules can only grey further: an item turned off above is not asked about again.
    if (row->enabled && a->isEnabled()) a->setEnabled(row->enabled(state));
    if (row->marked)
      if (int marked = row->marked(state); marked != kKeepMarks)
        a->setChecked(marked == Id(row->id));
  }
  QString undo;
  UndoMenuText(d, undo);
  bars.setText(f, Id(CommandId::Undo), WithKeyHint(Id(CommandId::Undo), undo));

  // A stored drag mode (or sort order) or zoom out of range is repaired;
  // the marks above showed the stored mode.
  int mode = d.dragMode();
  if (mode < 1 || mode > 5) {
    mode = kDragBranch;
    d.dragMode() = kDragBranch;
  }
  const CommandRun& modes = timeline ? kSortCommands : kDragModeCommands;
  if (QAction* a = bars.action(f, modes.command(mode))) out.modeText = PlainMenuText(a->text());
  int zoom = d.zoom();
  // A stored zoom of 0 or 11 becomes 1 in the document as well as in the result.
  if (zoom < 1 || zoom > 10) {
    zoom = 1;
    d.zoom() = 1;
  }
  out.zoom = zoom;
  return out;
}

}  // namespace q
