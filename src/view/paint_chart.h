// The screen pass of a chart view, on the current document.
#pragma once
class QPainter;
class QRect;

namespace q {
// Draws the chart as the view shows it (client rectangle `client`), gathering
// the chart's extent as it goes.
void PaintChartView(QPainter& painter, const QRect& client);
}  // namespace q
