#include "shell/menus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include "foundation/commands.h"

namespace q {
namespace {

using C = CommandId;

using Items = std::vector<MenuItemDef>;
MenuItemDef sep() { return {}; }
MenuItemDef item(const char* text, int command) { return {QString::fromUtf8(text), command, {}}; }
MenuItemDef popup(const char* text, Items sub) {
  return {QString::fromUtf8(text), 0, std::move(sub)};
}

Items helpMenu() {
  return {item("&Contents...\tF1", Id(C::HelpContents)),
          item("&Search For Help...", Id(C::HelpSearch)), item("&Using Help...", Id(C::UsingHelp)),
          sep(), item("&About Quorrel...", Id(C::About))};
}

Items chartFileMenu() {
  return {item("&Open...\tCtrl+O", Id(C::Open)),
          item("&New Chart from Family File...\tCtrl+N", Id(C::NewChartFromFamily)),
          item("&Close\tCtrl+W", Id(C::Close)),
          item("&Save\tCtrl+S", Id(C::Save)),
          item("Save a &Copy...", Id(C::SaveCopy)),
          item("Save Graphic &File...", Id(C::SaveGraphic)),
          sep(),
          item("&Get Info...\tCtrl+I", Id(C::GetInfo)),
          sep(),
          item("Page Set&up...", Id(C::PageSetup)),
          item("&Print...\tCtrl+P", Id(C::Print)),
          sep(),
          item("&Return To Tamsel", Id(C::ReturnToCompanion)),
          item("E&xit\tCtrl+Q", Id(C::Exit))};
}

Items editMenu() {
  return {item("&Undo\tCtrl+Z", Id(C::Undo)),
          sep(),
          item("&Copy Chart\tCtrl+C", Id(C::CopyChart)),
          item("&Paste Picture\tCtrl+V", Id(C::PastePicture)),
          sep(),
          item("C&enter\tCtrl+E", Id(C::Center)),
          item("&Top Left\tCtrl+D", Id(C::TopLeft)),
          sep(),
          item("&Frame...\tCtrl+M", Id(C::EditFrame)),
          item("Add Ca&ption...\tCtrl+A", Id(C::AddCaption))};
}

Items viewMenu() {
  Items v{item("Zoom &In\tCtrl+[", Id(C::ZoomIn)), item("Zoom &Out\tCtrl+]", Id(C::ZoomOut)),
          sep()};
  static const char* const levels[] = {
      "&1:1\tCtrl+1", "&2:1\tCtrl+2", "&3:1\tCtrl+3", "&4:1\tCtrl+4", "&5:1\tCtrl+5",
      "&6:1\tCtrl+6", "&7:1\tCtrl+7", "&8:1\tCtrl+8", "&9:1\tCtrl+9", "1&0:1\tCtrl+0"};
  for (int i = 0; i < 10; ++i) v.push_back(item(levels[i], kZoomCommands.command(i + 1)));
  v.push_back(sep());
  v.push_back(item("&Refresh\tF5", Id(C::Refresh)));
  return v;
}

Items windowMenu() {
  return {item("&Cascade", Id(C::Cascade)), item("&Tile", Id(C::Tile)),
          item("Close &All", Id(C::CloseAll))};
}

Items shadowItems(const char* zero) {
  Items s{item(zero, Id(C::ShadowNone))};
  static const char* const depth[] = {"&1", "&2", "&3", "&4", "&5", "&6", "&7"};
  for (int i = 0; i < 7; ++i) s.push_back(item(depth[i], kShadowDepthCommands.command(i + 1)));
  return s;
}

Items treeMenu() {
  return {item("&Top-To-Bottom\tCtrl+T", Id(C::TopToBottom)),
          item("&Waterfall", Id(C::Waterfall)),
          item("&Left-To-Right\tCtrl+L", Id(C::LeftToRight)),
          sep(),
          item("L&ines...", Id(C::Lines)),
          item("&Fonts...\tCtrl+F", Id(C::TreeFonts)),
          item("&Colors...\tCtrl+K", Id(C::TreeColors)),
          sep(),
          popup("&Borders",
                {item("&None", Id(C::BorderNone)), item("&Hairline", Id(C::BorderHairline)),
                 item("&1 Point", Id(C::Border1Point)), item("&2 Point", Id(C::Border2Point))}),
          popup("Shadow &Depth", shadowItems("&0")),
          popup("T&rim", {item("&Each", Id(C::TrimEach)), item("&Justify", Id(C::TrimJustify)),
                          item("&Uniform", Id(C::TrimUniform)),
                          item("By &Generation", Id(C::TrimByGeneration))}),
          sep(),
          item("&Squeeze\tCtrl+G", Id(C::Squeeze)),
          item("Show Source &Person\tCtrl+H", Id(C::ShowSourcePerson)),
          sep(),
          popup("Dr&ag",
                {item("&Single", Id(C::DragSingle)), item("&Branch", Id(C::DragBranch)),
                 item("G&lobal", Id(C::DragGlobal)), item("&Generation", Id(C::DragGeneration)),
                 item("Generation&+", Id(C::DragGenerationPlus))})};
}

Items timelineMenu() {
  Items width;
  static const char* const pages[] = {"&1", "&2", "&3", "&4", "&5"};
  for (int i = 0; i < 5; ++i) width.push_back(item(pages[i], kWidthCommands.command(i + 1)));
  width.push_back(item("&Other...", Id(C::WidthOther)));
  Items height;
  static const char* const points[] = {"&8", "&9", "1&0", "1&1", "1&2"};
  for (int i = 0; i < 5; ++i) height.push_back(item(points[i], kBarHeightCommands.command(i + 8)));
  height.push_back(item("&Other...", Id(C::BarHeightOther)));
  return {
      item("&Legend/Grid...", Id(C::LegendGrid)),
      item("&Fonts...", Id(C::TimelineFonts)),
      item("&Colors...", Id(C::TimelineColors)),
      sep(),
      popup("Bar &Height", height),
      popup("Shadow &Depth", shadowItems("&None")),
      popup("&Sort", {item("&Birth Date", Id(C::SortBirth)), item("&Death Date", Id(C::SortDeath)),
                      item("&Age", Id(C::SortAge)), item("&Last Name", Id(C::SortLastName)),
                      item("D&escendants", Id(C::SortDescendants))}),
      popup("&Perspectives", {item("&Add One...", Id(C::AddPerspective)),
                              item("&Edit All...", Id(C::EditAllPerspectives)),
                              item("&Delete All...", Id(C::DeleteAllPerspectives)), sep(),
                              item("&Open Set...", Id(C::OpenPerspectiveSet)),
                              item("&Save Set...", Id(C::SavePerspectiveSet)), sep(),
                              popup("&Clean Up", {item("&Left", Id(C::CleanUpLeft)),
                                                  item("&Split", Id(C::CleanUpSplit))})}),
      sep(),
      item("&Optimize Height\tCtrl+F5", Id(C::OptimizeHeight)),
      popup("Set &Width", width)};
}

// Commands that show a check mark.
bool checkable(int c) {
  for (CommandRun run :
       {kOrientationCommands, kTrimCommands, kDragModeCommands, kZoomCommands, kBarHeightCommands})
    if (run.contains(c)) return true;
  // Borders and shadows: every number of their span, as the marks are set.
  return (c >= Id(C::BorderNone) && c <= Id(C::Border2Point)) ||
         (c >= Id(C::ShadowNone) && c <= Id(C::Shadow7));
}

}  // namespace

const std::vector<MenuItemDef>& MenuDefinition(MenuFamily family) {
  static const Items frame{
      popup("&File", {item("&Open...\tCtrl+O", Id(C::FrameOpen)),
                      item("&New Chart from Family File...\tCtrl+N", Id(C::NewChartFromFamily)),
                      item("&Return To Tamsel", Id(C::FrameReturnToCompanion)),
                      item("E&xit\tCtrl+Q", Id(C::FrameExit))}),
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
  if (c == Id(CommandId::NewChartFromFamily))
    return QKeySequence(Qt::CTRL | Qt::Key_N);  // every bar's New Chart
  if (family == MenuFamily::Frame) {
    if (c == Id(C::FrameOpen)) return QKeySequence(Qt::CTRL | Qt::Key_O);
    if (c == Id(C::FrameExit)) return QKeySequence(Qt::CTRL | Qt::Key_Q);
    if (c == Id(CommandId::HelpContents)) return QKeySequence(Qt::Key_F1);
    return {};
  }
  static const std::map<int, QKeyCombination> table{
      {Id(C::Open), Qt::CTRL | Qt::Key_O},
      {Id(C::Close), Qt::CTRL | Qt::Key_W},
      {Id(C::Save), Qt::CTRL | Qt::Key_S},
      {Id(C::GetInfo), Qt::CTRL | Qt::Key_I},
      {Id(C::Print), Qt::CTRL | Qt::Key_P},
      {Id(C::Exit), Qt::CTRL | Qt::Key_Q},
      {Id(C::Undo), Qt::CTRL | Qt::Key_Z},
      {Id(C::CopyChart), Qt::CTRL | Qt::Key_C},
      {Id(C::PastePicture), Qt::CTRL | Qt::Key_V},
      {Id(C::Center), Qt::CTRL | Qt::Key_E},
      {Id(C::TopLeft), Qt::CTRL | Qt::Key_D},
      {Id(C::EditFrame), Qt::CTRL | Qt::Key_M},
      {Id(C::AddCaption), Qt::CTRL | Qt::Key_A},
      {Id(C::TopToBottom), Qt::CTRL | Qt::Key_T},
      {Id(C::LeftToRight), Qt::CTRL | Qt::Key_L},
      {Id(C::TreeFonts), Qt::CTRL | Qt::Key_F},
      {Id(C::TreeColors), Qt::CTRL | Qt::Key_K},
      {Id(C::Squeeze), Qt::CTRL | Qt::Key_G},
      {Id(C::ShowSourcePerson), Qt::CTRL | Qt::Key_H},
      {Id(C::ZoomIn), Qt::CTRL | Qt::Key_BracketLeft},
      {Id(C::ZoomOut), Qt::CTRL | Qt::Key_BracketRight},
      {Id(C::OptimizeHeight), Qt::CTRL | Qt::Key_F5},
      {Id(C::HelpContents), QKeyCombination(Qt::Key_F1)},
      {Id(C::Refresh), QKeyCombination(Qt::Key_F5)},
      {Id(C::Home), QKeyCombination(Qt::Key_Home)}};
  // Ctrl+1 to Ctrl+9 for 1:1 to 9:1, Ctrl+0 for 10:1.
  if (kZoomCommands.contains(c)) {
    const int level = kZoomCommands.value(c);
    return QKeySequence(Qt::CTRL | Qt::Key(level == 10 ? Qt::Key_0 : Qt::Key_1 + (level - 1)));
  }
  auto it = table.find(c);
  return it == table.end() ? QKeySequence() : QKeySequence(it->second);
}

QList<QKeySequence> AcceleratorsFor(MenuFamily family, int c) {
  QKeySequence key = AcceleratorFor(family, c);
  if (key.isEmpty()) return {};
  if (c == Id(CommandId::Close)) return {key, QKeySequence(Qt::CTRL | Qt::Key_F4)};
  return {key};
}

std::vector<int> KeyOnlyCommands(MenuFamily family) {
  if (family == MenuFamily::Tree) return {Id(C::Home)};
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
      a->setCheckable(checkable(c));
      if (checkable(c)) {
        if (!choices) {
          choices = new QActionGroup(menu);
          // The chart's state sets the marks, so none may be checked too.
          choices->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        }
        choices->addAction(a);
      }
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
  if (f == MenuFamily::Timeline && command >= Id(C::Cascade) && command <= Id(C::CloseAll))
    return action(MenuFamily::Tree, command);
  return nullptr;
}

QList<QAction*> MenuBars::commandActions(MenuFamily f) const {
  QList<QAction*> out;
  for (const auto& [c, a] : actions_[index(f)]) out.append(a);
  if (f == MenuFamily::Timeline)
    for (C c : {C::Cascade, C::Tile, C::CloseAll}) out.append(action(MenuFamily::Tree, Id(c)));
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
