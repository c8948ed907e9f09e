/*
 * Edits a document's printer, paper and orientation in a dialog and writes them back as a device
 * mode block and a device names block. The stored settings are first read into a working state,
 * from which the lists and check boxes are filled. Changing the orientation only recomputes the
 * printing suggestions. On OK, Apply() checks the printer and builds both new blocks before it
 * replaces the old ones, so a failure leaves the document's settings alone and the dialog open.
 * The reference context and the metrics are renewed after the replacement.
 */
#include "dialogs/page_setup_dialog.h"

#include <QPageSize>
#include <QPrinterInfo>
#include <cstring>
#include <vector>

#include "dialogs/dialog_host.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "platform/printer_port.h"
#include "print/printer_settings.h"

namespace q {
namespace {

const DialogSpec& PageSetupTemplate() {
  static const DialogSpec controls{
      200,
      "Page Setup",
      260,
      176,
      {
          {1075, ControlKind::Group, "Printer", 6, 4, 248, 28},
          {kPagePrinter, ControlKind::Combo, "", 12, 14, 236, 13},
          {1073, ControlKind::Group, "Paper", 6, 36, 160, 28},
          {kPagePaper, ControlKind::Combo, "", 12, 46, 148, 13},
          {1074, ControlKind::Group, "Orientation", 172, 36, 82, 42},
          {kPagePortrait, ControlKind::RadioButton, "P&ortrait", 178, 47, 70, 10},
          {kPageLandscape, ControlKind::RadioButton, "&Landscape", 178, 61, 70, 10},
          {kPageCenterChart, ControlKind::CheckBox, "&Center Chart", 8, 70, 100, 10},
          {kPageFractionalWidths, ControlKind::CheckBox, "&Fractional Widths", 8, 82, 120, 10},
          {1076, ControlKind::Group, "Printing Suggestions", 6, 96, 248, 52},
          {kPageSuggestOrientation, ControlKind::Label, "", 12, 108, 236, 10},
          {kPageSuggestWidth, ControlKind::Label, "", 12, 120, 236, 10},
          {kPageSuggestHeight, ControlKind::Label, "", 12, 132, 236, 10},
          {1, ControlKind::DefaultButton, "OK", 146, 156, 50, 14},
          {2, ControlKind::Button, "Cancel", 204, 156, 50, 14},
      }};
  return controls;
}

QString Ansi(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// Copies the bytes into a newly allocated block and returns its handle, or 0 when memory is short.
// The caller owns the block until it is stored in the document or freed.
MemHandle BlockOf(const std::vector<uint8_t>& bytes) {
  MemHandle h = MemAlloc(static_cast<uint32_t>(bytes.size()));
  if (!h) return 0;
  std::memcpy(MemLock(h), bytes.data(), bytes.size());
  MemUnlock(h);
  return h;
}

// The dialog's working state; the block changes only on OK.
struct PageSetupState {
  ChartDocRef doc;
  PrinterBlock block;
  PrintSuggestions suggestions;
  PrinterMode mode;
  std::string device;
  // Kept in the order of the printer list, so the list's current position is an index into it.
  std::vector<std::string> printers;
  std::vector<int> papers;  // paper codes of the paper list
  bool* centerChart = nullptr;
};

void FillLists(PageSetupState& s, DialogHost& d) {
  s.printers.clear();
  // Skips empty names and names already present in any mix of upper and lower case, so the
  // document's printer is not listed again when the system reports it too.
  auto addPrinter = [&](const std::string& name) {
    if (name.empty()) return;
    for (const std::string& n : s.printers)
      if (QString::fromStdString(n).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
        return;
    s.printers.push_back(name);
  };
  // The document's printer goes first, which is why position 0 can be preselected below. It is
  // listed even when the system does not report it.
  addPrinter(s.device);
  for (const QString& n : QPrinterInfo::availablePrinterNames()) addPrinter(n.toStdString());
  addPrinter(kPdfPrinterName);
  QStringList names;
  for (const std::string& n : s.printers)
    names << (n == kPdfPrinterName ? QObject::tr("PDF file") : QString::fromStdString(n));
  d.setItems(kPagePrinter, names);
  d.setCurrentItem(kPagePrinter, 0);

  s.papers.clear();
  QStringList papers;
  int current = -1;
  // Each paper name that is added also adds its code to s.papers, so both lists stay in step and
  // Apply() can turn a list position back into a code.
  for (int code = 1; code <= 41; ++code) {
    int16_t w = 0, l = 0;
    QPageSize::PageSizeId id = QPageSize::id(code);
    if (!PaperSizeOfCode(code, w, l) || id == QPageSize::Custom) continue;
    // Several codes name one paper (Letter and Letter Small ...): list it once.
    QString name = QPageSize(id).name();
    if (papers.contains(name)) {
      // The stored code may be one of the repeats. The row that already bears the name is selected
      // then, and OK stores that row's code: if codes 1 and 2 share a name, a stored 2 selects the
      // row of code 1.
      if (code == s.mode.paperSize) current = static_cast<int>(papers.indexOf(name));
      continue;
    }
    if (code == s.mode.paperSize) current = static_cast<int>(papers.size());
    s.papers.push_back(code);
    papers << name;
  }
  if (current < 0) {
    // A paper of the printer's own keeps its code and sizes.
    current = static_cast<int>(papers.size());
    // The stored sizes are in tenths of a millimetre, so 2100 x 2970 is shown as 210 x 297 mm.
    s.papers.push_back(s.mode.paperSize);
    papers << QObject::tr("Printer's paper (%1 x %2 mm)")
                  .arg(s.mode.paperWidth / 10)
                  .arg(s.mode.paperLength / 10);
  }
  d.setItems(kPagePaper, papers);
  d.setCurrentItem(kPagePaper, current);
}

void ShowSuggestions(const PageSetupState& s, DialogHost& d) {
  // Works on a copy, so switching the orientation back and forth starts from the same figures each
  // time. A page of 8 by 11 becomes 11 by 8 for landscape, and a square page is never swapped.
  PrintSuggestions sug = s.suggestions;
  // The page as the chosen orientation would print it.
  const bool landscape = d.checked(kPageLandscape);
  if ((landscape && sug.pageWidth < sug.pageHeight) ||
      (!landscape && sug.pageWidth > sug.pageHeight))
    std::swap(sug.pageWidth, sug.pageHeight);
  SuggestionLines lines = SuggestionTexts(sug);
  d.setText(kPageSuggestOrientation, Ansi(lines.orientation));
  d.setText(kPageSuggestWidth, Ansi(lines.width));
  d.setText(kPageSuggestHeight, Ansi(lines.height));
}

// Stores the choices in the block; false (block unchanged) when the chosen
// printer cannot be opened or memory is short.
bool Apply(PageSetupState& s, DialogHost& d) {
  const int printer = d.currentItem(kPagePrinter);
  const int paper = d.currentItem(kPagePaper);
  if (printer < 0 || printer >= static_cast<int>(s.printers.size()) || paper < 0 ||
      paper >= static_cast<int>(s.papers.size()))
    return false;
  PrinterChoice c;
  c.deviceName = s.printers[static_cast<size_t>(printer)];
  c.driverName = "qt";
  c.outputName = c.deviceName == kPdfPrinterName ? "PDF" : c.deviceName;
  c.paperSize = static_cast<int16_t>(s.papers[static_cast<size_t>(paper)]);
  // The stored sizes go in first, so that a paper for which PaperSizeOfCode() supplies none still
  // has its own.
  c.paperWidth = s.mode.paperWidth;
  c.paperLength = s.mode.paperLength;
  PaperSizeOfCode(c.paperSize, c.paperWidth, c.paperLength);
  QPageSize::PageSizeId id = QPageSize::id(c.paperSize);
  if (id != QPageSize::Custom) c.formName = QPageSize(id).name().toStdString();
  c.orientation = d.checked(kPageLandscape) ? kLandscape : kPortrait;
  c.isDefault = false;

  PrinterMode mode;
  mode.deviceName = c.deviceName;
  mode.paperSize = c.paperSize;
  mode.paperWidth = c.paperWidth;
  mode.paperLength = c.paperLength;
  mode.orientation = c.orientation;
  mode.scale = s.mode.scale;
  PrinterCaps caps;
  // The printer is queried before anything is stored. The capabilities it returns also feed the
  // metrics at the end.
  if (!printerPort().printerCaps(mode, caps)) {
    ShowMessage(kMsgNoPrinter);
    return false;
  }
  std::vector<uint8_t> modeBytes = MakeDevModeBlock(c);
  // The same printer keeps the rest of its stored mode (scale, the driver's
  // own bytes), which charts carry from machine to machine.
  if (c.deviceName == s.device) {
    if (const uint8_t* old = MemLock(s.block.devMode())) {
      const uint32_t size = MemSize(s.block.devMode());
      // The old block must be at least kDevModeSize long, or the offsets below could lie outside
      // it. For a shorter one the freshly made block is used whole.
      if (size >= kDevModeSize) {
        std::vector<uint8_t> kept(old, old + size);
        // Only the fields this dialog decides are carried over, two bytes each, plus the 32 bytes
        // of the form name. Turning the page to landscape thus leaves the stored scale as it was.
        for (uint32_t off : {kDmOrientation, kDmPaperSize, kDmPaperLength, kDmPaperWidth})
          std::memcpy(kept.data() + off, modeBytes.data() + off, 2);
        std::memcpy(kept.data() + kDmFormName, modeBytes.data() + kDmFormName, 32);
        modeBytes = std::move(kept);
      }
      MemUnlock(s.block.devMode());
    }
  }
  // Both new blocks are allocated before either old one is freed, so running out of memory here
  // cannot leave the document with half of its settings.
  MemHandle newMode = BlockOf(modeBytes);
  MemHandle newNames = BlockOf(MakeDevNamesBlock(c));
  if (!newMode || !newNames) {
    MemFree(newMode);
    MemFree(newNames);
    ShowMessage(kMsgLowMemory);
    return false;
  }
  MemFree(s.block.devMode());
  MemFree(s.block.devNames());
  s.block.devMode() = newMode;
  s.block.devNames() = newNames;
  // CreateReferenceDC() is given nothing but the document, so the new handles have to be in place
  // before the call.
  CreateReferenceDC(s.doc);
  ReadPrinterMetrics(caps, s.block);
  PageSetupRef setup = s.block.setup();
  setup.fractionalWidths() = d.checked(kPageFractionalWidths) ? 1 : 0;
  setup.overlap() = 0;
  setup.lowerText() = 0;
  *s.centerChart = d.checked(kPageCenterChart);
  return true;
}

}  // namespace

int RunPageSetupDialog(ChartDocRef doc, const PrintSuggestions& suggestions, bool& centerChart,
                       QWidget* owner) {
  if (!doc) return 2;
  PageSetupState s;
  s.doc = doc;
  s.block = PrinterBlockOf(doc);
  s.suggestions = suggestions;
  s.centerChart = &centerChart;
  // A device mode that cannot be read is replaced by default values, so the dialog still opens.
  if (!ReadDevMode(s.block.devMode(), s.mode)) s.mode = PrinterMode{};
  s.device = DevNamesDevice(s.block.devNames());

  auto logic = [&s](DialogHost& d, int command) -> int {
    switch (command) {
      case kDialogInit:
        FillLists(s, d);
        d.setChecked(kPagePortrait, s.mode.orientation != kLandscape);
        d.setChecked(kPageLandscape, s.mode.orientation == kLandscape);
        // The box starts from the suggestions' value. The caller's `centerChart` is not read, only
        // written when OK succeeds.
        d.setChecked(kPageCenterChart, s.suggestions.centerChart);
        d.setChecked(kPageFractionalWidths, s.block.setup().fractionalWidths() != 0);
        return 0;
      case kDialogRefresh: ShowSuggestions(s, d); return 0;
      case kPagePortrait:
      // Both radio buttons answer with the refresh command, which recomputes the suggestions for
      // the new orientation.
      case kPageLandscape: return kDialogRefresh;
      // When Apply() fails, 0 keeps the dialog open so that another printer can be chosen.
      case 1: return Apply(s, d) ? 1 : 0;
      case 2: return 2;
      default: return 0;
    }
  };
  DialogHost dialog(PageSetupTemplate(), logic, owner);
  // Whatever way the dialog closes, a result other than 1 counts as Cancel.
  return dialog.run() == 1 ? 1 : 2;
}

}  // namespace q
