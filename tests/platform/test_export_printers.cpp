// The printers for the export tests, apart: the printer settings and the
// drawing context each name their own device capabilities.
#include "platform/printer_port.h"

namespace q::test {

void UseQtPrinters(bool on) {
  static QtPrinterPort printers;
  setPrinterPort(on ? &printers : nullptr);
}

}  // namespace q::test
