// The printers of this system through Qt: the default QPrinterInfo printer,
// or Qt's PDF printer on the locale's paper where the system has none.
#pragma once
#include "print/printer_settings.h"

namespace q {

// Device name of the PDF printer that stands in when no printer is installed.
constexpr const char* kPdfPrinterName = "PDF";

class QtPrinterPort : public PrinterPort {
 public:
  bool defaultPrinter(PrinterChoice& out) override;
  bool printerInstalled(std::string_view deviceName) override;
  bool deviceCaps(const PrinterMode& mode, DeviceCaps& out) override;
};

}  // namespace q
