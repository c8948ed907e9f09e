// Save, Save a Copy, Page Setup, Print and Paste Picture of a chart window.
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

#include "dialogs/dialog_host.h"
#include "dialogs/page_setup_dialog.h"
#include "dialogs/print_dialog.h"
#include "foundation/record_list.h"
#include "platform/printer_port.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_draw_context.h"
#include "print/export.h"
#include "print/printer_settings.h"
#include "print/printing.h"
#include "shell/menus.h"
#include "test_frame_support.h"
#include "view/chart_child.h"
#include "view/status_strip.h"

using namespace q;
using namespace q::test;

namespace {

// Acts on the next modal dialog of type D once it is on screen.
template <typename D>
void WhenShown(std::function<void(D&)> act) {
  // The timer lives on the heap because this function returns before the dialog opens. It keeps
  // waiting until a dialog of type D appears, so each call needs a command after it that opens
  // one.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    // Another modal dialog, or one not yet on screen, is left alone until a later tick.
    if (!d || !d->isVisible()) return;
    // Stopped before acting, so that events handled while act runs cannot start it a second time.
    timer->stop();
    timer->deleteLater();
    act(*d);
  });
  timer->start();
}

void SaveAs(const std::string& path) {
  // Answers the next file dialog with this path. Call it before the command that opens the dialog,
  // since that command waits for the answer.
  WhenShown<QFileDialog>([path](QFileDialog& d) {
    d.selectFile(QString::fromStdString(path));
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(&d, "accept");
  });
}

QByteArray Bytes(const std::string& path) {
  QFile f(QString::fromStdString(path));
  // A file that cannot be opened gives the same empty array as an empty file, so callers check for
  // content before comparing.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts the page objects by their type entry. The character after "/Page" is part of each
// pattern, so that the "/Type /Pages" node of the page tree is not counted.
int PdfPages(const QByteArray& pdf) {
  return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") +
                          pdf.count("/Type /Page/") + pdf.count("/Type /Page "));
}

struct ChartCommandsTest : FrameTest {
  void TearDown() override {
    // The dialog runner and the clipboard are set outside the fixture and would otherwise carry
    // over into the next test.
    SetPrintDialogRunner({});
    setClipboard(nullptr);
    FrameTest::TearDown();
  }
  std::string deviceOf(ChartChildWindow* c) {
    // Reads the printer name stored with the chart, which shows whether a choice made in the print
    // dialog was kept.
    return DevNamesDevice(PrinterBlockOf(docOf(c)).devNames());
  }
};

TEST_F(ChartCommandsTest, SaveAsksOnceThenWritesAndTheFileReopensIdentically) {
  ChartChildWindow* c = build(Sample("descendant.txt"));
  ASSERT_TRUE(c);
  const QString untitled = c->windowTitle();
  // Never saved: Save asks for a name; cancelling changes nothing.
  WhenShown<QFileDialog>([](QFileDialog& d) { d.reject(); });
  // Command 103 returns 1 when the user backs out of the file dialog and 0 once the file is
  // written.
  EXPECT_EQ(c->command(103), 1);
  EXPECT_EQ(docOf(c).hasFile(), 0);
  EXPECT_EQ(c->windowTitle(), untitled);

  const std::string first = home.file("family");  // the extension is added
  SaveAs(first);
  EXPECT_EQ(c->command(103), 0);
  EXPECT_EQ(c->windowTitle(), "family.cht");
  EXPECT_EQ(docOf(c).hasFile(), 1);
  EXPECT_EQ(docOf(c).modified(), 0);
  const QByteArray saved = Bytes(first + ".cht");
  ASSERT_FALSE(saved.isEmpty());

  // Saved once, Save writes the same file again without asking.
  docOf(c).modified() = 1;
  // No answer is queued this time, so a file dialog would keep this call from returning.
  EXPECT_EQ(c->command(103), 0);
  EXPECT_EQ(docOf(c).modified(), 0);
  // Equal bytes although the chart was marked as changed in between: the flag does not find its
  // way into the file.
  EXPECT_EQ(Bytes(first + ".cht"), saved);

  // Reopened and saved as a copy, the chart gives the same bytes; the window
  // then belongs to the copy.
  ChartChildWindow* again = build(first + ".cht");
  ASSERT_TRUE(again);
  const std::string copy = home.file("copy.cht");
  SaveAs(copy);
  EXPECT_EQ(again->command(104), 0);
  EXPECT_EQ(again->windowTitle(), "copy.cht");
  // The chart went through a read and a second write without a single byte changing, so neither
  // direction loses or alters anything for this sample.
  EXPECT_EQ(Bytes(copy), saved);
  EXPECT_TRUE(messages.ui.messages.empty());
}

