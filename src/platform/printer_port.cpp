/*
 * Answers the program's questions about printers through Qt: which is the default, whether a name
 * is installed and what a page on it measures. A built-in PDF printer stands in when the system
 * has no default, so there is a device to lay out for even then. Paper leaves as a Windows paper
 * number with its size in tenths of a millimetre, and paperOf turns such values back into a page
 * size.
 */
#include "platform/printer_port.h"

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace q {
namespace {

QString qstr(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QPageSize localePaper() {
  // Qt has no paper setting of its own; the measurement system decides
  // between the two papers of the world.
  return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
             ? QPageSize(QPageSize::Letter)
             : QPageSize(QPageSize::A4);
}

// Sizes are rounded to tenths of a millimetre: A4, 210 x 297 mm, becomes 2100 x 2970.
void describePaper(const QPageSize& size, PrinterChoice& out) {
  QSizeF mm = size.size(QPageSize::Millimeter);
  out.paperSize = static_cast<int16_t>(size.windowsId());
  out.paperWidth = static_cast<int16_t>(std::lround(mm.width() * 10));
  out.paperLength = static_cast<int16_t>(std::lround(mm.height() * 10));
  out.formName = size.name().toStdString();
}

// A known paper number wins over the measurements, which count only when both are positive; the
// locale's paper is the last resort.
QPageSize paperOf(const PrinterMode& mode) {
  QPageSize::PageSizeId id = QPageSize::id(mode.paperSize);
  if (mode.paperSize > 0 && id != QPageSize::Custom) return QPageSize(id);
  if (mode.paperWidth > 0 && mode.paperLength > 0)
    return QPageSize(QSizeF(mode.paperWidth / 10.0, mode.paperLength / 10.0),
                     QPageSize::Millimeter);
  return localePaper();
}

}  // namespace

bool QtPrinterPort::defaultPrinter(PrinterChoice& out) {
  out = PrinterChoice{};
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (!info.isNull() && !info.printerName().isEmpty()) {
    out.deviceName = info.printerName().toStdString();
    out.driverName = "qt";
    out.outputName = info.printerName().toStdString();
    QPageSize size = info.defaultPageSize();
    describePaper(size.isValid() ? size : localePaper(), out);
  } else {
    out.deviceName = kPdfPrinterName;
    out.driverName = "qt";
    out.outputName = "PDF";
    describePaper(localePaper(), out);
  }
  out.orientation = kPortrait;
  out.isDefault = true;
  return true;
}

bool QtPrinterPort::printerInstalled(std::string_view deviceName) {
  if (deviceName == kPdfPrinterName) return true;
  QString name = qstr(deviceName);
  // Printer names match in any letter case, but the PDF name above must match exactly.
  for (const QString& n : QPrinterInfo::availablePrinterNames())
    if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool QtPrinterPort::deviceCaps(const PrinterMode& mode, DeviceCaps& out) {
  QPrinter printer(QPrinter::HighResolution);
  if (mode.deviceName == kPdfPrinterName) {
    printer.setOutputFormat(QPrinter::PdfFormat);
  } else {
    printer.setPrinterName(qstr(mode.deviceName));
    if (!printer.isValid()) return false;
  }
  // Paper and orientation are set before measuring because widthMM and heightMM follow the page
  // layout; landscape swaps the sides.
  printer.setPageSize(paperOf(mode));
  printer.setPageOrientation(mode.orientation == kLandscape ? QPageLayout::Landscape
                                                            : QPageLayout::Portrait);
  out.horzSizeMm = printer.widthMM();
  out.vertSizeMm = printer.heightMM();
  out.numColors = printer.colorCount();
  // A device with two colours or fewer reports a colour resolution of 0.
  out.colorRes = printer.colorCount() > 2 ? printer.depth() : 0;
  out.logPixelsX = printer.logicalDpiX();
  out.logPixelsY = printer.logicalDpiY();
  return out.horzSizeMm > 0 && out.vertSizeMm > 0;
}

}  // namespace q
