#include "view/paint_chart.h"

#include <QPainter>
#include <algorithm>

#include "document/chart_doc.h"
#include "render/render_pass.h"
#include "view/view_ops.h"

namespace q {

// Outlines of the boxes and the page breaks, until the render passes draw here.
void PaintChartView(QPainter& painter, const QRect& client) {
  ChartDocRef d = CurrentDoc();
  if (!d) return;
  int z = std::clamp<int>(d.zoom(), kMinZoom, kMaxZoom);
  int32_t ox = static_cast<int32_t>(d.originX()), oy = static_cast<int32_t>(d.originY());
  d.viewRect(0) = client.left();
  d.viewRect(1) = client.top();
  d.viewRect(2) = client.right() + 1;
  d.viewRect(3) = client.bottom() + 1;
  UpdateChartExtent();
  if (ListHandle boxes = d.boxes()) {
    ListBinding list(boxes);
    painter.setPen(Qt::black);
    for (int32_t i = 0; i < list.count(); ++i) {
      uint8_t* r = list[i];
      if (!r) continue;
      BoxRecord b(r);
      painter.drawRect((b.x() - ox) / z, (b.y() - oy) / z, b.width() / z, b.height() / z);
    }
  }
  int32_t ex = static_cast<int32_t>(d.extentX()), ey = static_cast<int32_t>(d.extentY());
  PageRanges r = ComputePageRanges(ex, ey, d.pageWidth(), d.pageHeight(), z);
  painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
  for (int32_t i = 0; i <= r.pagesAcross; ++i) {
    int px = (i * std::max<int>(d.pageWidth(), 1) - ox) / z;
    painter.drawLine(px, -oy / z, px, (r.pagesDown * std::max<int>(d.pageHeight(), 1) - oy) / z);
  }
  for (int32_t j = 0; j <= r.pagesDown; ++j) {
    int py = (j * std::max<int>(d.pageHeight(), 1) - oy) / z;
    painter.drawLine(-ox / z, py, (r.pagesAcross * std::max<int>(d.pageWidth(), 1) - ox) / z, py);
  }
}

}  // namespace q
