/*
 * Moves printer settings between a stored PrinterBlock and a QPrinter, and runs a print job on
 * one. ConfigurePrinter applies a block to a printer; StorePrinterChoice goes the other way, by
 * way of ChoiceOfPrinter and CapsOfPrinter. A QtPrintJob expects begin, then pairs of beginPage
 * and endPage, then end or abort. One painter spans the whole job, and a started page gets its own
 * drawing context over that painter.
 */
#include "platform/qt_printing.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>
#include <cmath>
#include <cstring>

#include "foundation/memory.h"
#include "platform/printer_port.h"
#include "platform/qt_draw_context.h"

namespace q {
namespace {

QString qstr(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool isInstalled(const QString& name) {
  if (name.isEmpty()) return false;
  for (const QString& n : QPrinterInfo::availablePrinterNames())
    if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QPageSize paperOf(const PrinterMode& mode) {
  QPageSize::PageSizeId id = QPageSize::id(mode.paperSize);
  // A known paper number wins over the stored measurements; they count only when the number is
  // zero, negative or unknown to Qt.
  if (mode.paperSize > 0 && id != QPageSize::Custom) return QPageSize(id);
  // Width and length are in tenths of a millimetre, so 1000 by 1500 becomes a page of 100 by 150
  // mm.
  if (mode.paperWidth > 0 && mode.paperLength > 0)
    return QPageSize(QSizeF(mode.paperWidth / 10.0, mode.paperLength / 10.0),
                     QPageSize::Millimeter);
  return QPageSize(QPageSize::A4);
}

MemHandle blockOf(const std::vector<uint8_t>& bytes) {
  MemHandle h = MemAlloc(static_cast<uint32_t>(bytes.size()));
  if (!h) return 0;
  std::memcpy(MemLock(h), bytes.data(), bytes.size());
  MemUnlock(h);
  return h;
}

}  // namespace

bool PaperLayoutOf(PrinterBlock block, QPageLayout& layout) {
  PrinterMode mode;
  if (!block || !ReadDevMode(block.devMode(), mode)) return false;
  layout =
      QPageLayout(paperOf(mode),
                  mode.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                  QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  return true;
}

void ConfigurePrinter(QPrinter& printer, PrinterBlock block) {
  PrinterMode mode;
  const bool hasMode = block && ReadDevMode(block.devMode(), mode);
  const QString device = qstr(block ? DevNamesDevice(block.devNames()) : std::string());
  // Without a block the device name is empty, which isInstalled rejects, so the PDF branch is
  // taken.
  if (device != kPdfPrinterName && isInstalled(device)) {
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(device);
  } else {
    printer.setOutputFormat(QPrinter::PdfFormat);
  }
  QPageLayout layout;
  // Paper is applied after the output is chosen, and without a device mode the printer keeps the
  // page it already has.
  if (hasMode && PaperLayoutOf(block, layout)) {
    printer.setPageSize(layout.pageSize());
    printer.setPageOrientation(layout.orientation());
  }
  printer.setDocName(kPrintJobName);
  printer.setCreator("Quorrel 5.2");
}

PrinterChoice ChoiceOfPrinter(const QPrinter& printer) {
  PrinterChoice c;
  const bool pdf = printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty();
  c.deviceName = pdf ? kPdfPrinterName : printer.printerName().toStdString();
  c.driverName = "qt";
  c.outputName = pdf ? "PDF" : c.deviceName;
  const QPageLayout layout = printer.pageLayout();
  const QPageSize size = layout.pageSize();
  const QSizeF mm = size.size(QPageSize::Millimeter);
  c.paperSize = static_cast<int16_t>(size.windowsId());
  // Back to tenths of a millimetre, the unit paperOf divides by 10: 215.9 mm is stored as 2159.
  // Rounding keeps a product just below 2159 from being cut to 2158.
  c.paperWidth = static_cast<int16_t>(std::lround(mm.width() * 10));
  c.paperLength = static_cast<int16_t>(std::lround(mm.height() * 10));
  c.formName = size.name().toStdString();
  c.orientation = layout.orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
  c.isDefault = pdf;
  return c;
}

PrinterCaps CapsOfPrinter(const QPrinter& printer) {
  PrinterCaps caps;
  caps.horzSizeMm = printer.widthMM();
  caps.vertSizeMm = printer.heightMM();
  caps.numColors = printer.colorCount();
  caps.colorRes = printer.colorCount() > 2 ? printer.depth() : 0;
  caps.logPixelsX = printer.logicalDpiX();
  caps.logPixelsY = printer.logicalDpiY();
  return caps;
}

bool StorePrinterChoice(const QPrinter& printer, PrinterBlock block) {
  if (!block) return false;
  const PrinterChoice choice = ChoiceOfPrinter(printer);
  // Both new blocks are built before either old one is freed, so a failed allocation leaves the
  // block's handles valid.
  MemHandle mode = blockOf(MakeDevModeBlock(choice));
  MemHandle names = blockOf(MakeDevNamesBlock(choice));
  if (!mode || !names) {
    MemFree(mode);
    MemFree(names);
    return false;
  }
  MemFree(block.devMode());
  MemFree(block.devNames());
  block.devMode() = mode;
  block.devNames() = names;
  ReadPrinterMetrics(CapsOfPrinter(printer), block);
  return true;
}

QtPrintJob::QtPrintJob(QPrinter& printer) : printer_(printer) {}

QtPrintJob::~QtPrintJob() {
  // The drawing context points at painter_, so it has to go before the painter is ended.
  page_.reset();
  if (painter_.isActive()) painter_.end();
}

bool QtPrintJob::begin(std::string_view documentName) {
  printer_.setDocName(qstr(documentName));
  // Copies are sent as pages of their own, in the order the job chose.
  printer_.setCopyCount(1);
  printer_.setCollateCopies(false);
  pages_ = 0;
  return painter_.begin(&printer_);
}

DrawContext* QtPrintJob::beginPage() {
  if (!painter_.isActive()) return nullptr;
  // The painter's begin already opened the first page, so newPage is called only from the second
  // on: three pages take two calls. A page that cannot be opened is not counted.
  if (pages_ > 0 && !printer_.newPage()) return nullptr;
  ++pages_;
  page_ = std::make_unique<QtDrawContext>(&painter_, 72);
  return page_.get();
}

bool QtPrintJob::endPage() {
  // Only the drawing context is dropped here; the printer moves to a new sheet at the next
  // beginPage.
  page_.reset();
  return painter_.isActive();
}

bool QtPrintJob::end() {
  page_.reset();
  return painter_.isActive() && painter_.end();
}

void QtPrintJob::abort() {
  page_.reset();
  // Read before the painter is ended below, since it is inactive afterwards. Without it, aborting
  // a job that never began would delete a file already at the output path.
  const bool started = painter_.isActive();
  printer_.abort();
  if (painter_.isActive()) painter_.end();
  // The PDF printer cannot take back what it wrote: a job that was
  // cancelled or failed leaves no file of some of its pages behind.
  if (started && printer_.outputFormat() == QPrinter::PdfFormat &&
      !printer_.outputFileName().isEmpty())
    QFile::remove(printer_.outputFileName());
}

}  // namespace q
