// The screen pass of a chart view, on the current document.
#pragma once
class QPainter;
class QRect;

namespace q {
// Draws the current chart as the view shows it (client rectangle `client`)
// and keeps the extent and page counts the pass gathered in the document.
void PaintChartView(QPainter& painter, const QRect& client);
}  // namespace q
