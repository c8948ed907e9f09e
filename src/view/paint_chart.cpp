#include "view/paint_chart.h"

#include <QPaintDevice>
#include <QPainter>

#include "document/chart_doc.h"
#include "platform/qt_draw_context.h"
#include "render/render_pass.h"

namespace q {

// The screen pass: one unit per view pixel, the painters doing the rest.
void PaintChartView(QPainter& painter, const QRect& client) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  const QPaintDevice* device = painter.device();
  QtDrawContext dc(&painter, device ? device->logicalDpiX() : 72);
  const ChartExtent drawn = DrawChart(
      doc, dc, Rect{client.left(), client.top(), client.right() + 1, client.bottom() + 1});
  // The view's scroll ranges and the status strip's page count follow the
  // extent the pass gathered.
  StoreChartExtent(doc, drawn);
}

}  // namespace q
