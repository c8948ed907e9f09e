#include "view/chart_child.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QSizeGrip>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "dialogs/page_setup_dialog.h"
#include "dialogs/print_dialog.h"
#include "document/chart_doc.h"
#include "foundation/commands.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "foundation/record_list.h"
#include "pictures/dib.h"
#include "pictures/picture.h"
#include "platform/qt_printing.h"
#include "print/export.h"
#include "print/printer_settings.h"
#include "print/printing.h"
#include "render/render_pass.h"
#include "shell/build_chart.h"
#include "shell/file_dialogs.h"
#include "shell/startup.h"
#include "tree/command_table.h"
#include "tree/undo.h"
#include "view/chart_dispatch.h"
#include "view/chart_view.h"
#include "view/mouse.h"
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
  // The frame's Close item carries the keys that close a chart; the same
  // keys on the window's own menu would make every press of them ambiguous.
  const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
  if (QMenu* menu = systemMenu())
    for (QAction* a : menu->actions())
      for (const QKeySequence& k : a->shortcuts())
        if (closeKeys.contains(k) || k == QKeySequence(Qt::CTRL | Qt::Key_F4)) {
          a->setShortcuts({});
          break;
        }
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
  // Activating a chart always shows its top-left corner, and its keys
  // scroll it.
  ResetChartView();
  view_->setFocus(Qt::OtherFocusReason);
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
  // One rule after Open, Save and Save a Copy: the file's name; Get Info
  // shows the whole path.
  const FileSpec& file = ChartFileOf(doc_);
  std::string title = FileSpecName(file);
  if (title.empty()) title = JoinPath(file);
  setWindowTitle(QString::fromLocal8Bit(title.c_str()));
}

const ChartChildWindow::OwnCommand* ChartChildWindow::ownCommand(int command) {
  using W = ChartChildWindow;
  using C = CommandId;
  static const std::map<int, OwnCommand> table{
      {Id(C::Save), {ShellCanWriteChartFiles, [](W& w) { return w.save(false); }}},
      {Id(C::SaveCopy), {ShellCanWriteChartFiles, [](W& w) { return w.save(true); }}},
      {Id(C::PageSetup), {nullptr, [](W& w) { return w.pageSetup(); }}},
      {Id(C::Print), {nullptr, [](W& w) { return w.print(); }}},
      // Greyed by the menus while the clipboard has no image.
      {Id(C::PastePicture), {nullptr, [](W& w) { return w.pastePicture(); }}},
  };
  if (!IsCommandOfLayer(command, CommandLayer::ChartWindow)) return nullptr;
  auto it = table.find(command);
  return it == table.end() ? nullptr : &it->second;
}

bool ChartChildWindow::commandAvailable(int id) {
  if (IsCommandOfLayer(id, CommandLayer::ChartWindow)) {
    const OwnCommand* own = ownCommand(id);
    return own && (!own->available || own->available());
  }
  return DispatchHandles(id);
}

int ChartChildWindow::command(int id, intptr_t lParam) {
  CurrentDocScope scope(doc_);
  if (const OwnCommand* own = ownCommand(id)) return own->run(*this);
  int r = DispatchChartCommand(id, lParam);
  if (r < 0 || r > 2) {
    strip_->setText("Invald Return Code");
    ui().beep(0);
  }
  return 0;
}

int ChartChildWindow::save(bool askForName) {
  ChartDocRef d = CurrentDoc();
  if (!d) return 2;
  FileSpec file = ChartFileOf(doc_);
  if (askForName || !d.hasFile()) {
    // The chart's own name and folder; a chart built from a hand-off file
    // is proposed beside it as a chart file of the same name.
    FileSpec proposed = file;
    proposed.extension = "cht";
    std::string start = file.name.empty() ? std::string() : JoinPath(proposed);
    if (SaveFileDialog(this, kSaveChartSet, start, file) != 1) return 1;
  }
  // A failed save has been reported and leaves the chart as it was.
  int rc = ShellSaveChartFile(file) ? 0 : 2;
  if (rc == 0) PendingUndoOutlivesSave();
  updateTitle();
  return rc;
}

