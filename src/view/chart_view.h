// The scrolled view a chart is drawn on and clicked.
#pragma once
#include <QAbstractScrollArea>

#include "foundation/memory.h"

namespace q {

class ChartChildWindow;

class ChartView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  ChartView(MemHandle doc, ChartChildWindow* child);

  MemHandle doc() const { return doc_; }
  ChartChildWindow* child() const { return child_; }

  // The coordinate model, from this view's document.
  QPoint chartPointAt(QPoint pixel) const;
  QPoint pixelOf(QPoint chartPoint) const;

  // Moves the thumbs without touching the stored origin.
  void setScrollPositions(int h, int v);
  // Sets both maxima (an empty range disables a bar); true when one changed.
  bool setScrollMaxima(int maxH, int maxV);
  // Paints at once, so that the render pass gathers the chart's extent.
  void paintNow();
  // The chart changed: every record is measured again before the next paint.
  void invalidate();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void dispatchPress(QMouseEvent* e);
  void render(QPainter& p, const QRect& exposed);
  void updateSteps();

  MemHandle doc_;
  ChartChildWindow* child_;
  int lastH_ = 0, lastV_ = 0;
  bool settingPositions_ = false;
  bool measureDue_ = true;
};

}  // namespace q
