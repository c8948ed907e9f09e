/*
 * Prepares a QPrinter from the chart's stored page setup, shows the platform's print dialog on it,
 * and writes the accepted choices back. The printer choice is stored first, because the measuring
 * context is rebuilt from it and a failure there must end the call before the flags and page range
 * are saved. Tests replace the dialog's exec with a runner function.
 */
#include "dialogs/print_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/files.h"
#include "foundation/messages.h"
#include "platform/qt_printing.h"
#include "print/printer_settings.h"
#include "print/printing.h"

namespace q {
namespace {

// A function-local static exists from its first use, so a runner may be installed at any point of
// start-up.
PrintDialogRunner& runner() {
  static PrintDialogRunner r;
  return r;
}

// Where a PDF printout goes unless the user says otherwise: beside the
// chart's file, named after it.
QString DefaultPdfPath(ChartDocRef doc) {
  const FileSpec& file = ChartFileOf(CurrentDocHandle());
  const QString name = QString::fromLocal8Bit(file.name.empty() ? "chart" : file.name.c_str());
  QString dir = doc.hasFile() ? QString::fromLocal8Bit(file.directory.c_str()) : QString();
  // An unsaved chart, or one whose folder is gone, falls back to the home directory. An unnamed
  // chart there becomes chart.pdf.
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = QDir::homePath();
  return QDir(dir).filePath(name + ".pdf");
}

}  // namespace

void SetPrintDialogRunner(PrintDialogRunner r) { runner() = std::move(r); }

bool RunPrintDialog(ChartDocRef doc, QPrinter& printer, QWidget* owner) {
  if (!doc) return false;
  PrinterBlock block = PrinterBlockOf(doc);
  PageSetupRef setup = block.setup();
  ConfigurePrinter(printer, block);
  // Multiplied in 64 bits before clamping: 3 across by 2 down gives 6, while 70000 by 70000 would
  // overflow 32 bits and here gives 9999. An empty chart still counts as 1 page.
  const int pages = static_cast<int>(
      std::clamp<uint64_t>(uint64_t{doc.pagesAcross()} * doc.pagesDown(), 1, 9999));
  printer.setCopyCount(1);
  printer.setCollateCopies(setup.collate() != 0);
  printer.setPrintRange(QPrinter::AllPages);
  printer.setFromTo(0, 0);
  if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
    printer.setOutputFileName(DefaultPdfPath(doc));

  QPrintDialog dialog(&printer, owner);
  dialog.setWindowTitle(QObject::tr("Print"));
  dialog.setMinMax(1, pages);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);

  // Created without a parent; setOptionTabs hands it to the dialog, and its window title names the
  // tab. The two check boxes live as long as the dialog, so they can still be read after it
  // closes.
  auto* extras = new QWidget;
  extras->setWindowTitle(QObject::tr("Chart"));
  auto* layout = new QVBoxLayout(extras);
  auto* colors = new QCheckBox(QObject::tr("Print &Colors"), extras);
  colors->setObjectName("printColors");
  colors->setChecked(setup.printColors() != 0);
  auto* tile = new QCheckBox(QObject::tr("&Tile Left To Right"), extras);
  tile->setObjectName("tileLeftToRight");
  tile->setChecked(setup.tileLeftToRight() != 0);
  layout->addWidget(colors);
  layout->addWidget(tile);
  layout->addStretch();
  dialog.setOptionTabs({extras});

  const int result = runner() ? runner()(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return false;

  if (!StorePrinterChoice(printer, block)) {
    ShowMessage(kMsgLowMemory);
    return false;
  }
  CreateReferenceDC(doc);
  setup.printColors() = colors->isChecked() ? 1 : 0;
  setup.tileLeftToRight() = tile->isChecked() ? 1 : 0;
  // Pages 2 to 5 are stored as 2 and 5; any other kind of range is stored as 0 and 0.
  const bool range = printer.printRange() == QPrinter::PageRange;
  StorePrintChoices(setup, range ? printer.fromPage() : 0, range ? printer.toPage() : 0,
                    printer.copyCount(), printer.collateCopies());
  return true;
}

}  // namespace q
