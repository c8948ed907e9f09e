#include "shell/frame_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <map>

#include "document/build_doc.h"
#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/preferences.h"
#include "foundation/commands.h"
#include "platform/chart_exports.h"
#include "print/export.h"
#include "shell/about.h"
#include "shell/build_chart.h"
#include "shell/companion.h"
#include "shell/family_open.h"
#include "shell/file_dialogs.h"
#include "shell/help.h"
#include "shell/menu_state.h"
#include "shell/recent_files.h"
#include "shell/startup.h"
#include "tree/command_table.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/mouse.h"
#include "view/status_strip.h"
#include "view/view_ops.h"

namespace q {
namespace {

constexpr int kFirstWindowItem = 10000;

// The items of the recent files list, above Exit.
bool isRecentFileCommand(int c) {
  return c >= kFirstRecentCommand && c < kFirstRecentCommand + kRecentFileCount;
}

// Commands that close windows: in the middle of a drag they wait for it.
bool closesWindows(int c) {
  return c == Id(CommandId::FrameExit) || c == Id(CommandId::Close) || c == Id(CommandId::Exit) ||
         c == Id(CommandId::CloseAll);
}

QString qpath(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }

// The local files of a drag that the program opens: charts and hand-off files
// by their first bytes, family files by their extension.
QStringList openableFiles(const QMimeData* mime) {
  QStringList out;
  if (!mime || !mime->hasUrls()) return out;
  for (const QUrl& url : mime->urls()) {
    const QFileInfo info(url.toLocalFile());
    if (!url.isLocalFile() || !info.isFile()) continue;
    const QString suffix = info.suffix().toLower();
    FileSpec file;
    SplitPath(info.absoluteFilePath().toLocal8Bit().toStdString(), file);
    const int16_t type = ChartFileType(file);
    if (type == kFileIsChart || type == kFileIsHandoff || suffix == "ged" || suffix == "gramps")
      out.append(info.absoluteFilePath());
  }
  return out;
}

}  // namespace

FrameWindow::FrameWindow(Options options) {
  setObjectName("frame");
  setWindowTitle("Quorrel");
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName("workArea");
  setCentralWidget(mdi_);
  menus_ = std::make_unique<MenuBars>(this, [this](int c) { routeCommand(c); });
  connect(mdi_, &QMdiArea::subWindowActivated, this, &FrameWindow::onSubWindowActivated);
  connect(menus_->windowMenu(), &QMenu::aboutToShow, this, &FrameWindow::fillWindowList);
  for (MenuFamily f : {MenuFamily::Tree, MenuFamily::Timeline})
    if (QMenu* edit = menus_->menuTitled(f, "&Edit"))
      connect(edit, &QMenu::aboutToShow, this, &FrameWindow::refreshMenuState);
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
          &FrameWindow::refreshMenuState);
  // A drag or a double-click edit is no routed command: the menus (and the
  // shortcuts, which act only through enabled items) follow it here.
  SetPressEndedHook([frame = QPointer<FrameWindow>(this)] {
    if (frame) frame->refreshMenuState();
  });
  retry_.setSingleShot(true);
  retry_.setInterval(200);
  connect(&retry_, &QTimer::timeout, this, &FrameWindow::processRequests);
  installMenuBar(MenuFamily::Frame);
  fillRecentFiles();
  setAcceptDrops(true);
  SetActiveChildWindow(nullptr);
  if (options.postStartCommand) {
    int first = shellState().hasCommandLine ? Id(CommandId::BuildOrOpen) : Id(CommandId::Open);
    QTimer::singleShot(0, this, [this, first] {
      // The Open dialog a start without a file shows gives way to a file
      // that a later start hands over meanwhile.
      startupOpen_ = first == Id(CommandId::Open);
      routeCommand(first);
      startupOpen_ = false;
    });
  }
}

FrameWindow::~FrameWindow() {
  // Chart windows free their documents; do it while the frame still exists.
  for (ChartChildWindow* c : charts()) delete c;
}

QList<ChartChildWindow*> FrameWindow::charts() const {
  QList<ChartChildWindow*> out;
  for (QMdiSubWindow* w : mdi_->subWindowList())
    if (auto* c = qobject_cast<ChartChildWindow*>(w)) out.append(c);
  return out;
}

void FrameWindow::installMenuBar(MenuFamily f) {
  if (f == installed_ && !menuBar()->actions().isEmpty()) return;
  for (QAction* a : menus_->keyActions(installed_)) removeAction(a);
  menuBar()->clear();
  for (QMenu* m : menus_->popups(f)) menuBar()->addMenu(m);
  addActions(menus_->keyActions(f));
  installed_ = f;
  refreshMenuState();
}

