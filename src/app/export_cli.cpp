#include "app/export_cli.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>
#include <optional>

#include "document/chart_doc.h"
#include "document/handoff_import.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "pictures/pending_images.h"
#include "platform/export_devices.h"
#include "platform/image_loader.h"
#include "platform/png_export.h"
#include "platform/qt_draw_context.h"
#include "platform/reference_context.h"
#include "print/export.h"
#include "render/chart_index.h"
#include "render/render_pass.h"
#include "render/surface.h"
#include "tree/start_commands.h"

namespace q {
namespace {

enum class Kind { Bitmap, Png, Emf, Svg, Pdf, Unknown };

Kind KindOf(const std::string& path) {
  FileSpec parts;
  SplitPath(path, parts);
  std::string ext = parts.extension;
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "bmp" || ext == "dib") return Kind::Bitmap;
  if (ext == "png") return Kind::Png;
  if (ext == "emf") return Kind::Emf;
  if (ext == "svg") return Kind::Svg;
  if (ext == "pdf") return Kind::Pdf;
  return Kind::Unknown;
}

// Keeps the messages of the export for the caller instead of showing them.
class CapturingUi : public Ui {
 public:
  explicit CapturingUi(Ui& inner) : inner_(inner) {}
  std::string text;
  int showMessage(const MessageSpec& m) override {
    std::string t = m.title.empty() || m.title == "Quorrel" ? m.text : m.title + ": " + m.text;
    std::replace(t.begin(), t.end(), '\r', '\n');
    if (!text.empty()) text += "\n";
    text += t;
    return 1;
  }
  void setBusyCursor(int c) override { inner_.setBusyCursor(c); }
  void progressOpen(std::string_view m, int64_t total, bool cancellable) override {
    inner_.progressOpen(m, total, cancellable);
  }
  void progressMessage(std::string_view m) override { inner_.progressMessage(m); }
  void progressSetRange(int64_t t) override { inner_.progressSetRange(t); }
  bool progressStep(int64_t d) override { return inner_.progressStep(d); }
  void progressClose() override { inner_.progressClose(); }

 private:
  Ui& inner_;
};

class UiScope {
 public:
  explicit UiScope(Ui* u) : previous_(&ui()) { setUi(u); }
  ~UiScope() { setUi(previous_); }

 private:
  Ui* previous_;
};

bool WriteBytes(const std::string& path, const QByteArray& bytes) {
  return WriteFileAtomically(path, bytes.constData(), static_cast<size_t>(bytes.size()));
}

int ExportSvg(const std::string& path) {
  const Size size = MetafilePassSize();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setResolution(72);
  svg.setSize(QSize(size.cx, size.cy));
  svg.setViewBox(QRect(0, 0, size.cx, size.cy));
  svg.setTitle("Quorrel chart");
  svg.setDescription("Quorrel 5.2");
  QPainter painter;
  if (!painter.begin(&svg)) {
    ShowMessage(kMsgExportMemory);
    return kExportFailed;
  }
  {
    QtDrawContext dc(&painter, 72);
    DrawMetafilePass(dc);
  }
  painter.end();
  if (!WriteBytes(path, bytes)) {
    ShowMessage(kMsgDiskFull);
    return kExportFailed;
  }
  return kExportDone;
}

int ExportPdf(const std::string& path) {
  ChartDocRef doc = CurrentDoc();
  UpdateChartExtent();
  const int32_t pw = doc.pageWidth(), ph = doc.pageHeight();
  // The paper of the chart's printer, the printable page centred on it.
  const int32_t paperW = std::max<int32_t>(doc.pageSetup().paperWidth(), pw);
  const int32_t paperH = std::max<int32_t>(doc.pageSetup().paperHeight(), ph);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setCreator("Quorrel 5.2");
  pdf.setTitle("Quorrel Print Job");
  pdf.setResolution(720);
  pdf.setPageSize(
      QPageSize(QSizeF(paperW, paperH), QPageSize::Point, QString(), QPageSize::ExactMatch));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  QPainter painter;
  if (!painter.begin(&pdf)) {
    ShowMessage(kMsgDiskFull);
    return kExportFailed;
  }
  const int32_t across = static_cast<int32_t>(doc.pagesAcross());
  const int32_t down = static_cast<int32_t>(doc.pagesDown());
  const bool rowsFirst = doc.pageSetup().tileLeftToRight() != 0;
  const double scale = pdf.resolution() / 72.0;
  // Each page draws only the objects that reach it.
  ChartIndexScope index;
  bool first = true;
  for (int32_t outer = 0; outer < (rowsFirst ? down : across); ++outer)
    for (int32_t inner = 0; inner < (rowsFirst ? across : down); ++inner) {
      if (!first) pdf.newPage();
      first = false;
      painter.save();
      painter.translate((paperW - pw) / 2.0 * scale, (paperH - ph) / 2.0 * scale);
      {
        QtDrawContext dc(&painter, 72);
        dc.setClipRect({0, 0, pw, ph});
        DrawPrintedPage(dc, rowsFirst ? inner : outer, rowsFirst ? outer : inner);
      }
      painter.restore();
    }
  painter.end();
  if (!WriteBytes(path, bytes)) {
    ShowMessage(kMsgDiskFull);
    return kExportFailed;
  }
  return kExportDone;
}

void EnsureReferenceContext(ChartDocRef doc) {
  if (!ReferenceDC(doc) && !CreateReferenceContext(doc)) {
    InstallReferenceContextFactory();
    CreateReferenceContext(doc);
  }
}

void PlaceHandoffPictures(MemHandle docHandle) {
  if (!PendingImages(docHandle)) return;
  QtImageLoader loader;
  PlacePendingImages(docHandle, loader);
}

}  // namespace

void LayOutNewChart(MemHandle docHandle) {
  if (!docHandle) return;
  SetCurrentDoc(docHandle);
  ChartDocRef doc = CurrentDoc();
  EnsureReferenceContext(doc);
  MeasureChart();
  RunStartCommand(StartCommandForKind(doc.chartKind()));
  PlaceHandoffPictures(docHandle);
}

int ExportChartFile(const std::string& out, MemHandle docHandle, std::string& error) {
  error.clear();
  const Kind kind = KindOf(out);
  if (kind == Kind::Unknown) {
    error = "Unknown export type of \"" + out +
            "\": the known extensions are .bmp, .dib, .png, .emf, .svg and .pdf.";
    return 1;
  }
  if (!docHandle) {
    error = "There is no chart to export.";
    return 1;
  }
  CurrentDocScope current(docHandle);
  ChartDocRef doc = CurrentDoc();
  EnsureReferenceContext(doc);
  InstallQtExportDevices();
  // Pictures the hand-off file names are placed once the chart is laid out;
  // their load errors are the user's to see, not the export's failure.
  PlaceHandoffPictures(docHandle);
  // What a view would show: sizes measured on the reference context, lines
  // routed, the extent and page count up to date.
  MeasureChart();

  CapturingUi capture(ui());
  UiScope scope(&capture);
  int result = kExportFailed;
  switch (kind) {
    case Kind::Bitmap: result = ExportBitmap(out); break;
    case Kind::Png: result = ExportChartPng(out); break;
    case Kind::Emf: result = ExportMetafile(out); break;
    case Kind::Svg: result = ExportSvg(out); break;
    case Kind::Pdf: result = ExportPdf(out); break;
    case Kind::Unknown: break;
  }
  if (result == kExportDone) return 0;
  error = capture.text.empty() ? "The chart could not be exported." : capture.text;
  return 1;
}

}  // namespace q
