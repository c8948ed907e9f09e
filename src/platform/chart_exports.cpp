#include "platform/chart_exports.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>

#include "document/chart_doc.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "platform/png_export.h"
#include "platform/qt_draw_context.h"
#include "platform/qt_printing.h"
#include "print/export.h"
#include "print/printer_settings.h"
#include "print/printing.h"
#include "render/chart_index.h"
#include "render/render_pass.h"
#include "render/surface.h"

namespace q {
namespace {

// Writes the export; on failure shows why (the disk-space message only for a
// full disk).
bool WriteBytes(const std::string& path, const QByteArray& bytes) {
  FileFailure why;
  if (WriteFileAtomically(path, bytes.constData(), static_cast<size_t>(bytes.size()), &why))
    return true;
  ShowWriteFailure(why);
  return false;
}

// One band of the chart as a whole SVG document: QSvgGenerator keeps its
// document in memory until it ends, so a large chart is drawn a band at a
// time and each band's document goes to the file as soon as it is done.
bool DrawSvgBand(ChartDocRef doc, Size size, int32_t top, int32_t rows, QByteArray& out) {
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setResolution(72);
  svg.setSize(QSize(size.cx, size.cy));
  svg.setViewBox(QRect(0, 0, size.cx, size.cy));
  svg.setTitle("Quorrel chart");
  svg.setDescription("Quorrel 5.2");
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  SvgTextLines text;
  {
    // The band is drawn where it lies on the chart.
    painter.translate(0, top);
    QtDrawContext dc(&painter, 72);
    dc.setSvgTextLines(&text);
    if (rows >= size.cy)
      DrawMetafilePass(doc, dc);
    else
      DrawMetafilePassStrip(doc, dc, size, top, rows);
  }
  painter.end();
  out = ReplaceSvgTextMarkers(out, text);
  return true;
}

// Rows of the chart per band: a band keeps some thousand boxes.
constexpr int32_t kSvgBandRows = 16000;

int ExportSvg(ChartDocRef chart, const std::string& path) {
  const Size size = MetafilePassSize(chart);
  AtomicFile file(path);
  if (!file.open()) {
    ShowWriteFailure(file.failure());
    return kExportFailed;
  }
  // Each band draws only the objects that reach it.
  ChartIndexScope index(chart);
  const bool banded = size.cy > kSvgBandRows;
  bool ok = true;
  for (int32_t top = 0, band = 0; ok && top < std::max(size.cy, 1); top += kSvgBandRows, ++band) {
    QByteArray doc;
    if (!DrawSvgBand(chart, size, banded ? top : 0, banded ? kSvgBandRows : size.cy, doc)) {
      ShowMessage(kMsgExportMemory);
      return kExportFailed;
    }
    if (!banded) {
      ok = file.write(doc.constData(), static_cast<size_t>(doc.size()));
      break;
    }
    // The first band gives the document's head; every band gives its
    // definitions and drawing, clipped to its rows, with the identifiers
    // made its own.
    const qsizetype defs = doc.indexOf("<defs>");
    const qsizetype defsEnd = doc.indexOf("</defs>");
    const qsizetype end = doc.lastIndexOf("</svg>");
    if (defs < 0 || defsEnd < defs || end < defsEnd) {
      ShowMessage(kMsgExportMemory);
      return kExportFailed;
    }
    const QByteArray prefix = "b" + QByteArray::number(band) + "_";
    QByteArray part = doc.mid(defs + 6, end - defs - 6);
    part.replace("id=\"", "id=\"" + prefix);
    part.replace("url(#", "url(#" + prefix);
    part.replace("href=\"#", "href=\"#" + prefix);
    const qsizetype partDefsEnd = part.indexOf("</defs>");
    QByteArray out;
    if (band == 0) out = doc.left(defs);
    out += "<defs>\n<clipPath id=\"" + prefix + "rows\"><rect x=\"0\" y=\"" +
           QByteArray::number(top) + "\" width=\"" + QByteArray::number(size.cx) + "\" height=\"" +
           QByteArray::number(std::min(kSvgBandRows, size.cy - top)) + "\"/></clipPath>\n";
    out += part.left(partDefsEnd + 7);
    out += "\n<g clip-path=\"url(#" + prefix + "rows)\">\n";
    out += part.mid(partDefsEnd + 7);
    out += "</g>\n";
    if (top + kSvgBandRows >= size.cy) out += "</svg>\n";
    ok = file.write(out.constData(), static_cast<size_t>(out.size()));
  }
  if (!ok || !file.commit()) {
    ShowWriteFailure(file.failure());
    return kExportFailed;
  }
  return kExportDone;
}

// The paper pages print on: the printer's paper in its orientation, as the
// print job has it; without a device mode, the page setup's paper turned
// the way the printable page is.
QPageLayout PaperOf(ChartDocRef doc, const ChartExtent& pages) {
  QPageLayout layout;
  if (PaperLayoutOf(PrinterBlockOf(doc), layout)) return layout;
  int32_t w = doc.pageSetup().paperWidth(), h = doc.pageSetup().paperHeight();
  if ((w < h) != (pages.pageWidth < pages.pageHeight)) std::swap(w, h);
  w = std::max<int32_t>(w, pages.pageWidth);
  h = std::max<int32_t>(h, pages.pageHeight);
  return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::ExactMatch),
                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

int ExportPdf(ChartDocRef doc, const std::string& path) {
  // The pages as printing counts them; an export leaves the document as it
  // is.
  const ChartExtent pages = ChartExtentOf(doc);
  const int32_t pw = pages.pageWidth, ph = pages.pageHeight;
  const QPageLayout paper = PaperOf(doc, pages);
  const QSizeF paperSize = paper.fullRect(QPageLayout::Point).size();
  if (PrintJobTooLarge(pages.pagesAcross, pages.pagesDown, 1)) {
    ShowMessage(kMsgPrintTooLarge);
    return kExportFailed;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setCreator("Quorrel 5.2");
  pdf.setTitle("Quorrel Print Job");
  pdf.setResolution(720);
  pdf.setPageLayout(paper);
  QPainter painter;
  if (!painter.begin(&pdf)) {
    ShowMessage(kMsgDiskFull);
    return kExportFailed;
  }
  const int32_t across = static_cast<int32_t>(pages.pagesAcross);
  const int32_t down = static_cast<int32_t>(pages.pagesDown);
  const bool rowsFirst = doc.pageSetup().tileLeftToRight() != 0;
  const double scale = pdf.resolution() / 72.0;
  // Each page draws only the objects that reach it.
  ChartIndexScope index(doc);
  bool first = true;
  for (int32_t outer = 0; outer < (rowsFirst ? down : across); ++outer)
    for (int32_t inner = 0; inner < (rowsFirst ? across : down); ++inner) {
      if (!first) pdf.newPage();
      first = false;
      painter.save();
      // The printable page centred on the paper.
      painter.translate(std::max(0.0, paperSize.width() - pw) / 2 * scale,
                        std::max(0.0, paperSize.height() - ph) / 2 * scale);
      {
        QtDrawContext dc(&painter, 72);
        dc.setClipRect({0, 0, pw, ph});
        DrawPrintedPage(doc, dc, rowsFirst ? inner : outer, rowsFirst ? outer : inner);
      }
      painter.restore();
    }
  painter.end();
  if (!WriteBytes(path, bytes)) return kExportFailed;
  return kExportDone;
}

}  // namespace

GraphicKind GraphicKindOf(const std::string& path) {
  FileSpec parts;
  SplitPath(path, parts);
  std::string ext = parts.extension;
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "bmp" || ext == "dib") return GraphicKind::Bitmap;
  if (ext == "png") return GraphicKind::Png;
  if (ext == "emf") return GraphicKind::Emf;
  if (ext == "svg") return GraphicKind::Svg;
  if (ext == "pdf") return GraphicKind::Pdf;
  return GraphicKind::Unknown;
}

int ExportGraphic(ChartDocRef doc, GraphicKind kind, const std::string& path) {
  if (!doc) return kExportFailed;
  switch (kind) {
    case GraphicKind::Bitmap: return ExportBitmap(doc, path);
    case GraphicKind::Png: return ExportChartPng(doc, path);
    case GraphicKind::Emf: return ExportMetafile(doc, path);
    case GraphicKind::Svg: return ExportSvg(doc, path);
    case GraphicKind::Pdf: return ExportPdf(doc, path);
    case GraphicKind::Unknown: break;
  }
  return kExportFailed;
}

}  // namespace q