TEST_F(ChartCommandsTest, PastePictureTakesTheClipboardImage) {
  InstallQtClipboard();
  ChartChildWindow* c = build(Sample("descendant.txt"));
  ASSERT_TRUE(c);
  ChartDocRef d = docOf(c);
  // A chart may have no picture list yet, which counts as no pictures.
  const int32_t before = d.pictures() ? ListOccupied(d.pictures()) : 0;
  d.modified() = 0;

  // Text alone pastes nothing, yet the chart counts as changed.
  MenuBars& menus = frame->menus();
  for (int command : {103, 104, 108, 109})
    EXPECT_TRUE(menus.action(MenuFamily::Tree, command)->isEnabled()) << command;
  QGuiApplication::clipboard()->setText("no picture");
  // The menu does not follow the clipboard by itself here, so its state is refreshed after every
  // change of the clipboard.
  frame->refreshMenuState();
  EXPECT_FALSE(menus.action(MenuFamily::Tree, 153)->isEnabled());
  // Sent straight to the window, past the disabled menu entry, to see what the command itself does
  // with text.
  EXPECT_EQ(c->command(153), 0);
  EXPECT_EQ(d.pictures() ? ListOccupied(d.pictures()) : 0, before);
  EXPECT_EQ(d.modified(), 1);

  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(QColor(200, 30, 40));
  QGuiApplication::clipboard()->setImage(image);
  // An origin other than zero shows that the picture is placed relative to it: 144 + 100 = 244 and
  // 72 + 100 = 172 below.
  d.originX() = 144;
  d.originY() = 72;
  frame->refreshMenuState();
  ASSERT_TRUE(menus.action(MenuFamily::Tree, 153)->isEnabled());
  // Goes through the frame this time, so the way from the menu to the chart window is covered too.
  frame->routeCommand(153);
  ASSERT_TRUE(d.pictures());
  ASSERT_EQ(ListOccupied(d.pictures()), before + 1);
  uint8_t rec[kPictureFixedSize] = {};
  // The pasted picture is in the last slot of the list.
  ListCopyOut(d.pictures(), ListCount(d.pictures()) - 1, rec, kPictureFixedSize);
  PictureRecord pic(rec);
  EXPECT_EQ(pic.x(), 244);
  EXPECT_EQ(pic.y(), 172);
  EXPECT_EQ(pic.width(), 200);
  EXPECT_EQ(pic.height(), 100);
  DibInfo info = DibInfoOf(pic.pictureData());
  ASSERT_TRUE(info.valid);
  EXPECT_EQ(info.width, 200);
  EXPECT_EQ(info.rows(), 100);
  DibPixels px;
  // The pointer is good only while the block is locked, so the pixels are decoded before the
  // unlock.
  const uint8_t* p = MemLock(pic.pictureData());
  ASSERT_TRUE(DecodeDib({p, MemSize(pic.pictureData())}, px));
  MemUnlock(pic.pictureData());
  // The fill colour 200, 30, 40 is C8, 1E, 28 in hexadecimal, with red in the highest byte.
  EXPECT_EQ(px.rgb[0], 0xC81E28u);
}

