/*
 * Ties a chart to a printer through the page setup block kept in its document. InitPrinterSettings
 * makes sure that both system blocks exist and name an installed printer, asks the port for that
 * printer's metrics and fills in the sizes; ReadPrinterMetrics refills the sizes from metrics its
 * caller already holds. Both finish in readModeSizes, which needs the printable size to be set
 * first. Printers are reached only through the port held in g_port. CompleteChartPrinter copies
 * the resulting printable size into the document as its page size.
 */
#include "print/printer_settings.h"

#include <cstring>

#include "foundation/ports.h"
#include "render/surface.h"

namespace q {
namespace {

// setPrinterPort swaps a null for this object, so g_port always points at a port and its users
// need no check.
PrinterPort g_quietPort;
PrinterPort* g_port = &g_quietPort;

constexpr uint32_t kDmOrientationFlag = 0x1, kDmPaperSizeFlag = 0x2, kDmPaperLengthFlag = 0x4,
                   kDmPaperWidthFlag = 0x8, kDmScaleFlag = 0x10, kDmCopiesFlag = 0x100,
                   kDmFormNameFlag = 0x10000;
constexpr uint16_t kDmVersion = 0x0401;
// 54 + 2 = 56 bytes, well short of the full 124, so a block that ends before the form name still
// decodes.
constexpr uint32_t kDmMinimum = kDmCopies + 2;  // everything the program reads

struct PaperEntry {
  int code;
  int16_t width, length;
};
constexpr PaperEntry kPapers[] = {
    {1, 2159, 2794},  {2, 2159, 2794},  {18, 2159, 2794}, {3, 2794, 4318},  {17, 2794, 4318},
    {4, 4318, 2794},  {5, 2159, 3556},  {6, 1397, 2159},  {7, 1841, 2667},  {8, 2970, 4200},
    {9, 2100, 2970},  {10, 2100, 2970}, {11, 1480, 2100}, {12, 2500, 3540}, {13, 1820, 2570},
    {14, 2159, 3302}, {41, 2159, 3302}, {15, 2150, 2750}, {16, 2540, 3556}, {19, 984, 2254},
    {20, 1048, 2413}, {21, 1143, 2635}, {22, 1143, 2794}, {23, 1270, 2794}, {27, 1100, 2200},
    {28, 1620, 2290}, {29, 3240, 4580}, {30, 2290, 3240}, {31, 1140, 1620}, {32, 1140, 2290},
    {33, 2500, 3530}, {34, 1760, 2500}, {35, 1760, 1250}, {36, 1100, 2300}, {37, 984, 1905},
    {38, 921, 1651},  {39, 3778, 2794}, {40, 2159, 3048},
};

// Copies at most n - 1 characters and writes no terminator: the closing zero is the buffer's own,
// so the buffer must start out zero-filled. A 40-character name in a 32-byte field keeps its first
// 31.
void putChars(std::vector<uint8_t>& b, size_t off, std::string_view s, size_t n) {
  size_t k = std::min(s.size(), n - 1);
  std::memcpy(b.data() + off, s.data(), k);
}

// Multiplies before dividing to keep precision in integers: 210 mm gives 151200 / 254 = 595
// points, the fraction dropped.
int16_t mmToPoints(int mm) { return static_cast<int16_t>(mm * 72 * 10 / 254); }

// Steps shared by InitPrinterSettings and ReadPrinterMetrics: scale, paper
// code, paper size and the printer name.
void readModeSizes(PrinterBlock block) {
  PageSetupRef s = block.setup();
  PrinterMode mode;
  // A missing or short block leaves dm null and so selects the defaults below. The lock is held
  // past the branch because the paper size is written back through it.
  uint8_t* dm = MemSize(block.devMode()) >= kDmMinimum ? MemLock(block.devMode()) : nullptr;
  if (dm && ReadDevMode(block.devMode(), mode)) {
    int16_t scale = (mode.scale >= 25 && mode.scale <= 400) ? mode.scale : 100;
    s.scale() = scale;
    s.paperSize() = mode.paperSize;
    int16_t w = mode.paperWidth, l = mode.paperLength;
    // For a code in the table, the table's size wins over the one stored in the block and is
    // written back, so code and size agree.
    if (PaperSizeOfCode(mode.paperSize, w, l)) {
      wrI16(dm, kDmPaperWidth, w);
      wrI16(dm, kDmPaperLength, l);
    }
    // Each division truncates in turn: a width of 2100 at scale 50 becomes 595 and then 297
    // points.
    s.paperWidth() = static_cast<int16_t>(w * 72 / 254 * scale / 100);
    s.paperHeight() = static_cast<int16_t>(l * 72 / 254 * scale / 100);
    s.printerName() = mode.deviceName;
  } else {
    s.scale() = 100;
    // A zero width is enough to trigger the fallback below, which replaces both sides.
    s.paperWidth() = 0;
    s.printerName() = "Default Device";
  }
  if (dm) MemUnlock(block.devMode());
  if (s.paperWidth() < 1 || s.paperHeight() < 1) {
    s.paperWidth() = static_cast<int16_t>(s.printableWidth() + 18);
    s.paperHeight() = static_cast<int16_t>(s.printableHeight() + 18);
  }
}

// The handles are zeroed as well as freed, because InitPrinterSettings reads zero as "no block"
// and may reach this function twice in one call, the second time through DefaultPrinter.
void freeSystemBlocks(PrinterBlock block) {
  MemFree(block.devMode());
  MemFree(block.devNames());
  block.devMode() = 0;
  block.devNames() = 0;
}

// The caller owns the returned handle; 0 means the allocation failed.
MemHandle blockOf(const std::vector<uint8_t>& bytes) {
  MemHandle h = MemAlloc(static_cast<uint32_t>(bytes.size()));
  if (!h) return 0;
  std::memcpy(MemLock(h), bytes.data(), bytes.size());
  MemUnlock(h);
  return h;
}

}  // namespace

PrinterBlock PrinterBlockOf(ChartDocRef doc) { return PrinterBlock(doc.pageSetup().p); }

PrinterPort& printerPort() { return *g_port; }
void setPrinterPort(PrinterPort* port) { g_port = port ? port : &g_quietPort; }

// On a miss width and length stay untouched, which lets readModeSizes pass in the block's own size
// as the default.
bool PaperSizeOfCode(int code, int16_t& width, int16_t& length) {
  for (const PaperEntry& e : kPapers) {
    if (e.code == code) {
      width = e.width;
      length = e.length;
      return true;
    }
  }
  return false;
}

std::vector<uint8_t> MakeDevModeBlock(const PrinterChoice& p) {
  std::vector<uint8_t> b(kDevModeSize, 0);
  putChars(b, kDmDeviceName, p.deviceName, 32);
  wrU16(b.data(), kDmSpecVersion, kDmVersion);
  wrU16(b.data(), kDmSize, static_cast<uint16_t>(kDevModeSize));
  wrU32(b.data(), kDmFields,
        kDmOrientationFlag | kDmPaperSizeFlag | kDmPaperLengthFlag | kDmPaperWidthFlag |
            kDmScaleFlag | kDmCopiesFlag | kDmFormNameFlag);
  wrI16(b.data(), kDmOrientation, p.orientation);
  wrI16(b.data(), kDmPaperSize, p.paperSize);
  wrI16(b.data(), kDmPaperLength, p.paperLength);
  wrI16(b.data(), kDmPaperWidth, p.paperWidth);
  wrI16(b.data(), kDmScale, 100);
  wrI16(b.data(), kDmCopies, 1);
  putChars(b, kDmFormName, p.formName, 32);
  return b;
}

std::vector<uint8_t> MakeDevNamesBlock(const PrinterChoice& p) {
  // Four u16 offsets (in bytes from the block start), then the three strings.
  std::vector<uint8_t> b(8, 0);
  // Returns the offset at which the string starts, taken before it is added: a three-letter driver
  // name sits at 8 and the device name then at 12.
  auto append = [&](const std::string& s) {
    uint16_t off = static_cast<uint16_t>(b.size());
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return off;
  };
  uint16_t driver = append(p.driverName);
  uint16_t device = append(p.deviceName);
  uint16_t output = append(p.outputName);
  // The offsets go in last, through a fresh data pointer, because appending may have moved the
  // buffer.
  wrU16(b.data(), 0, driver);
  wrU16(b.data(), 2, device);
  wrU16(b.data(), 4, output);
  wrU16(b.data(), 6, p.isDefault ? 1 : 0);
  return b;
}

bool ReadDevMode(MemHandle devMode, PrinterMode& out) {
  uint32_t size = MemSize(devMode);
  if (size < kDmMinimum) return false;
  const uint8_t* b = MemLock(devMode);
  if (!b) return false;
  out = PrinterMode{};
  const char* name = reinterpret_cast<const char*>(b + kDmDeviceName);
  // A stored name may fill all 32 bytes with no zero after it, so the length is bounded by the
  // field.
  out.deviceName.assign(name, strnlen(name, 32));
  out.orientation = rdI16(b, kDmOrientation);
  out.paperSize = rdI16(b, kDmPaperSize);
  out.paperLength = rdI16(b, kDmPaperLength);
  out.paperWidth = rdI16(b, kDmPaperWidth);
  out.scale = rdI16(b, kDmScale);
  out.copies = rdI16(b, kDmCopies);
  MemUnlock(devMode);
  return true;
}

std::string DevNamesDevice(MemHandle devNames) {
  uint32_t size = MemSize(devNames);
  if (size < 8) return {};
  const uint8_t* b = MemLock(devNames);
  std::string name;
  uint16_t off = rdU16(b, 2);
  // An offset inside the four header words or past the end yields an empty name, which
  // InitPrinterSettings treats like a printer that is not installed.
  if (off >= 8 && off < size) {
    const char* s = reinterpret_cast<const char*>(b + off);
    name.assign(s, strnlen(s, size - off));
  }
  MemUnlock(devNames);
  return name;
}

int DefaultPrinter(PrinterBlock block) {
  PrinterChoice choice;
  if (!printerPort().defaultPrinter(choice)) return 0;
  MemHandle mode = blockOf(MakeDevModeBlock(choice));
  MemHandle names = blockOf(MakeDevNamesBlock(choice));
  // Both new blocks must exist before the old ones are freed, so a failure here leaves the chart's
  // present printer in place.
  if (!mode || !names) {
    MemFree(mode);
    MemFree(names);
    return 0;
  }
  freeSystemBlocks(block);
  block.devMode() = mode;
  block.devNames() = names;
  return 1;
}

int InitPrinterSettings(PrinterBlock block) {
  if (!block) return 0;
  if ((!block.devMode() || !block.devNames()) && !DefaultPrinter(block)) return 0;
  std::string device = DevNamesDevice(block.devNames());
  if (device.empty() || !printerPort().printerInstalled(device)) {
    // The chart names a printer this system does not have.
    freeSystemBlocks(block);
    // The old blocks are already gone at this point, so when no default printer can be set up the
    // chart is left with both handles zero.
    if (!DefaultPrinter(block)) return 0;
    device = DevNamesDevice(block.devNames());
  }
  PrinterMode mode;
  if (!ReadDevMode(block.devMode(), mode)) mode = PrinterMode{};
  // The name from the device names block is the one that was checked as installed, and it is not
  // cut to 31 characters like the one in the device mode block.
  mode.deviceName = device;
  PrinterCaps caps;
  if (!printerPort().printerCaps(mode, caps)) return 0;

  PageSetupRef s = block.setup();
  s.unitsPerInch() = 72;
  s.printableWidth() = static_cast<int16_t>(caps.horzSizeMm);
  s.printableHeight() = static_cast<int16_t>(caps.vertSizeMm);
  s.printColors() = static_cast<uint32_t>(caps.colorRes);
  s.overlap() = static_cast<int16_t>(settings().readInt("VADU6.INI", "Grandplot", "Overlap", 0));
  s.lowerText() =
      static_cast<int16_t>(settings().readInt("VADU6.INI", "Grandplot", "LowerText", 0));
  s.fractionalWidths() =
      static_cast<uint32_t>(settings().readInt("VADU6.INI", "Grandplot", "FractionalWidths", 0));
  wrU16(block.p, kPageSetupUnusedWord, 0);
  // The printable size has to be in points before readModeSizes runs, since that adds 18 to it
  // when the paper size is unusable.
  s.printableWidth() = mmToPoints(caps.horzSizeMm);
  s.printableHeight() = mmToPoints(caps.vertSizeMm);
  readModeSizes(block);
  return 1;
}

void ReadPrinterMetrics(const PrinterCaps& caps, PrinterBlock block) {
  PageSetupRef s = block.setup();
  s.printableWidth() = mmToPoints(caps.horzSizeMm);
  s.printableHeight() = mmToPoints(caps.vertSizeMm);
  s.printColors() = caps.numColors > 2 ? 1 : 0;
  readModeSizes(block);
}

uint32_t CreateReferenceDC(ChartDocRef doc) {
  PrinterBlock block = PrinterBlockOf(doc);
  if (!block || !block.devMode() || !block.devNames()) return 0;
  // Text is measured in points at 72 units per inch whatever the printer's
  // resolution, so one measuring context serves every printer.
  return CreateReferenceContext(doc);
}

void CompleteChartPrinter(ChartDocRef doc) {
  PrinterBlock block = PrinterBlockOf(doc);
  CreateReferenceDC(doc);
  // The page size is taken from the settings even when no measuring context could be made.
  doc.pageWidth() = static_cast<uint16_t>(block.setup().printableWidth());
  doc.pageHeight() = static_cast<uint16_t>(block.setup().printableHeight());
}

}  // namespace q
