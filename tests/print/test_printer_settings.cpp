/*
 * Checks how a block of printer settings is filled from a fake printer that is set up anew for
 * each test. InitPrinterSettings sets the block's two memory handles, device mode and device
 * names, and its page setup; ReadPrinterMetrics works the sizes out again from the device mode.
 * Several tests write into the locked memory between such calls to imitate odd printers. The
 * fixture frees whatever handles the block holds at the end.
 */
#include <gtest/gtest.h>

#include "document/chart_doc.h"
#include "print/printer_settings.h"
#include "support/fake_printer.h"
#include "support/test_ports.h"

using namespace q;

namespace {

struct PrinterTest : ::testing::Test {
  test::ScopedPrinter printer;
  uint8_t bytes[96] = {};
  PrinterBlock block{bytes};
  void TearDown() override {
    MemFree(block.devMode());
    MemFree(block.devNames());
  }
  void setScale(int16_t scale) {
    wrI16(MemLock(block.devMode()), kDmScale, scale);
    MemUnlock(block.devMode());
  }
};

}  // namespace

TEST_F(PrinterTest, NewSettingsComeFromTheDefaultPrinter) {
  test::MemorySettings ini;
  ini.values[test::MemorySettings::key("VADU6.INI", "Grandplot", "Overlap")] = "12";
  ini.values[test::MemorySettings::key("VADU6.INI", "Grandplot", "FractionalWidths")] = "1";
  setSettings(&ini);
  ASSERT_EQ(InitPrinterSettings(block), 1);
  // The global settings pointer is cleared before the test ends, because it points at the local
  // ini and would dangle afterwards.
  setSettings(nullptr);
  PageSetupRef s = block.setup();
  EXPECT_EQ(s.unitsPerInch(), 72);
  // Millimetres become 1/72 inch units, rounded down: 200 * 720 / 254 = 566 across and 287 * 720 /
  // 254 = 813 down.
  EXPECT_EQ(s.printableWidth(), 200 * 720 / 254);
  EXPECT_EQ(s.printableHeight(), 287 * 720 / 254);
  EXPECT_EQ(s.paperSize(), 9);
  EXPECT_EQ(s.paperWidth(), 595);
  EXPECT_EQ(s.paperHeight(), 841);
  EXPECT_EQ(s.scale(), 100);
  EXPECT_EQ(s.overlap(), 12);
  EXPECT_EQ(s.fractionalWidths(), 1u);
  EXPECT_EQ(s.printerName().str(), "Office Laser");
  EXPECT_EQ(DevNamesDevice(block.devNames()), "Office Laser");
}

TEST_F(PrinterTest, ScaleAndPaperTable) {
  ASSERT_EQ(InitPrinterSettings(block), 1);
  struct Case {
    int16_t scale, expectedScale, width;
  };
  // Scaling starts from the rounded width 595: 595 * 50 / 100 = 297 and 595 * 4 = 2380. Scales 20
  // and 401 are outside the accepted range and fall back to 100.
  for (Case c :
       {Case{50, 50, 297}, Case{400, 400, 2380}, Case{20, 100, 595}, Case{401, 100, 595}}) {
    setScale(c.scale);
    ReadPrinterMetrics(printer.port.caps, block);
    EXPECT_EQ(block.setup().scale(), c.expectedScale);
    EXPECT_EQ(block.setup().paperWidth(), c.width) << c.scale;
  }
  EXPECT_EQ(block.setup().printColors(), 1u);
}

TEST_F(PrinterTest, UnknownPaperWithoutSizeFallsBackToThePrintableArea) {
  printer.port.paperCode = 256;  // a custom paper, sizes from the mode itself
  ASSERT_EQ(InitPrinterSettings(block), 1);
  EXPECT_EQ(block.setup().paperWidth(), 2100 * 72 / 254);
  uint8_t* dm = MemLock(block.devMode());
  wrI16(dm, kDmPaperWidth, 0);
  MemUnlock(block.devMode());
  ReadPrinterMetrics(printer.port.caps, block);
  // With no width in the mode, 18 units are added to the printable 566, giving 584.
  EXPECT_EQ(block.setup().paperWidth(), block.setup().printableWidth() + 18);
  EXPECT_EQ(block.setup().paperHeight(), block.setup().printableHeight() + 18);
}

TEST_F(PrinterTest, PrinterThatIsNotInstalledIsReplaced) {
  ASSERT_EQ(InitPrinterSettings(block), 1);
  MemFree(block.devNames());
  PrinterChoice other;
  other.deviceName = "Gone Printer";
  std::vector<uint8_t> names = MakeDevNamesBlock(other);
  block.devNames() = MemAlloc(static_cast<uint32_t>(names.size()));
  std::memcpy(MemLock(block.devNames()), names.data(), names.size());
  MemUnlock(block.devNames());
  // Counted while the stale names block is in place, so an equal count later shows it was freed
  // when its replacement was allocated.
  size_t live = MemLiveBlocks();
  ASSERT_EQ(InitPrinterSettings(block), 1);
  EXPECT_EQ(DevNamesDevice(block.devNames()), "Office Laser");
  EXPECT_EQ(MemLiveBlocks(), live);
}

TEST_F(PrinterTest, NoPrinterAtAll) {
  printer.port.hasDefault = false;
  EXPECT_EQ(InitPrinterSettings(block), 0);
  EXPECT_EQ(block.devMode(), 0u);
  EXPECT_EQ(CreateReferenceDC(block), 0u);
}

TEST_F(PrinterTest, DamagedSystemBlocksAreReadSafely) {
  block.devNames() = MemAlloc(9);
  wrU16(MemLock(block.devNames()), 2, 600);  // device name offset past the block
  MemUnlock(block.devNames());
  block.devMode() = MemAlloc(10);  // too short to be a device mode
  EXPECT_EQ(DevNamesDevice(block.devNames()), "");
  PrinterMode mode;
  EXPECT_FALSE(ReadDevMode(block.devMode(), mode));
  ASSERT_EQ(InitPrinterSettings(block), 1);
  EXPECT_EQ(DevNamesDevice(block.devNames()), "Office Laser");
}