void ChartChildWindow::printerChanged() {
  ChartDocRef d = CurrentDoc();
  if (!d) return;
  PageSetupRef setup = d.pageSetup();
  d.pageWidth() = static_cast<uint16_t>(std::max<int16_t>(setup.printableWidth(), 1));
  d.pageHeight() = static_cast<uint16_t>(std::max<int16_t>(setup.printableHeight(), 1));
  // Text sizes follow the printer, so every record is measured again. Boxes
  // that change size that way have no undo step; an older one would bring
  // the old sizes back.
  auto boxBytes = [&d] {
    std::vector<uint8_t> bytes;
    if (uint8_t* p = d.boxes() ? MemLock(d.boxes()) : nullptr) {
      bytes.assign(p, p + ListBytesUsed(d.boxes()));
      MemUnlock(d.boxes());
    }
    return bytes;
  };
  const std::vector<uint8_t> before = boxBytes();
  ShellMeasureChart();
  if (boxBytes() != before) RecordUndo(0, kUndoNone);
  UpdateChartExtent();
  if (activeChildWindow() == this) UpdateScrollRanges();
  strip_->setPageCount(static_cast<int>(d.pagesAcross() * d.pagesDown()));
  view_->viewport()->repaint();
}

int ChartChildWindow::pageSetup() {
  ChartDocRef d = CurrentDoc();
  if (!d) return 0;
  PrinterBlock block = PrinterBlockOf(d);
  if (ui().shiftHeld()) {
    // Shift starts again from the default printer and the program's defaults.
    block.setup().unitsPerInch() = 72;
    MemFree(block.devMode());
    MemFree(block.devNames());
    block.devMode() = 0;
    block.devNames() = 0;
    if (!InitPrinterSettings(block)) {
      ShowMessage(kMsgNoPrinter);
      return 0;
    }
    CreateReferenceDC(d);
    // The page follows the reset block even when the dialog is cancelled.
    printerChanged();
  }
  bool centre = d.pageOption() != 0;
  if (RunPageSetupDialog(d, PrintSuggestionsOf(d), centre, window()) != 1) return 0;
  d.pageOption() = centre ? 1 : 0;
  // The page settings are saved with the chart.
  d.modified() = 1;
  printerChanged();
  return 0;
}

int ChartChildWindow::print() {
  ChartDocRef d = CurrentDoc();
  if (!d) return 0;
  QPrinter printer(QPrinter::HighResolution);
  if (!RunPrintDialog(d, printer, this)) return 0;
  printerChanged();
  {
    QtPrintJob job(printer);
    PrintChart(d, job);
  }
  ResetChartView();
  strip_->setText(QString());
  return 0;
}

int ChartChildWindow::pastePicture() {
  ChartDocRef d = CurrentDoc();
  if (!d) return 0;
  std::vector<uint8_t> dib;
  if (OpenClipboard()) {
    dib = clipboard().data(kClipboardDib);
    CloseClipboard();
  }
  // Only a bitmap the painter can draw becomes a picture.
  const DibInfo info = ReadDibInfo(dib);
  if (!dib.empty() && info.valid) {
    uint8_t bytes[kPictureFixedSize] = {};
    PictureRecord pic(bytes);
    NewPictureRecord(pic, static_cast<int32_t>(d.originX()), static_cast<int32_t>(d.originY()));
    MemHandle data = MemAlloc(static_cast<uint32_t>(dib.size()));
    if (!data) {
      ShowMessage(kMsgCopyMemory);
      return 0;
    }
    std::memcpy(MemLock(data), dib.data(), dib.size());
    MemUnlock(data);
    pic.width() = info.width;
    pic.height() = info.rows();
    pic.pictureData() = data;
    if (!d.pictures()) d.pictures() = ListCreate(kListGrowSlots, 0, "PICT");
    if (!d.pictures() ||
        !ListPut(d.pictures(), ListNextIndex(d.pictures()), bytes, kPictureFixedSize, nullptr)) {
      MemFree(data);
      ShowMessage(kMsgCopyMemory);
      return 0;
    }
  }
  InvalidateChartView(this);
  d.modified() = 1;
  return 0;
}

bool ChartChildWindow::queryClose() {
  if (closeApproved_) return true;
  if (!MemIsValid(doc_)) return closeApproved_ = true;
  // The question names this window's chart, whichever chart is active.
  CurrentDocScope scope(doc_);
  ChartDocRef d = CurrentDoc();
  if (d && !d.modified() && d.hasFile()) return closeApproved_ = true;
  int answer = ShellShowMessage(kMsgSaveChanges);
  if (answer == kButtonDontSave) return closeApproved_ = true;
  if (answer != kButtonSave) return false;
  // A cancelled or failed save keeps the window and its changes.
  if (command(Id(CommandId::Save)) != 0) return false;
  return closeApproved_ = true;
}

void ChartChildWindow::closeEvent(QCloseEvent* e) {
  if (PressInProgress()) {
    // Closing now would free the view and the chart under the running drag.
    e->ignore();
    if (!closeWaiting_) {
      closeWaiting_ = true;
      AfterPress([w = QPointer<ChartChildWindow>(this)] {
        if (!w) return;
        w->closeWaiting_ = false;
        w->close();
      });
    }
    return;
  }
  if (!queryClose()) {
    e->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(e);
}

}  // namespace q