const FrameWindow::OwnCommand* FrameWindow::ownCommand(int command) {
  using W = FrameWindow;
  using C = CommandId;
  auto withChart = [](const W& w) { return w.active_ != nullptr; };
  auto companion = [](const W&) { return CompanionAvailable(); };
  auto help = [](const W&) { return HelpAvailable(); };
  auto openDialog = [](W& w, int, intptr_t) { w.openDialog(); };
  auto returnToCompanion = [](W&, int, intptr_t) { StartCompanion(); };
  auto exit = [](W& w, int, intptr_t) { w.close(); };
  auto openHelp = [](W&, int c, intptr_t) { OpenHelp(c); };
  static const std::map<int, OwnCommand> table{
      {Id(C::FrameOpen), {nullptr, openDialog}},
      {Id(C::Open), {nullptr, openDialog}},
      {Id(C::NewChartFromFamily),
       {nullptr, [](W& w, int, intptr_t) { w.newChartFromFamilyFile(std::string()); }}},
      {Id(C::BuildOrOpen),
       {nullptr,
        [](W& w, int, intptr_t lParam) {
          ShellState& s = shellState();
          // Sent with a nonzero value, the file comes from the hand-over file.
          if ((lParam & 0xFFFF) != 0) {
            FileSpec location;
            if (ReadHandOverFile(s.handOverFile, location)) SetCommandLine(s, JoinPath(location));
          }
          if (s.hasCommandLine) w.buildOrOpen(s.commandPath);
        }}},
      {Id(C::FrameReturnToCompanion), {companion, returnToCompanion}},
      {Id(C::ReturnToCompanion), {companion, returnToCompanion}},
      {Id(C::FrameExit), {nullptr, exit}},
      {Id(C::Exit), {nullptr, exit}},
      {Id(C::Close),
       {withChart,
        [](W& w, int, intptr_t) {
          if (w.active_) w.active_->close();
        }}},
      {Id(C::SaveGraphic), {withChart, [](W& w, int, intptr_t) { w.saveGraphicFile(); }}},
      {Id(C::CopyChart),
       {withChart,
        [](W& w, int, intptr_t) {
          if (!w.active_) return;
          CurrentDocScope scope(w.active_->doc());
          QGuiApplication::setOverrideCursor(Qt::WaitCursor);
          CopyChartToClipboard(CurrentDoc());
          QGuiApplication::restoreOverrideCursor();
        }}},
      {Id(C::Cascade), {nullptr, [](W& w, int, intptr_t) { w.cascadeCharts(); }}},
      {Id(C::Tile), {nullptr, [](W& w, int, intptr_t) { w.mdi_->tileSubWindows(); }}},
      {Id(C::CloseAll), {nullptr, [](W& w, int, intptr_t) { w.closeAllCharts(); }}},
      {Id(C::About), {nullptr, [](W& w, int, intptr_t) { ShowAbout(&w); }}},
      {Id(C::HelpContents), {help, openHelp}},
      {Id(C::HelpSearch), {help, openHelp}},
      {Id(C::UsingHelp), {help, openHelp}},
  };
  if (!IsCommandOfLayer(command, CommandLayer::Frame)) return nullptr;
  auto it = table.find(command);
  return it == table.end() ? nullptr : &it->second;
}

bool FrameWindow::commandAvailable(int c) const {
  if (isRecentFileCommand(c))
    return c - kFirstRecentCommand < static_cast<int>(RecentFiles().size());
  if (IsCommandOfLayer(c, CommandLayer::Frame)) {
    const OwnCommand* own = ownCommand(c);
    return own && (!own->available || own->available(*this));
  }
  // The Window menu's chart list; Help's numbers lie above its start.
  if (c >= kFirstWindowItem && !FindCommand(c)) return true;
  return active_ && ChartChildWindow::commandAvailable(c);
}

void FrameWindow::refreshMenuState() {
  MenuStateInput in;
  // Between installing a new chart's bar and activating it, the bar may not
  // be the active chart's: then only the menus are brought up to date.
  const bool matches =
      active_ && (installed_ == (active_->isTimeline() ? MenuFamily::Timeline : MenuFamily::Tree));
  if (matches) in.doc = ChartDocRef(MemLock(active_->doc()));
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  in.clipboardHasImage = mime && mime->hasImage();
  in.available = [this](int c) { return commandAvailable(c); };
  MenuStateOutput out = UpdateMenuState(*menus_, installed_, in);
  if (matches) {
    MemUnlock(active_->doc());
    active_->statusStrip()->setModeText(out.modeText);
    active_->statusStrip()->setZoom(out.zoom);
  }
}

