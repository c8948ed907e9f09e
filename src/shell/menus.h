// The three menu bars: the frame's own (no chart open), tree charts and
// timeline charts, built from the command table (tree/command_table.h).
// Every item is a QAction carrying its command number; all of them go to one
// routing function.
#pragma once
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace q {

enum class MenuFamily { Frame = 0, Tree = 1, Timeline = 2 };

struct MenuItemDef {
  QString text;  // empty with command 0: a separator
  int command = 0;
  std::vector<MenuItemDef> sub;  // non-empty: a popup
};

// The menus of a family as they appear in its bar.
const std::vector<MenuItemDef>& MenuDefinition(MenuFamily family);
// The text of a command's item in a family's bar, with the key it shows
// after a tab; empty when the bar has no item for it.
QString ItemText(MenuFamily family, int command);
// `text` with the key hint of `command`'s item.
QString WithKeyHint(int command, const QString& text);
// The accelerator of a command in a family (empty when it has none).
QKeySequence AcceleratorFor(MenuFamily family, int command);
// Every key of a command in a family: the accelerator first (Close has two).
QList<QKeySequence> AcceleratorsFor(MenuFamily family, int command);
// Commands that have a key but no menu item in the family (Home).
std::vector<int> KeyOnlyCommands(MenuFamily family);

class MenuBars : public QObject {
  Q_OBJECT
 public:
  MenuBars(QWidget* owner, std::function<void(int)> route);

  const QList<QMenu*>& popups(MenuFamily f) const { return popups_[index(f)]; }
  // The family's item for `command`, or null.
  QAction* action(MenuFamily f, int command) const;
  QList<QAction*> commandActions(MenuFamily f) const;
  // Key-only actions; the frame attaches those of the installed family.
  const QList<QAction*>& keyActions(MenuFamily f) const { return keyActions_[index(f)]; }
  QMenu* windowMenu() const { return windowMenu_; }
  QMenu* menuTitled(MenuFamily f, const QString& title) const;

  void check(MenuFamily f, int command, bool on);
  void setText(MenuFamily f, int command, const QString& text);

 private:
  static int index(MenuFamily f) { return static_cast<int>(f); }
  QMenu* build(MenuFamily f, const MenuItemDef& def, QWidget* owner);

  std::function<void(int)> route_;
  QList<QMenu*> popups_[3];
  QList<QAction*> keyActions_[3];
  std::map<int, QAction*> actions_[3];
  QMenu* windowMenu_ = nullptr;
};

}  // namespace q