TEST_F(ChartCommandsTest, PrintWritesEveryPageOfTheGridToPdf) {
  ChartChildWindow* c = build(Sample("descendant.txt"));
  ASSERT_TRUE(c);
  const std::string pdf = home.file("chart.pdf");

  // Cancel keeps the chart's printer and writes nothing.
  SetPrintDialogRunner([](QPrintDialog&) { return int(QDialog::Rejected); });
  EXPECT_EQ(c->command(109), 0);
  EXPECT_EQ(deviceOf(c), "Office Laser");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));

  bool sawOptions = false;
  SetPrintDialogRunner([&](QPrintDialog& d) {
    // Finding the check box shows that the chart's own tiling options were added to the standard
    // dialog before it was run.
    sawOptions = d.findChild<QCheckBox*>("tileLeftToRight") != nullptr;
    d.printer()->setOutputFormat(QPrinter::PdfFormat);
    d.printer()->setOutputFileName(QString::fromStdString(pdf));
    d.printer()->setPageSize(QPageSize(QPageSize::A4));
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(c->command(109), 0);
  EXPECT_TRUE(sawOptions);
  ChartDocRef d = docOf(c);
  EXPECT_EQ(deviceOf(c), kPdfPrinterName);
  // The page grid follows the new printer's printable page.
  QPrinter a4(QPrinter::HighResolution);
  a4.setOutputFormat(QPrinter::PdfFormat);
  a4.setPageSize(QPageSize(QPageSize::A4));
  // Millimetres become units of 72 to the inch, since 254 mm are 10 inches. A width of 210 mm
  // gives 210 * 720 / 254 = 595, multiplied first so that the integer division loses less than one
  // unit.
  EXPECT_EQ(d.pageWidth(), a4.widthMM() * 720 / 254);
  EXPECT_EQ(d.pageHeight(), a4.heightMM() * 720 / 254);
  const int pages = static_cast<int>(d.pagesAcross() * d.pagesDown());
  // With a single page the count below would not show that the whole grid is printed.
  ASSERT_GT(pages, 1);
  EXPECT_EQ(c->statusStrip()->pageCount(), pages);
  QByteArray bytes = Bytes(pdf);
  EXPECT_EQ(PdfPages(bytes), pages);
  // The job's name is the document title (UTF-16 in the file).
  QByteArray title;
  // Puts a zero byte before each letter, so Q becomes 00 51, high byte first. This works because
  // the title is plain ASCII.
  for (char ch : std::string("Quorrel Print Job")) title.append('\0').append(ch);
  EXPECT_TRUE(bytes.contains(title));
  // Every page is the A4 paper, in points.
  QRegularExpression box(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
  auto it = box.globalMatch(QString::fromLatin1(bytes));
  int boxes = 0;
  while (it.hasNext()) {
    auto m = it.next();
    EXPECT_NEAR(m.captured(1).toDouble(), 595.3, 0.5);
    EXPECT_NEAR(m.captured(2).toDouble(), 841.9, 0.5);
    ++boxes;
  }
  EXPECT_EQ(boxes, pages);

  // Two copies of the first page only.
  SetPrintDialogRunner([&](QPrintDialog& dlg) {
    // Only the file name is given: the chart already holds the PDF printer from the run before.
    dlg.printer()->setOutputFileName(QString::fromStdString(pdf));
    dlg.printer()->setPrintRange(QPrinter::PageRange);
    dlg.printer()->setFromTo(1, 1);
    dlg.printer()->setCopyCount(2);
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(c->command(109), 0);
  // One page printed twice gives two page objects in the file.
  EXPECT_EQ(PdfPages(Bytes(pdf)), 2);
  EXPECT_EQ(d.pageSetup().copies(), 2);
  EXPECT_TRUE(messages.ui.messages.empty());

  // A printout that cannot be written is reported, not passed off as done.
  SetPrintDialogRunner([&](QPrintDialog& dlg) {
    // The folder "missing" is never created, so the file cannot be opened for writing.
    dlg.printer()->setOutputFileName(QString::fromStdString(home.file("missing/chart.pdf")));
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(c->command(109), 0);
  // No message had been shown up to the check above, so this one belongs to the failed printout.
  // The command itself returns 0 here as well.
  ASSERT_EQ(messages.ui.messages.size(), 1u);
  EXPECT_EQ(messages.ui.messages[0].text, "The chart could not be printed.");
}

// The printed page on an image, to see what the printer gets.
class ImageJob : public PrintJob {
 public:
  explicit ImageJob(QSize size) : image(size, QImage::Format_RGB32) {}
  bool begin(std::string_view) override { return true; }
  // All pages share one image, and each new page wipes the one before it. The painter has to be
  // active before the context is built on it.
  DrawContext* beginPage() override {
    image.fill(Qt::white);
    painter.begin(&image);
    dc = std::make_unique<QtDrawContext>(&painter, 72);
    return dc.get();
  }
  bool endPage() override {
    // The context holds a pointer to the painter, so it goes before the painter ends.
    dc.reset();
    painter.end();
    return true;
  }
  bool end() override { return true; }
  // The order of these members matters: they are destroyed from last to first, so the context goes
  // before the painter and the painter before the image it paints on.
  QImage image;
  QPainter painter;
  std::unique_ptr<QtDrawContext> dc;
};

TEST_F(ChartCommandsTest, APrintedPageShowsTheBoxesOfItsWindow) {
  ChartChildWindow* c = build(Sample("descendant.txt"));
  ASSERT_TRUE(c);
  // Makes the window's document the current one until the end of the test. The calls below work on
  // CurrentDoc().
  CurrentDocScope scope(c->doc());
  ChartDocRef d = CurrentDoc();
  // The image has one pixel for each unit of the printable page.
  ImageJob job(QSize(d.pageWidth(), d.pageHeight()));
  ASSERT_TRUE(PrintPage(CurrentDoc(), job, 0, 0, 1));
  if (const char* keep = std::getenv("QUORREL_KEEP_PRINTED_PAGE")) job.image.save(keep);
  int dark = 0;
  for (int y = 0; y < job.image.height(); ++y)
    for (int x = 0; x < job.image.width(); ++x) dark += qGray(job.image.pixel(x, y)) < 128;
  // A blank page has no dark pixels, and the threshold of 200 also rules out a few stray ones.
  EXPECT_GT(dark, 200) << "boxes and their text";
}

TEST_F(ChartCommandsTest, PageSetupStoresTheChoicesAndShiftStartsFromTheDefaults) {
  ChartChildWindow* c = build(Sample("descendant.txt"));
  ASSERT_TRUE(c);
  ChartDocRef d = docOf(c);
  // Set to a value the dialog is not given, so that the 0 found after OK shows the field was
  // written.
  d.pageSetup().overlap() = 30;
  d.modified() = 0;
  QString suggestion;
  WhenShown<DialogHost>([&](DialogHost& dlg) {
    // Read first, while the dialog still shows what it opened with.
    suggestion = dlg.text(kPageSuggestOrientation);
    EXPECT_TRUE(dlg.checked(kPagePortrait));
    dlg.setChecked(kPageLandscape, true);
    // setChecked only changes the button. The command that follows tells the dialog about it, as a
    // click would.
    dlg.command(kPageLandscape);
    dlg.setChecked(kPageFractionalWidths, true);
    dlg.setChecked(kPageCenterChart, true);
    dlg.command(1);
  });
  EXPECT_EQ(c->command(108), 0);
  EXPECT_TRUE(suggestion.startsWith("> ")) << suggestion.toStdString();
  PrinterMode mode;
  // The orientation is kept in the printer's device mode, not with the other page setup fields.
  ASSERT_TRUE(ReadDevMode(PrinterBlockOf(d).devMode(), mode));
  EXPECT_EQ(mode.orientation, kLandscape);
  EXPECT_EQ(d.pageSetup().fractionalWidths(), 1u);
  EXPECT_EQ(d.pageSetup().overlap(), 0);
  EXPECT_EQ(d.pageOption(), 1);
  EXPECT_EQ(d.modified(), 1);
  // The page grid was brought up to date along with the stored setup, without a separate step.
  EXPECT_EQ(d.pageWidth(), d.pageSetup().printableWidth());

  // Cancel keeps everything; with Shift the dialog opens on the defaults.
  messages.ui.shift = true;
  bool portrait = false;
  WhenShown<DialogHost>([&](DialogHost& dlg) {
    // The chart is landscape by now, so a checked portrait button can only come from the defaults.
    portrait = dlg.checked(kPagePortrait);
    dlg.command(2);
  });
  EXPECT_EQ(c->command(108), 0);
  EXPECT_TRUE(portrait);
  // Cancel after opening on the defaults leaves the centring chosen earlier in place.
  EXPECT_EQ(d.pageOption(), 1);
}

}  // namespace