// Save Graphic File: the kind the typed extension names, or else the kind
// of the chosen filter.
void FrameWindow::saveGraphicFile() {
  if (!active_) return;
  FileSpec chosen;
  QString filterSuffix;
  if (SaveFileDialog(this, kSaveGraphicSet, std::string(), chosen, &filterSuffix) != 1) return;
  const std::string path = JoinPath(chosen);
  GraphicKind kind = GraphicKindOf(path);
  if (kind == GraphicKind::Unknown) kind = GraphicKindOf("chart." + filterSuffix.toStdString());
  if (kind == GraphicKind::Unknown) kind = GraphicKind::Bitmap;
  CurrentDocScope scope(active_->doc());
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  ExportGraphic(CurrentDoc(), kind, path);
  QGuiApplication::restoreOverrideCursor();
}

void FrameWindow::routeCommand(int c, intptr_t lParam) {
  if (!commandAvailable(c)) return;
  if (PressInProgress()) {
    // The drag (or the dialog its press opened) still works on the chart:
    // a close is carried out after it, any other command is dropped.
    if (closesWindows(c) && !deferred_.contains(c)) {
      deferred_.append(c);
      AfterPress([frame = QPointer<FrameWindow>(this), c] {
        if (!frame) return;
        frame->deferred_.removeAll(c);
        frame->routeCommand(c);
      });
    }
    return;
  }
  ++busy_;
  if (isRecentFileCommand(c)) {
    const std::string path = RecentFiles()[c - kFirstRecentCommand];
    openFile(path);
    // A file that has gone (the message said so) leaves the list.
    if (!QFileInfo::exists(qpath(path))) {
      RemoveRecentFile(path);
      fillRecentFiles();
    }
  } else if (const OwnCommand* own = ownCommand(c)) {
    own->run(*this, c, lParam);
  } else if (c >= kFirstWindowItem && !FindCommand(c)) {
    QList<QMdiSubWindow*> list = mdi_->subWindowList();
    if (c - kFirstWindowItem < list.size()) mdi_->setActiveSubWindow(list[c - kFirstWindowItem]);
  } else if (active_) {
    runChildCommand(active_, c, lParam);
  }
  --busy_;
  refreshMenuState();
  if (!pending_.isEmpty() && !retry_.isActive()) retry_.start(0);
}

void FrameWindow::runChildCommand(ChartChildWindow* child, int c, intptr_t lParam) {
  if (PressInProgress()) {
    // A posted start command must not be lost: it runs after the press.
    AfterPress([frame = QPointer<FrameWindow>(this), target = QPointer<ChartChildWindow>(child), c,
                lParam] {
      if (frame && target) frame->runChildCommand(target, c, lParam);
    });
    return;
  }
  QPointer<ChartChildWindow> target(child);
  ++busy_;
  child->command(c, lParam);
  --busy_;
  // A chart saved under its name is a file to come back to, as an opened one is.
  if ((c == Id(CommandId::Save) || c == Id(CommandId::SaveCopy)) && target) {
    const bool named = ChartDocRef(MemLock(target->doc())).hasFile();
    MemUnlock(target->doc());
    if (named) {
      AddRecentFile(JoinPath(ChartFileOf(target->doc())));
      fillRecentFiles();
    }
  }
}

void FrameWindow::openDialog() {
  FileSpec chosen;
  if (OpenFileDialog(this, kOpenChartSet, chosen) != 1) return;
  openFile(JoinPath(chosen));
}

void FrameWindow::openFile(const std::string& path) {
  SetCommandLine(shellState(), path);
  buildOrOpen(shellState().commandPath);
}

