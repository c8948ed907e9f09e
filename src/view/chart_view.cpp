#include "view/chart_view.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "document/chart_doc.h"
#include "render/render_pass.h"
#include "view/mouse.h"
#include "view/paint_chart.h"
#include "view/status_strip.h"
#include "view/view_ops.h"

namespace q {
namespace {

int zoomOf(ChartDocRef d) { return std::clamp<int>(d.zoom(), kMinZoom, kMaxZoom); }

}  // namespace

ChartView::ChartView(MemHandle doc, ChartChildWindow* child) : doc_(doc), child_(child) {
  setObjectName("chartView");
  setFocusPolicy(Qt::StrongFocus);
  // An empty range disables a bar; it never disappears.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->setRange(0, 0);
  verticalScrollBar()->setRange(0, 0);
  horizontalScrollBar()->setEnabled(false);
  verticalScrollBar()->setEnabled(false);
  updateSteps();
}

QPoint ChartView::chartPointAt(QPoint pixel) const {
  uint8_t* p = MemLock(doc_);
  MemUnlock(doc_);
  if (!p) return pixel;
  ChartDocRef d(p);
  int z = zoomOf(d);
  return {pixel.x() * z + static_cast<int32_t>(d.originX()),
          pixel.y() * z + static_cast<int32_t>(d.originY())};
}

QPoint ChartView::pixelOf(QPoint chartPoint) const {
  uint8_t* p = MemLock(doc_);
  MemUnlock(doc_);
  if (!p) return chartPoint;
  ChartDocRef d(p);
  int z = zoomOf(d);
  return {(chartPoint.x() - static_cast<int32_t>(d.originX())) / z,
          (chartPoint.y() - static_cast<int32_t>(d.originY())) / z};
}

void ChartView::setScrollPositions(int h, int v) {
  settingPositions_ = true;
  horizontalScrollBar()->setValue(h);
  verticalScrollBar()->setValue(v);
  lastH_ = horizontalScrollBar()->value();
  lastV_ = verticalScrollBar()->value();
  settingPositions_ = false;
}

bool ChartView::setScrollMaxima(int maxH, int maxV) {
  QScrollBar* hb = horizontalScrollBar();
  QScrollBar* vb = verticalScrollBar();
  maxH = std::max(maxH, 0);
  maxV = std::max(maxV, 0);
  if (hb->maximum() == maxH && vb->maximum() == maxV) return false;
  bool hChanged = hb->maximum() != maxH;
  bool vChanged = vb->maximum() != maxV;
  hb->setRange(0, maxH);
  vb->setRange(0, maxV);
  hb->setEnabled(maxH > 0);
  vb->setEnabled(maxV > 0);
  return hChanged || vChanged;
}

void ChartView::updateSteps() {
  // A page step is the view size less 20 pixels.
  for (QScrollBar* b : {horizontalScrollBar(), verticalScrollBar()}) b->setSingleStep(kScrollLine);
  horizontalScrollBar()->setPageStep(std::max(viewport()->width() - 20, 1));
  verticalScrollBar()->setPageStep(std::max(viewport()->height() - 20, 1));
}

void ChartView::scrollContentsBy(int, int) {
  if (settingPositions_) return;
  uint8_t* p = MemLock(doc_);
  MemUnlock(doc_);
  if (!p) return;
  ChartDocRef d(p);
  int h = horizontalScrollBar()->value();
  int v = verticalScrollBar()->value();
  int z = zoomOf(d);
  if (h != lastH_) d.originX() = static_cast<uint32_t>(h * z);
  if (v != lastV_) d.originY() = static_cast<uint32_t>(v * z);
  // Move the pixels already drawn; only the uncovered strip repaints.
  viewport()->scroll(lastH_ - h, lastV_ - v);
  lastH_ = h;
  lastV_ = v;
}

void ChartView::invalidate() {
  measureDue_ = true;
  viewport()->update();
}

void ChartView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // A chart window repaints whole on a new size, measuring first.
  measureDue_ = true;
  updateSteps();
  uint8_t* p = MemLock(doc_);
  MemUnlock(doc_);
  if (!p) return;
  ChartDocRef d(p);
  d.viewWidth() = static_cast<uint16_t>(viewport()->width());
  d.viewHeight() = static_cast<uint16_t>(viewport()->height());
}

void ChartView::render(QPainter& painter, const QRect& exposed) {
  painter.fillRect(exposed, Qt::white);
  if (!doc_ || !MemIsValid(doc_)) return;
  // Paint this view's chart whichever chart is active.
  CurrentDocScope scope(doc_);
  if (!CurrentDoc()) return;
  // Sizes come from the texts on the reference context before anything is
  // drawn, so the screen shows what a printout would. Scrolling only paints.
  if (measureDue_) {
    measureDue_ = false;
    MeasureChart();
  }
  painter.setClipRect(exposed);
  PaintChartView(painter, viewport()->rect());
  // The screen pass has just counted the pages the chart covers.
  if (auto* strip = findChild<StatusStrip*>()) {
    ChartDocRef d = CurrentDoc();
    strip->setPageCount(static_cast<int>(d.pagesAcross() * d.pagesDown()));
  }
}

void ChartView::paintEvent(QPaintEvent* e) {
  QPainter painter(viewport());
  render(painter, e->rect());
}

void ChartView::paintNow() {
  if (viewport()->isVisible()) {
    viewport()->repaint();
    return;
  }
  // Not on screen yet: run the same pass on an image of the view's size.
  QImage image(std::max(viewport()->width(), 1), std::max(viewport()->height(), 1),
               QImage::Format_RGB32);
  QPainter painter(&image);
  render(painter, image.rect());
}

void ChartView::mousePressEvent(QMouseEvent* e) { dispatchPress(e); }

// The window system reports the second press of a double click as a double
// click instead of a press. It goes to the dispatcher like any press: the
// dispatcher's own double-click memory decides what the press means.
void ChartView::mouseDoubleClickEvent(QMouseEvent* e) { dispatchPress(e); }

void ChartView::keyPressEvent(QKeyEvent* e) {
  // The arrows and the page keys move the bars (a line is an inch, a page
  // the view less 20 pixels); Home goes to the top-left corner, End to the
  // bottom.
  if (e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_Home || e->key() == Qt::Key_End)) {
    if (e->key() == Qt::Key_Home)
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    verticalScrollBar()->triggerAction(e->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                                : QAbstractSlider::SliderToMaximum);
    e->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

void ChartView::dispatchPress(QMouseEvent* e) {
  setFocus();
  e->accept();
  // Both buttons go to the mouse dispatcher.
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
  CurrentDocScope scope(doc_);
  OnViewButtonDown(this, e->position().toPoint(), e->buttons() | e->button(), e->modifiers());
}

}  // namespace q
