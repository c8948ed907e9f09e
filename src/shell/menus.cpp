/*
 * Lays out the three menu bars and turns them into Qt menus. Lists of command numbers give the
 * order and nesting; a pass over them fills in texts and key hints from the command table, and
 * MenuBars then builds a QMenu per popup and a QAction per command. The actions, key-only ones
 * too, call one route function with their number. The tree bar must be built before the timeline
 * bar, which reuses its Window menu and finds those items through it.
 */
#include "shell/menus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include "foundation/commands.h"
#include "tree/command_table.h"

namespace q {
namespace {

using C = CommandId;

// The menus' layout: order, separators and popups. Each item names its
// command; its text and keys come from the command's row.
using Items = std::vector<MenuItemDef>;
// No text, command 0 and no sub-items together are what build() turns into a separator.
MenuItemDef sep() { return {}; }
// The text stays empty until withTexts() fills it in for a family, because the same command can
// read differently in each bar.
MenuItemDef item(CommandId command) { return {QString(), Id(command), {}}; }
// `sub` must not be empty: with command 0 and nothing below it, build() would make a separator of
// this entry.
MenuItemDef popup(const char* text, Items sub) {
  return {QString::fromUtf8(text), 0, std::move(sub)};
}
// Relies on the run's numbers being consecutive. Both ends are included, so a first of 10 and a
// last of 13 give four items.
Items run(const CommandRun& commands) {
  Items out;
  for (int c = Id(commands.first); c <= commands.last(); ++c) out.push_back({QString(), c, {}});
  return out;
}
Items operator+(Items a, const Items& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Items helpMenu() {
  return {item(C::HelpContents), item(C::HelpSearch), item(C::UsingHelp), sep(), item(C::About)};
}

Items chartFileMenu() {
  return {item(C::Open),
          item(C::NewChartFromFamily),
          item(C::Close),
          item(C::Save),
          item(C::SaveCopy),
          item(C::SaveGraphic),
          sep(),
          item(C::GetInfo),
          sep(),
          item(C::PageSetup),
          item(C::Print),
          sep(),
          item(C::ReturnToCompanion),
          item(C::Exit)};
}

// clang-format off
Items editMenu() {
  return {item(C::Undo),
          sep(),
          item(C::CopyChart),
          item(C::PastePicture),
          sep(),
          item(C::Center),
          item(C::TopLeft),
          sep(),
          item(C::EditFrame),
          item(C::AddCaption)};
}
// clang-format on

Items viewMenu() {
  return Items{item(C::ZoomIn), item(C::ZoomOut), sep()} + run(kZoomCommands) +
         Items{sep(), item(C::Refresh)};
}

Items windowMenu() { return {item(C::Cascade), item(C::Tile), item(C::CloseAll)}; }

Items shadowItems() { return Items{item(C::ShadowNone)} + run(kShadowDepthCommands); }

Items treeMenu() {
  return {item(C::TopToBottom),
          item(C::Waterfall),
          item(C::LeftToRight),
          sep(),
          item(C::Lines),
          item(C::TreeFonts),
          item(C::TreeColors),
          sep(),
          popup("&Borders", {item(C::BorderNone), item(C::BorderHairline), item(C::Border1Point),
                             item(C::Border2Point)}),
          popup("Shadow &Depth", shadowItems()),
          popup("T&rim", {item(C::TrimEach), item(C::TrimJustify), item(C::TrimUniform),
                          item(C::TrimByGeneration)}),
          sep(),
          item(C::Squeeze),
          item(C::ShowSourcePerson),
          sep(),
          popup("Dr&ag", run(kDragModeCommands))};
}

Items timelineMenu() {
  return {
      item(C::LegendGrid),
      item(C::TimelineFonts),
      item(C::TimelineColors),
      sep(),
      popup("Bar &Height", run(kBarHeightCommands) + Items{item(C::BarHeightOther)}),
      popup("Shadow &Depth", shadowItems()),
      popup("&Sort", run(kSortCommands)),
      popup("&Perspectives",
            {item(C::AddPerspective), item(C::EditAllPerspectives), item(C::DeleteAllPerspectives),
             sep(), item(C::OpenPerspectiveSet), item(C::SavePerspectiveSet), sep(),
             popup("&Clean Up", {item(C::CleanUpLeft), item(C::CleanUpSplit)})}),
      sep(),
      item(C::OptimizeHeight),
      popup("Set &Width", run(kWidthCommands) + Items{item(C::WidthOther)})};
}

// The result is a bit to test against a row's `bars`, so one row can belong to several bars.
uint8_t barOf(MenuFamily f) {
  switch (f) {
    case MenuFamily::Frame: return kFrameBar;
    case MenuFamily::Tree: return kTreeBar;
    default: return kTimelineBar;
  }
}

// The row of `command` when the family's bar has it.
const CommandInfo* rowIn(MenuFamily f, int command) {
  const CommandInfo* row = FindCommand(command);
  return row && (row->bars & barOf(f)) ? row : nullptr;
}

QList<QKeySequence> keysOf(const CommandInfo* row) {
  if (!row || !row->keys) return {};
  // Qt splits the row's text at the semicolons, so one row can hold several keys; portable key
  // names are read the same way in every language.
  return QKeySequence::listFromString(QString::fromUtf8(row->keys), QKeySequence::PortableText);
}

// Items take their text, with the key they show, from their command's row.
Items withTexts(MenuFamily f, Items items) {
  for (MenuItemDef& it : items) {
    if (!it.sub.empty())
      it.sub = withTexts(f, std::move(it.sub));
    else if (it.command != 0)
      it.text = ItemText(f, it.command);
  }
  return items;
}

}  // namespace

const std::vector<MenuItemDef>& MenuDefinition(MenuFamily family) {
  // Each list is built once, on first use, and lives until the program ends, so the returned
  // reference stays valid.
  static const Items frame = withTexts(
      MenuFamily::Frame, {popup("&File", {item(C::FrameOpen), item(C::NewChartFromFamily),
                                          item(C::FrameReturnToCompanion), item(C::FrameExit)}),
                          popup("&Help", helpMenu())});
  static const Items tree =
      withTexts(MenuFamily::Tree, {popup("&File", chartFileMenu()), popup("&Edit", editMenu()),
                                   popup("&Tree", treeMenu()), popup("&View", viewMenu()),
                                   popup("&Window", windowMenu()), popup("&Help", helpMenu())});
  static const Items timeline = withTexts(
      MenuFamily::Timeline, {popup("&File", chartFileMenu()), popup("&Edit", editMenu()),
                             popup("Time&line", timelineMenu()), popup("&View", viewMenu()),
                             popup("&Window", windowMenu()), popup("&Help", helpMenu())});
  switch (family) {
    case MenuFamily::Frame: return frame;
    case MenuFamily::Tree: return tree;
    default: return timeline;
  }
}

QString ItemText(MenuFamily family, int command) {
  const CommandInfo* row = rowIn(family, command);
  if (!row || !row->text) return {};
  return WithKeyHint(command, QString::fromUtf8(row->textIn(barOf(family))));
}

QString WithKeyHint(int command, const QString& text) {
  // The row is looked up without regard to a bar, as the caller brings the text; UpdateMenuState()
  // relies on this to keep the key beside the changing Undo text.
  const CommandInfo* row = FindCommand(command);
  if (!row || !row->keys) return text;
  // Only the first key is shown: a row with "F5; Ctrl+R" would put F5 after the tab.
  return text + '\t' + QString::fromUtf8(row->keys).section(QStringLiteral("; "), 0, 0);
}

QKeySequence AcceleratorFor(MenuFamily family, int c) {
  return AcceleratorsFor(family, c).value(0);
}

QList<QKeySequence> AcceleratorsFor(MenuFamily family, int c) { return keysOf(rowIn(family, c)); }

std::vector<int> KeyOnlyCommands(MenuFamily family) {
  std::vector<int> out;
  // Having no text is what makes a row key-only. Giving it one takes it off this list, and it then
  // needs a place in one of the menus above to keep its key.
  for (const CommandInfo& row : CommandTable())
    if ((row.bars & barOf(family)) && !row.text && row.keys) out.push_back(Id(row.id));
  return out;
}

MenuBars::MenuBars(QWidget* owner, std::function<void(int)> route)
    : QObject(owner), route_(std::move(route)) {
  for (MenuFamily f : {MenuFamily::Frame, MenuFamily::Tree, MenuFamily::Timeline}) {
    for (const MenuItemDef& def : MenuDefinition(f)) {
      // The tree and timeline bars share one Window menu, which lists the charts.
      if (def.text == "&Window" && windowMenu_) {
        popups_[index(f)].append(windowMenu_);
        continue;
      }
      QMenu* m = build(f, def, owner);
      if (def.text == "&Window") windowMenu_ = m;
      popups_[index(f)].append(m);
    }
    for (int c : KeyOnlyCommands(f)) {
      // The action is only created here; its shortcut does nothing until the action is added to a
      // widget.
      auto* a = new QAction(owner);
      a->setData(c);
      a->setShortcut(AcceleratorFor(f, c));
      connect(a, &QAction::triggered, this, [this, c] { route_(c); });
      keyActions_[index(f)].append(a);
    }
  }
}

// Calls itself for nested popups. Each call has its own `choices`, so setting a mark in one popup
// does not clear the mark in another.
QMenu* MenuBars::build(MenuFamily f, const MenuItemDef& def, QWidget* owner) {
  auto* menu = new QMenu(def.text, owner);
  // The checked items of one menu are choices of one setting: radio marks.
  QActionGroup* choices = nullptr;
  for (const MenuItemDef& it : def.sub) {
    if (!it.sub.empty()) {
      menu->addMenu(build(f, it, owner));
    } else if (it.command == 0) {
      menu->addSeparator();
    } else if (f != MenuFamily::Frame && def.text == "&Window" && windowMenu_) {
      // Shared Window menu: its items already exist.
    } else {
      QAction* a = menu->addAction(it.text);
      int c = it.command;
      a->setData(c);
      a->setShortcuts(AcceleratorsFor(f, c));
      const CommandInfo* row = FindCommand(c);
      const bool checkable = row && row->marked;
      a->setCheckable(checkable);
      if (checkable) {
        if (!choices) {
          choices = new QActionGroup(menu);
          // The chart's state sets the marks, so none may be checked too.
          choices->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        }
        choices->addAction(a);
      }
      // With `this` as the context, the connection ends when the MenuBars object goes, even though
      // the actions belong to menus under `owner` and may outlive it.
      connect(a, &QAction::triggered, this, [this, c] { route_(c); });
      // emplace keeps the first action if a family lists a command twice; the later item would
      // then get no state updates.
      actions_[index(f)].emplace(c, a);
    }
  }
  return menu;
}

// A timeline lookup of Tile misses in the timeline's own map and is answered from the tree's. The
// range test needs Tile's number to lie between those of Cascade and CloseAll.
QAction* MenuBars::action(MenuFamily f, int command) const {
  const auto& m = actions_[index(f)];
  auto it = m.find(command);
  if (it != m.end()) return it->second;
  // Window items live once, in the shared menu of the tree bar.
  if (f == MenuFamily::Timeline && command >= Id(C::Cascade) && command <= Id(C::CloseAll))
    return action(MenuFamily::Tree, command);
  return nullptr;
}

QList<QAction*> MenuBars::commandActions(MenuFamily f) const {
  QList<QAction*> out;
  for (const auto& [c, a] : actions_[index(f)]) out.append(a);
  // UpdateMenuState() uses each pointer without a test, so these three commands must stay in the
  // tree bar's Window menu.
  if (f == MenuFamily::Timeline)
    for (C c : {C::Cascade, C::Tile, C::CloseAll}) out.append(action(MenuFamily::Tree, Id(c)));
  return out;
}

QMenu* MenuBars::menuTitled(MenuFamily f, const QString& title) const {
  // Looks at top-level menus only, and the title must match with its mnemonic mark: "&Tree" is
  // found, "Tree" is not.
  for (QMenu* m : popups_[index(f)])
    if (m->title() == title) return m;
  return nullptr;
}

void MenuBars::check(MenuFamily f, int command, bool on) {
  // A command without an item in this bar is passed over, so callers need not check first.
  if (QAction* a = action(f, command)) a->setChecked(on);
}

void MenuBars::setText(MenuFamily f, int command, const QString& text) {
  if (QAction* a = action(f, command)) a->setText(text);
}

}  // namespace q