void FrameWindow::fillRecentFiles() {
  for (QAction* a : recentItems_) delete a;
  recentItems_.clear();
  const std::vector<std::string> list = RecentFiles();
  if (list.empty()) return;
  // The list sits above Exit in the File menu of every bar.
  for (MenuFamily f : {MenuFamily::Frame, MenuFamily::Tree, MenuFamily::Timeline}) {
    QMenu* file = menus_->menuTitled(f, "&File");
    QAction* exit =
        menus_->action(f, f == MenuFamily::Frame ? Id(CommandId::FrameExit) : Id(CommandId::Exit));
    if (!file || !exit) continue;
    auto separator = [&] {
      auto* a = new QAction(file);
      a->setSeparator(true);
      file->insertAction(exit, a);
      recentItems_.append(a);
    };
    separator();
    for (size_t i = 0; i < list.size(); ++i) {
      const QString path = qpath(list[i]);
      QString shown = QFontMetrics(file->font()).elidedText(path, Qt::ElideMiddle, 420);
      auto* a =
          new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown.replace('&', "&&")), file);
      const int c = kFirstRecentCommand + static_cast<int>(i);
      a->setData(c);
      a->setToolTip(path);
      connect(a, &QAction::triggered, this, [this, c] { routeCommand(c); });
      file->insertAction(exit, a);
      recentItems_.append(a);
    }
    separator();
  }
}

void FrameWindow::cascadeCharts() {
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::StackingOrder);
  if (windows.isEmpty()) return;
  // Each window keeps two thirds of the work area, each one a title bar
  // lower and to the right; the offsets start again where they run out.
  const QSize area = mdi_->viewport()->size();
  const int w = std::max(area.width() * 2 / 3, windows.first()->minimumWidth());
  const int h = std::max(area.height() * 2 / 3, windows.first()->minimumHeight());
  const int step = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight), 16) + 4;
  const int places =
      std::max(1, std::min((area.width() - w) / step, (area.height() - h) / step) + 1);
  int k = 0;
  for (QMdiSubWindow* window : windows) {
    window->showNormal();
    const int at = (k++ % places) * step;
    window->setGeometry(at, at, w, h);
    window->raise();
  }
}

bool FrameWindow::buildOrOpen(const std::string& path) {
  if (IsFamilyFile(path)) return newChartFromFamilyFile(path);
  // The document is built (or opened) whole before its window exists: a
  // failure has then nothing to take down but what the sequence made itself.
  ChartBuild build;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool built = BuildOrOpenChartDocument(path, build);
  QGuiApplication::restoreOverrideCursor();
  if (!built) return false;
  AddRecentFile(path);
  fillRecentFiles();
  return showBuiltChart(build, QString());
}

bool FrameWindow::newChartFromFamilyFile(const std::string& path) {
  FamilyChart chart;
  ++busy_;
  const bool built = RunNewChartDialog(this, path, chart);
  --busy_;
  if (!built) return false;
  AddRecentFile(path);
  fillRecentFiles();
  return showBuiltChart(chart.build, chart.title, chart.notice);
}

bool FrameWindow::showBuiltChart(const ChartBuild& build, const QString& title,
                                 const QString& afterStart) {
  ChartDocRef d = CurrentDoc();
  auto* child = new ChartChildWindow(build.doc);
  // A family chart is named by its root person and file until it is saved.
  if (title.isEmpty())
    child->updateTitle();
  else
    child->setWindowTitle(title);
  mdi_->addSubWindow(child);
  installMenuBar(IsTimelineKind(d.chartKind()) ? MenuFamily::Timeline : MenuFamily::Tree);
  connect(child, &QObject::destroyed, this,
          [this] { QTimer::singleShot(0, this, &FrameWindow::syncActiveChart); });
  // The strip's fields send their commands to this chart, as its menus would.
  child->statusStrip()->setCommandFilter([this](int c) { return commandAvailable(c); });
  connect(child->statusStrip(), &StatusStrip::commandChosen, this,
          [this, target = QPointer<ChartChildWindow>(child)](int c) {
            if (!target) return;
            if (active_ != target) {
              mdi_->setActiveSubWindow(target);
              if (active_ != target) onSubWindowActivated(target);
            }
            routeCommand(c);
          });
  // The only chart fills the work area; a further one opens at a size that
  // fits it.
  if (mdi_->subWindowList().size() == 1) {
    child->showMaximized();
  } else {
    const QSize area = mdi_->viewport()->size();
    child->resize(std::max(area.width() * 3 / 4, child->minimumWidth()),
                  std::max(area.height() * 3 / 4, child->minimumHeight()));
    child->show();
    // Where the work area placed it, but all of it inside.
    child->move(std::clamp(child->x(), 0, std::max(area.width() - child->width(), 0)),
                std::clamp(child->y(), 0, std::max(area.height() - child->height(), 0)));
  }
  mdi_->setActiveSubWindow(child);
  // Offscreen or while the frame is not the active window the work area may
  // not report the change; the chart becomes active either way.
  if (active_ != child) onSubWindowActivated(child);
  const int startCommand = build.startCommand;
  if (startCommand || !afterStart.isEmpty()) {
    QPointer<ChartChildWindow> target(child);
    QTimer::singleShot(0, this, [this, target, startCommand, afterStart] {
      if (!target) return;
      if (startCommand) runChildCommand(target, startCommand, 0);
      refreshMenuState();
      // What the user should know about the chart, once it stands.
      if (!afterStart.isEmpty()) ShowFamilyChartNotice(afterStart);
    });
  }
  return true;
}

