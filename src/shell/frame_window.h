// The main window: the work area holding the chart windows, the three menu
// bars and the routing of every command.
#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/menus.h"
#include "view/chart_child.h"

class QMdiArea;
class QMdiSubWindow;

namespace q {

struct ChartBuild;

class FrameWindow : public QMainWindow {
  Q_OBJECT
 public:
  struct Options {
    // Post command 701 (with a command line) or Open (without) once shown.
    bool postStartCommand = true;
  };
  explicit FrameWindow(Options options);
  FrameWindow() : FrameWindow(Options{}) {}
  ~FrameWindow() override;

  // The one routing function of every menu item, key and posted command.
  void routeCommand(int command, intptr_t lParam = 0);
  // Builds a chart from a hand-off file or opens a chart file; true when a
  // chart window was made.
  bool buildOrOpen(const std::string& path);
  // A chart from a family file through the New Chart dialog: `path`, or the
  // file the dialog remembers (asking for one when there is none).
  bool newChartFromFamilyFile(const std::string& path);
  // Asks every chart; true when none is left open.
  bool closeAllCharts();

  // A later start asked for this file; it is built when the program is idle.
  void queueRequest(const QString& path);
  bool isIdle() const;

  QMdiArea* mdiArea() const { return mdi_; }
  MenuBars& menus() const { return *menus_; }
  MenuFamily installedFamily() const { return installed_; }
  ChartChildWindow* activeChart() const { return active_; }
  QList<ChartChildWindow*> charts() const;
  bool commandAvailable(int command) const;
  void refreshMenuState();

 protected:
  void closeEvent(QCloseEvent* e) override;
  // Files dropped from a file manager open as if chosen with Open.
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void onSubWindowActivated(QMdiSubWindow* w);
  void syncActiveChart();
  void installMenuBar(MenuFamily f);
  void cascadeCharts();
  void fillWindowList();
  void processRequests();
  void openDialog();
  void openFile(const std::string& path);
  void fillRecentFiles();
  void saveGraphicFile();
  void bringToFront();
  void runChildCommand(ChartChildWindow* child, int command, intptr_t lParam);
  bool showBuiltChart(const ChartBuild& build, const QString& title,
                      const QString& afterStart = {});

  // The handler of one of the frame's own commands (those of the Frame layer
  // in the command table); `available` null means always.
  struct OwnCommand {
    bool (*available)(const FrameWindow&) = nullptr;
    void (*run)(FrameWindow&, int command, intptr_t lParam) = nullptr;
  };
  static const OwnCommand* ownCommand(int command);

  QMdiArea* mdi_;
  std::unique_ptr<MenuBars> menus_;
  MenuFamily installed_ = MenuFamily::Tree;
  QPointer<ChartChildWindow> active_;
  QList<QAction*> windowList_;
  QList<QAction*> recentItems_;
  QStringList pending_;
  QList<int> deferred_;  // closes waiting for a drag to end
  QTimer retry_;
  int busy_ = 0;
  bool startupOpen_ = false;  // the start-up Open dialog is showing
};

}  // namespace q
