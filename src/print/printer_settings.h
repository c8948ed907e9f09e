// Printer settings of a chart: the 88-byte pageSetup block of the header and,
// right behind it, the handles of the device mode and device names blocks.
// Together they tie the chart to a printer, give it its printable page in
// points and the printer on which text is measured.
//
// The two system blocks are the program's own, laid out like the Windows
// device mode and device names structures so that blocks stored by charts
// made on Windows read the same; the platform sees only plain values.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/chart_doc.h"
#include "document/records.h"
#include "foundation/bytes.h"
#include "foundation/memory.h"

namespace q {

// pageSetup followed by devMode (offset 88) and devNames (offset 92).
struct PrinterBlock : LayoutRef {
  PrinterBlock() = default;
  explicit PrinterBlock(uint8_t* bytes) { p = bytes; }
  PageSetupRef setup() const { return PageSetupRef(p); }
  LeField<uint32_t> devMode() const { return LeField<uint32_t>(p + 88); }
  LeField<uint32_t> devNames() const { return LeField<uint32_t>(p + 92); }
};
PrinterBlock PrinterBlockOf(ChartDocRef doc);

constexpr uint32_t kPageSetupUnusedWord = 82;  // set to 0 when the block is initialised

// Device mode block (124 bytes) fields the program uses.
constexpr uint32_t kDevModeSize = 124;
constexpr uint32_t kDmDeviceName = 0, kDmSpecVersion = 32, kDmSize = 36, kDmFields = 40,
                   kDmOrientation = 44, kDmPaperSize = 46, kDmPaperLength = 48, kDmPaperWidth = 50,
                   kDmScale = 52, kDmCopies = 54, kDmFormName = 70;
constexpr int16_t kPortrait = 1, kLandscape = 2;

// A printer as the platform describes it.
struct PrinterChoice {
  std::string deviceName;
  std::string driverName;
  std::string outputName;
  int16_t paperSize = 0;    // paper code of the device mode (9 A4, 1 Letter ...)
  int16_t paperWidth = 0;   // tenths of a millimetre
  int16_t paperLength = 0;  // tenths of a millimetre
  int16_t orientation = kPortrait;
  std::string formName;
  bool isDefault = true;
};

// What the device mode block says, decoded.
struct PrinterMode {
  std::string deviceName;
  int16_t paperSize = 0, paperWidth = 0, paperLength = 0, orientation = kPortrait, scale = 100,
          copies = 1;
};

// Metrics of an opened printer context.
struct DeviceCaps {
  int horzSizeMm = 0, vertSizeMm = 0;  // printable area
  int numColors = 0, colorRes = 0;
  int logPixelsX = 72, logPixelsY = 72;
};

// The platform's printers. The quiet default has none.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // The system's default printer; false when none can be set up.
  virtual bool defaultPrinter(PrinterChoice& out) {
    (void)out;
    return false;
  }
  // Whether a printer of this device name is installed.
  virtual bool printerInstalled(std::string_view deviceName) {
    (void)deviceName;
    return false;
  }
  // Opens the printer with this mode and reads its metrics; false when it
  // cannot be opened.
  virtual bool deviceCaps(const PrinterMode& mode, DeviceCaps& out) {
    (void)mode;
    (void)out;
    return false;
  }
};
PrinterPort& printerPort();
void setPrinterPort(PrinterPort* port);  // null restores the quiet default

// The two blocks made from a platform printer, and read back.
std::vector<uint8_t> MakeDevModeBlock(const PrinterChoice& p);
std::vector<uint8_t> MakeDevNamesBlock(const PrinterChoice& p);
// Decodes a device mode block; false when it is too short to hold one.
bool ReadDevMode(MemHandle devMode, PrinterMode& out);
// The device name of a device names block, "" when it holds none.
std::string DevNamesDevice(MemHandle devNames);

// Paper sizes by paper code, in tenths of a millimetre; false for codes
// not in the table.
bool PaperSizeOfCode(int code, int16_t& width, int16_t& length);

// 1 when the block names a usable printer (the default one when it named
// none or one that is not installed) and its sizes are filled in; 0 when no
// printer can be set up (message 13, "No printer is selected.").
int InitPrinterSettings(PrinterBlock block);
// Replaces both system blocks by the default printer's; 1 on success.
int DefaultPrinter(PrinterBlock block);
// Fills offsets 2..44 and 52 from a printer's metrics and the device mode.
void ReadPrinterMetrics(const DeviceCaps& caps, PrinterBlock block);
// The chart's measuring context for the block's printer, or 0 when the block
// or a system block is missing.
uint32_t CreateReferenceDC(PrinterBlock block);
// Opens the measuring context for a printer. Drawing contexts are not part
// of the program yet, so there is none to give and the result is 0.
uint32_t OpenPrinterReferenceContext(const PrinterMode& mode);

// After a chart is built or opened: its measuring context and its page in
// chart units, from the printer settings.
void CompleteChartPrinter(ChartDocRef doc);

}  // namespace q