void FrameWindow::onSubWindowActivated(QMdiSubWindow* w) {
  auto* child = qobject_cast<ChartChildWindow*>(w);
  if (!child) {
    // A dialog or another program took the focus: the chart stays current.
    if (mdi_->currentSubWindow()) return;
    syncActiveChart();
    return;
  }
  if (child == active_ || !child->isVisible()) return;
  if (active_) active_->loseActive();
  active_ = child;
  child->becomeActive();
  installMenuBar(child->isTimeline() ? MenuFamily::Timeline : MenuFamily::Tree);
  refreshMenuState();
}

void FrameWindow::syncActiveChart() {
  auto* current = qobject_cast<ChartChildWindow*>(mdi_->currentSubWindow());
  if (current && current->isVisible()) {
    onSubWindowActivated(current);
    return;
  }
  if (charts().isEmpty() || !current) {
    if (active_) active_->loseActive();
    active_ = nullptr;
    SetActiveChildWindow(nullptr);
    installMenuBar(MenuFamily::Frame);
  }
}

void FrameWindow::fillWindowList() {
  for (QAction* a : windowList_) delete a;
  windowList_.clear();
  QList<QMdiSubWindow*> list = mdi_->subWindowList();
  if (list.isEmpty()) return;
  QMenu* menu = menus_->windowMenu();
  windowList_.append(menu->addSeparator());
  for (qsizetype i = 0; i < list.size(); ++i) {
    QString label = (i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1)) +
                    list[i]->windowTitle();
    QAction* a = menu->addAction(label);
    int c = kFirstWindowItem + static_cast<int>(i);
    a->setData(c);
    a->setCheckable(true);
    a->setChecked(list[i] == active_);
    connect(a, &QAction::triggered, this, [this, c] { routeCommand(c); });
    windowList_.append(a);
  }
}

bool FrameWindow::closeAllCharts() {
  bool allClosed = true;
  for (ChartChildWindow* c : charts()) {
    if (c->isMinimized()) c->showNormal();
    // One that refuses stays open; the others are still asked.
    if (!c->queryClose() || !c->close()) allClosed = false;
  }
  return allClosed;
}

void FrameWindow::closeEvent(QCloseEvent* e) {
  if (PressInProgress()) {
    e->ignore();
    routeCommand(Id(CommandId::FrameExit));  // waits for the drag
    return;
  }
  if (!closeAllCharts()) {
    e->ignore();
    return;
  }
  e->accept();
}

void FrameWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (!openableFiles(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void FrameWindow::dragMoveEvent(QDragMoveEvent* e) {
  if (!openableFiles(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void FrameWindow::dropEvent(QDropEvent* e) {
  const QStringList files = openableFiles(e->mimeData());
  if (files.isEmpty()) return;
  e->acceptProposedAction();
  // Opened once the drop is over, as a later start's file would be: the
  // sender is not kept waiting by a message the opening may show.
  for (const QString& f : files) queueRequest(f);
}

void FrameWindow::queueRequest(const QString& path) {
  pending_.append(path);
  if (startupOpen_ && !path.isEmpty())
    if (auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) open->reject();
  if (!retry_.isActive()) retry_.start(0);
}

bool FrameWindow::isIdle() const {
  // Never inside a dialog, a popup, a drag or a running command.
  return busy_ == 0 && !PressInProgress() && !QApplication::activeModalWidget() &&
         !QApplication::activePopupWidget() && !QWidget::mouseGrabber() &&
         QGuiApplication::mouseButtons() == Qt::NoButton;
}

void FrameWindow::processRequests() {
  if (pending_.isEmpty()) return;
  if (!isIdle()) {
    retry_.start(200);
    return;
  }
  QString path = pending_.takeFirst();
  bringToFront();
  if (!path.isEmpty()) {
    SetCommandLine(shellState(), path.toLocal8Bit().toStdString());
    routeCommand(Id(CommandId::BuildOrOpen));
  }
  if (!pending_.isEmpty()) retry_.start(0);
}

void FrameWindow::bringToFront() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

}  // namespace q
