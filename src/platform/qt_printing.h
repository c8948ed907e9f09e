// Printing on Qt: a QPrinter set up from a chart's printer settings, the
// printer's choices stored back into them, and the print job on a QPrinter.
#pragma once
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <memory>

#include "print/printer_settings.h"
#include "print/printing.h"

namespace q {

class QtDrawContext;

// The printer the block names, on its paper and orientation. Qt's PDF
// printer stands in for "PDF" and for a printer this system does not have.
void ConfigurePrinter(QPrinter& printer, PrinterBlock block);
// The paper and orientation the block's device mode chooses, no margins;
// false when the block holds no device mode.
bool PaperLayoutOf(PrinterBlock block, QPageLayout& layout);
// What a printer is set to, as the block's device mode and names describe it.
PrinterChoice ChoiceOfPrinter(const QPrinter& printer);
// The printer's printable area and resolution.
PrinterCaps CapsOfPrinter(const QPrinter& printer);
// Replaces the block's device mode and names by the printer's and reads its
// metrics (offsets 2..44 and 52); false when memory is short (the block is
// then unchanged).
bool StorePrinterChoice(const QPrinter& printer, PrinterBlock block);

// A print job on a QPrinter: one unit per point, the origin at the top left
// of the printable page. Copies are printed as separate pages by the caller.
class QtPrintJob : public PrintJob {
 public:
  explicit QtPrintJob(QPrinter& printer);
  ~QtPrintJob() override;

  bool begin(std::string_view documentName) override;
  DrawContext* beginPage() override;
  bool endPage() override;
  bool end() override;
  void abort() override;

  int pagesStarted() const { return pages_; }

 private:
  QPrinter& printer_;
  QPainter painter_;
  std::unique_ptr<QtDrawContext> page_;
  int pages_ = 0;
};

}  // namespace q
