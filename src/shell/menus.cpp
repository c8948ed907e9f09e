#include "shell/menus.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace q {
namespace {

using Items = std::vector<MenuItemDef>;
MenuItemDef sep() { return {}; }
MenuItemDef item(const char* text, int command) { return {QString::fromUtf8(text), command, {}}; }
MenuItemDef popup(const char* text, Items sub) {
  return {QString::fromUtf8(text), 0, std::move(sub)};
}

Items helpMenu() {
  return {item("&Contents...\tF1", 40022), item("&Search For Help...", 40023),
          item("&Using Help...", 40024), sep(), item("&About Quorrel...", 40021)};
}

Items chartFileMenu() {
  return {item("&Open...\tCtrl+O", 101),
          item("&New Chart from Family File...\tCtrl+N", 113),
          item("&Close\tCtrl+W", 102),
          item("&Save\tCtrl+S", 103),
          item("Save a &Copy...", 104),
          item("Save Graphic &File...", 105),
          sep(),
          item("&Get Info...\tCtrl+I", 106),
          sep(),
          item("Page Set&up...", 108),
          item("&Print...\tCtrl+P", 109),
          sep(),
          item("&Return To Tamsel", 111),
          item("E&xit\tCtrl+Q", 112)};
}

Items editMenu() {
  return {item("&Undo\tCtrl+Z", 151),          sep(), item("&Copy Chart\tCtrl+C", 152),
          item("&Paste Picture\tCtrl+V", 153), sep(), item("C&enter\tCtrl+E", 155),
          item("&Top Left\tCtrl+D", 156),      sep(), item("&Frame...\tCtrl+M", 157),
          item("Add Ca&ption...\tCtrl+A", 158)};
}

Items viewMenu() {
  Items v{item("Zoom &In\tCtrl+[", 271), item("Zoom &Out\tCtrl+]", 272), sep()};
  static const char* const levels[] = {
      "&1:1\tCtrl+1", "&2:1\tCtrl+2", "&3:1\tCtrl+3", "&4:1\tCtrl+4", "&5:1\tCtrl+5",
      "&6:1\tCtrl+6", "&7:1\tCtrl+7", "&8:1\tCtrl+8", "&9:1\tCtrl+9", "1&0:1\tCtrl+0"};
  for (int i = 0; i < 10; ++i) v.push_back(item(levels[i], 274 + i));
  v.push_back(sep());
  v.push_back(item("&Refresh\tF5", 2000));
  return v;
}

Items windowMenu() { return {item("&Cascade", 901), item("&Tile", 902), item("Close &All", 903)}; }

Items shadowItems(const char* zero) {
  Items s{item(zero, 261)};
  static const char* const depth[] = {"&1", "&2", "&3", "&4", "&5", "&6", "&7"};
  for (int i = 0; i < 7; ++i) s.push_back(item(depth[i], 263 + i));
  return s;
}

Items treeMenu() {
  return {item("&Top-To-Bottom\tCtrl+T", 201),
          item("&Waterfall", 202),
          item("&Left-To-Right\tCtrl+L", 203),
          sep(),
          item("L&ines...", 205),
          item("&Fonts...\tCtrl+F", 206),
          item("&Colors...\tCtrl+K", 207),
          sep(),
          popup("&Borders", {item("&None", 251), item("&Hairline", 253), item("&1 Point", 254),
                             item("&2 Point", 255)}),
          popup("Shadow &Depth", shadowItems("&0")),
          popup("T&rim", {item("&Each", 231), item("&Justify", 233), item("&Uniform", 234),
                          item("By &Generation", 232)}),
          sep(),
          item("&Squeeze\tCtrl+G", 212),
          item("Show Source &Person\tCtrl+H", 213),
          sep(),
          popup("Dr&ag", {item("&Single", 181), item("&Branch", 182), item("G&lobal", 183),
                          item("&Generation", 184), item("Generation&+", 185)})};
}

Items timelineMenu() {
  Items width;
  static const char* const pages[] = {"&1", "&2", "&3", "&4", "&5"};
  for (int i = 0; i < 5; ++i) width.push_back(item(pages[i], 361 + i));
  width.push_back(item("&Other...", 366));
  Items height;
  static const char* const points[] = {"&8", "&9", "1&0", "1&1", "1&2"};
  for (int i = 0; i < 5; ++i) height.push_back(item(points[i], 381 + i));
  height.push_back(item("&Other...", 386));
  return {item("&Legend/Grid...", 301),
          item("&Fonts...", 302),
          item("&Colors...", 303),
          sep(),
          popup("Bar &Height", height),
          popup("Shadow &Depth", shadowItems("&None")),
          popup("&Sort", {item("&Birth Date", 331), item("&Death Date", 332), item("&Age", 333),
                          item("&Last Name", 334), item("D&escendants", 335)}),
          popup("&Perspectives",
                {item("&Add One...", 351), item("&Edit All...", 352), item("&Delete All...", 353),
                 sep(), item("&Open Set...", 354), item("&Save Set...", 355), sep(),
                 popup("&Clean Up", {item("&Left", 357), item("&Split", 358)})}),
          sep(),
          item("&Optimize Height\tCtrl+F5", 309),
          popup("Set &Width", width)};
}

// Commands that show a check mark.
bool checkable(int c) {
  return (c >= 201 && c <= 203) || (c >= 251 && c <= 255) || (c >= 261 && c <= 269) ||
         (c >= 231 && c <= 234) || (c >= 181 && c <= 185) || (c >= 274 && c <= 283) ||
         (c >= 381 && c <= 385);
}

}  // namespace

