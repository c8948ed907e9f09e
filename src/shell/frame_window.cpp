#include "shell/frame_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <algorithm>

#include "document/build_doc.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "print/export.h"
#include "shell/about.h"
#include "shell/build_chart.h"
#include "shell/companion.h"
#include "shell/file_dialogs.h"
#include "shell/help.h"
#include "shell/menu_state.h"
#include "shell/startup.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/status_strip.h"
#include "view/view_ops.h"

namespace q {
namespace {

constexpr int kFirstWindowItem = 10000;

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
  retry_.setSingleShot(true);
  retry_.setInterval(200);
  connect(&retry_, &QTimer::timeout, this, &FrameWindow::processRequests);
  installMenuBar(MenuFamily::Frame);
  SetActiveChildWindow(nullptr);
  if (options.postStartCommand) {
    int first = shellState().hasCommandLine ? 701 : 101;
    QTimer::singleShot(0, this, [this, first] { routeCommand(first); });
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

bool FrameWindow::commandAvailable(int c) const {
  switch (c) {
    case 91:
    case 101:
    case 701:
    case 94:
    case 112:
    case 901:
    case 902:
    case 903:
    case 40021: return true;
    case 102: return active_ != nullptr;
    case 93:
    case 111: return CompanionAvailable();
    case 40022:
    case 40023:
    case 40024: return HelpAvailable();
    case 105:
    case 152: return active_ != nullptr;
    default: break;
  }
  if (c >= kFirstWindowItem) return true;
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

// Save Graphic File: a metafile for an "emf" name, a bitmap file otherwise.
void FrameWindow::saveGraphicFile() {
  if (!active_) return;
  FileSpec chosen;
  if (SaveFileDialog(this, kSaveGraphicSet, std::string(), chosen) != 1) return;
  CurrentDocScope scope(active_->doc());
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  ExportGraphicFile(JoinPath(chosen));
  QGuiApplication::restoreOverrideCursor();
}

void FrameWindow::routeCommand(int c, intptr_t lParam) {
  if (!commandAvailable(c)) return;
  ++busy_;
  switch (c) {
    case 91:
    case 101: openDialog(); break;
    case 701: {
      ShellState& s = shellState();
      // Sent with a nonzero value, the file comes from the hand-over file.
      if ((lParam & 0xFFFF) != 0) {
        FileSpec location;
        if (ReadHandOverFile(s.handOverFile, location)) SetCommandLine(s, JoinPath(location));
      }
      if (s.hasCommandLine) buildOrOpen(s.commandPath);
      break;
    }
    case 93:
    case 111: StartCompanion(); break;
    case 94:
    case 112: close(); break;
    case 102:
      if (active_) active_->close();
      break;
    case 105: saveGraphicFile(); break;
    case 152:
      if (active_) {
        CurrentDocScope scope(active_->doc());
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        CopyChartToClipboard();
        QGuiApplication::restoreOverrideCursor();
      }
      break;
    case 901: cascadeCharts(); break;
    case 902: mdi_->tileSubWindows(); break;
    case 903: closeAllCharts(); break;
    case 40021: ShowAbout(this); break;
    case 40022:
    case 40023:
    case 40024: OpenHelp(c); break;
    default:
      if (c >= kFirstWindowItem) {
        QList<QMdiSubWindow*> list = mdi_->subWindowList();
        if (c - kFirstWindowItem < list.size())
          mdi_->setActiveSubWindow(list[c - kFirstWindowItem]);
      } else if (active_) {
        runChildCommand(active_, c, lParam);
      }
      break;
  }
  --busy_;
  refreshMenuState();
  if (!pending_.isEmpty() && !retry_.isActive()) retry_.start(0);
}

void FrameWindow::runChildCommand(ChartChildWindow* child, int c, intptr_t lParam) {
  ++busy_;
  child->command(c, lParam);
  --busy_;
}

void FrameWindow::openDialog() {
  FileSpec chosen;
  if (OpenFileDialog(this, kOpenChartSet, chosen) != 1) return;
  SetCommandLine(shellState(), JoinPath(chosen));
  buildOrOpen(shellState().commandPath);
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
  // The document is built (or opened) whole before its window exists: a
  // failure has then nothing to take down but what the sequence made itself.
  ChartBuild build;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool built = BuildOrOpenChartDocument(path, build);
  QGuiApplication::restoreOverrideCursor();
  if (!built) return false;
  ChartDocRef d = CurrentDoc();
  auto* child = new ChartChildWindow(build.doc);
  child->updateTitle();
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
  if (const int startCommand = build.startCommand) {
    QPointer<ChartChildWindow> target(child);
    QTimer::singleShot(0, this, [this, target, startCommand] {
      if (!target) return;
      runChildCommand(target, startCommand, 0);
      refreshMenuState();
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
  if (!closeAllCharts()) {
    e->ignore();
    return;
  }
  e->accept();
}

void FrameWindow::queueRequest(const QString& path) {
  pending_.append(path);
  if (!retry_.isActive()) retry_.start(0);
}

bool FrameWindow::isIdle() const {
  // Never inside a dialog, a popup, a drag or a running command.
  return busy_ == 0 && !QApplication::activeModalWidget() && !QApplication::activePopupWidget() &&
         !QWidget::mouseGrabber() && QGuiApplication::mouseButtons() == Qt::NoButton;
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
    routeCommand(701);
  }
  if (!pending_.isEmpty()) retry_.start(0);
}

void FrameWindow::bringToFront() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

}  // namespace q
