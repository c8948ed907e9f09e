// A printer port with one installed printer of fixed metrics, for tests that
// need a chart's printer settings without the platform.
#pragma once
#include <string>

#include "print/printer_settings.h"

namespace q::test {

class FakePrinterPort : public PrinterPort {
 public:
  std::string name = "Office Laser";
  bool hasDefault = true;
  int16_t paperCode = 9;  // A4
  DeviceCaps caps{200, 287, 256, 24, 600, 600};
  int capsCalls = 0;

  bool defaultPrinter(PrinterChoice& out) override {
    if (!hasDefault) return false;
    out = PrinterChoice{};
    out.deviceName = name;
    out.driverName = "test";
    out.outputName = "lp0";
    out.paperSize = paperCode;
    out.paperWidth = 2100;
    out.paperLength = 2970;
    out.formName = "A4";
    return true;
  }
  bool printerInstalled(std::string_view device) override { return hasDefault && device == name; }
  bool deviceCaps(const PrinterMode& mode, DeviceCaps& out) override {
    ++capsCalls;
    if (mode.deviceName != name) return false;
    out = caps;
    return true;
  }
};

// Installs a FakePrinterPort for the lifetime of the object.
class ScopedPrinter {
 public:
  ScopedPrinter() { setPrinterPort(&port); }
  ~ScopedPrinter() { setPrinterPort(nullptr); }
  FakePrinterPort port;
};

}  // namespace q::test