const std::vector<MenuItemDef>& MenuDefinition(MenuFamily family) {
  static const Items frame{
      popup("&File",
            {item("&Open...\tCtrl+O", 91), item("&New Chart from Family File...\tCtrl+N", 113),
             item("&Return To Tamsel", 93), item("E&xit\tCtrl+Q", 94)}),
      popup("&Help", helpMenu())};
  static const Items tree{popup("&File", chartFileMenu()), popup("&Edit", editMenu()),
                          popup("&Tree", treeMenu()),      popup("&View", viewMenu()),
                          popup("&Window", windowMenu()),  popup("&Help", helpMenu())};
  static const Items timeline{popup("&File", chartFileMenu()),    popup("&Edit", editMenu()),
                              popup("Time&line", timelineMenu()), popup("&View", viewMenu()),
                              popup("&Window", windowMenu()),     popup("&Help", helpMenu())};
  switch (family) {
    case MenuFamily::Frame: return frame;
    case MenuFamily::Tree: return tree;
    default: return timeline;
  }
}

QKeySequence AcceleratorFor(MenuFamily family, int c) {
  if (c == 113) return QKeySequence(Qt::CTRL | Qt::Key_N);  // every bar's New Chart
  if (family == MenuFamily::Frame) {
    if (c == 91) return QKeySequence(Qt::CTRL | Qt::Key_O);
    if (c == 94) return QKeySequence(Qt::CTRL | Qt::Key_Q);
    if (c == 40022) return QKeySequence(Qt::Key_F1);
    return {};
  }
  static const std::map<int, QKeyCombination> table{{101, Qt::CTRL | Qt::Key_O},
                                                    {102, Qt::CTRL | Qt::Key_W},
                                                    {103, Qt::CTRL | Qt::Key_S},
                                                    {106, Qt::CTRL | Qt::Key_I},
                                                    {109, Qt::CTRL | Qt::Key_P},
                                                    {112, Qt::CTRL | Qt::Key_Q},
                                                    {151, Qt::CTRL | Qt::Key_Z},
                                                    {152, Qt::CTRL | Qt::Key_C},
                                                    {153, Qt::CTRL | Qt::Key_V},
                                                    {155, Qt::CTRL | Qt::Key_E},
                                                    {156, Qt::CTRL | Qt::Key_D},
                                                    {157, Qt::CTRL | Qt::Key_M},
                                                    {158, Qt::CTRL | Qt::Key_A},
                                                    {201, Qt::CTRL | Qt::Key_T},
                                                    {203, Qt::CTRL | Qt::Key_L},
                                                    {206, Qt::CTRL | Qt::Key_F},
                                                    {207, Qt::CTRL | Qt::Key_K},
                                                    {212, Qt::CTRL | Qt::Key_G},
                                                    {213, Qt::CTRL | Qt::Key_H},
                                                    {271, Qt::CTRL | Qt::Key_BracketLeft},
                                                    {272, Qt::CTRL | Qt::Key_BracketRight},
                                                    {309, Qt::CTRL | Qt::Key_F5},
                                                    {40022, QKeyCombination(Qt::Key_F1)},
                                                    {2000, QKeyCombination(Qt::Key_F5)},
                                                    {704, QKeyCombination(Qt::Key_Home)}};
  if (c >= 274 && c <= 282) return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + (c - 274)));
  if (c == 283) return QKeySequence(Qt::CTRL | Qt::Key_0);
  auto it = table.find(c);
  return it == table.end() ? QKeySequence() : QKeySequence(it->second);
}

QList<QKeySequence> AcceleratorsFor(MenuFamily family, int c) {
  QKeySequence key = AcceleratorFor(family, c);
  if (key.isEmpty()) return {};
  if (c == 102) return {key, QKeySequence(Qt::CTRL | Qt::Key_F4)};
  return {key};
}

std::vector<int> KeyOnlyCommands(MenuFamily family) {
  if (family == MenuFamily::Tree) return {704};
  return {};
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
      auto* a = new QAction(owner);
      a->setData(c);
      a->setShortcut(AcceleratorFor(f, c));
      connect(a, &QAction::triggered, this, [this, c] { route_(c); });
      keyActions_[index(f)].append(a);
    }
  }
}

QMenu* MenuBars::build(MenuFamily f, const MenuItemDef& def, QWidget* owner) {
  auto* menu = new QMenu(def.text, owner);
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
      a->setCheckable(checkable(c));
      connect(a, &QAction::triggered, this, [this, c] { route_(c); });
      actions_[index(f)].emplace(c, a);
    }
  }
  return menu;
}

QAction* MenuBars::action(MenuFamily f, int command) const {
  const auto& m = actions_[index(f)];
  auto it = m.find(command);
  if (it != m.end()) return it->second;
  // Window items live once, in the shared menu of the tree bar.
  if (f == MenuFamily::Timeline && command >= 901 && command <= 903)
    return action(MenuFamily::Tree, command);
  return nullptr;
}

QList<QAction*> MenuBars::commandActions(MenuFamily f) const {
  QList<QAction*> out;
  for (const auto& [c, a] : actions_[index(f)]) out.append(a);
  if (f == MenuFamily::Timeline)
    for (int c : {901, 902, 903}) out.append(action(MenuFamily::Tree, c));
  return out;
}

QMenu* MenuBars::menuTitled(MenuFamily f, const QString& title) const {
  for (QMenu* m : popups_[index(f)])
    if (m->title() == title) return m;
  return nullptr;
}

void MenuBars::check(MenuFamily f, int command, bool on) {
  if (QAction* a = action(f, command)) a->setChecked(on);
}

void MenuBars::setText(MenuFamily f, int command, const QString& text) {
  if (QAction* a = action(f, command)) a->setText(text);
}

}  // namespace q
