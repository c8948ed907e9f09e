#include "view/chart_child.h"

#include <QCloseEvent>
#include <QScrollBar>
#include <QSizeGrip>

#include "document/chart_doc.h"
#include "foundation/ports.h"
#include "shell/build_chart.h"
#include "shell/file_dialogs.h"
#include "shell/startup.h"
#include "view/chart_dispatch.h"
#include "view/chart_view.h"
#include "view/status_strip.h"
#include "view/view_ops.h"

namespace q {

ChartChildWindow::ChartChildWindow(MemHandle doc, QWidget* parent)
    : QMdiSubWindow(parent), doc_(doc) {
  setObjectName("chartWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  view_ = new ChartView(doc, this);
  strip_ = new StatusStrip;
  // The strip sits at the bottom left, the horizontal bar to its right.
  view_->addScrollBarWidget(strip_, Qt::AlignLeft);
  view_->setCornerWidget(new QSizeGrip(view_));
  setWidget(view_);
  setMinimumSize(258, 77);
  resize(640, 480);
}

ChartChildWindow::~ChartChildWindow() {
  loseActive();
  MemHandle doc = doc_;
  doc_ = 0;
  DestroyChartDoc(doc);
}

bool ChartChildWindow::isTimeline() const {
  uint8_t* p = MemLock(doc_);
  MemUnlock(doc_);
  return p && IsTimelineKind(ChartDocRef(p).chartKind());
}

void ChartChildWindow::becomeActive() {
  SetCurrentDoc(doc_);
  SetActiveChildWindow(this);
  ChartDocRef d = CurrentDoc();
  if (d) {
    strip_->setZoom(d.zoom());
    strip_->setChartKind(d.chartKind());
  }
  // Activating a chart always shows its top-left corner.
  ResetChartView();
}

void ChartChildWindow::loseActive() {
  if (activeChildWindow() != this) return;
  SetActiveChildWindow(nullptr);
  SetCurrentDoc(0);
}

void ChartChildWindow::updateTitle() {
  uint8_t* p = MemLock(doc_);
  MemUnlock(doc_);
  if (!p) return;
  const FileSpec& file = ChartFileOf(doc_);
  std::string title = ChartDocRef(p).hasFile() ? FileSpecName(file) : JoinPath(file);
  setWindowTitle(QString::fromLocal8Bit(title.c_str()));
}

bool ChartChildWindow::commandAvailable(int id) {
  if (DispatchHandles(id)) return true;
  if (id == 103 || id == 104) return ShellCanWriteChartFiles();
  return false;
}

int ChartChildWindow::command(int id, intptr_t lParam) {
  CurrentDocScope scope(doc_);
  int r = DispatchChartCommand(id, lParam);
  if (r < 0 || r > 2) {
    strip_->setText("Invald Return Code");
    ui().beep(0);
    return 0;
  }
  if (r) return 0;
  switch (id) {
    case 103: return save(false);
    case 104: return save(true);
    default: return 0;
  }
}

int ChartChildWindow::save(bool askForName) {
  ChartDocRef d = CurrentDoc();
  if (!d) return 2;
  FileSpec file = ChartFileOf(doc_);
  if (askForName || !d.hasFile()) {
    // A chart built from a hand-off file has no name of its own yet.
    std::string start = d.hasFile() ? FileSpecName(file) : std::string();
    if (SaveFileDialog(this, kSaveChartSet, start, file) != 1) return 1;
  }
  // A failed save has been reported and leaves the chart as it was.
  int rc = ShellSaveChartFile(file) ? 0 : 2;
  updateTitle();
  return rc;
}

bool ChartChildWindow::queryClose() {
  if (closeApproved_) return true;
  if (!MemIsValid(doc_)) return closeApproved_ = true;
  // The question names this window's chart, whichever chart is active.
  CurrentDocScope scope(doc_);
  ChartDocRef d = CurrentDoc();
  if (d && !d.modified() && d.hasFile()) return closeApproved_ = true;
  int answer = ShellShowMessage(4);
  if (answer == 7) return closeApproved_ = true;
  if (answer != 6) return false;
  // A cancelled or failed save keeps the window and its changes.
  if (command(103) != 0) return false;
  return closeApproved_ = true;
}

void ChartChildWindow::closeEvent(QCloseEvent* e) {
  if (!queryClose()) {
    e->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(e);
}

}  // namespace q
