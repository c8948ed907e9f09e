#include "app/export_cli.h"

#include <algorithm>

#include "document/chart_doc.h"
#include "document/handoff_import.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "pictures/pending_images.h"
#include "platform/chart_exports.h"
#include "platform/export_devices.h"
#include "platform/image_loader.h"
#include "platform/reference_context.h"
#include "print/export.h"
#include "render/render_pass.h"
#include "render/surface.h"
#include "tree/start_commands.h"

namespace q {
namespace {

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
  const GraphicKind kind = GraphicKindOf(out);
  if (kind == GraphicKind::Unknown) {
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
  if (ExportGraphic(doc, kind, out) == kExportDone) return 0;
  error = capture.text.empty() ? "The chart could not be exported." : capture.text;
  return 1;
}

}  // namespace q
