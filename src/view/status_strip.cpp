#include "view/status_strip.h"

#include <QPainter>

namespace q {

StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent) {
  setObjectName("statusStrip");
  setFixedSize(200, 16);
  QFont f = font();
  f.setPointSizeF(8);
  setFont(f);
}

void StatusStrip::setPageCount(int pages) {
  if (pages_ == pages) return;
  pages_ = pages;
  update();
}
void StatusStrip::setZoom(int zoom) {
  if (zoom_ == zoom) return;
  zoom_ = zoom;
  update();
}
void StatusStrip::setModeText(const QString& text) {
  QString t = text.left(19);
  if (mode_ == t) return;
  mode_ = t;
  update();
}
void StatusStrip::setText(const QString& text) {
  text_ = text;
  repaint();
}

void StatusStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor grey(128, 128, 128);
  p.fillRect(rect(), QColor(192, 192, 192));
  // Raised edge.
  p.setPen(Qt::black);
  p.drawLine(0, 0, 199, 0);
  p.setPen(Qt::white);
  p.drawLine(0, 0, 0, 15);
  p.drawLine(0, 1, 199, 1);
  p.setPen(grey);
  p.drawLine(199, 0, 199, 15);
  p.drawLine(0, 15, 199, 15);
  p.setPen(Qt::black);
  if (!text_.isEmpty()) {
    p.drawText(QRect(3, 1, 197, 15), Qt::AlignLeft | Qt::AlignVCenter, text_);
    return;
  }
  for (int x0 : {98, 188})
    for (int i = 0; i < 5; ++i) p.drawLine(x0 + i, 6 + i, x0 + 9 - i, 6 + i);
  p.setPen(grey);
  p.drawLine(50, 2, 50, 14);
  p.drawLine(110, 2, 110, 14);
  p.setPen(Qt::white);
  p.drawLine(51, 2, 51, 14);
  p.drawLine(111, 2, 111, 14);
  p.setPen(Qt::black);
  p.drawText(QRect(14, 1, 36, 15), Qt::AlignCenter, QString::number(pages_));
  p.drawText(QRect(64, 1, 38, 15), Qt::AlignCenter, QStringLiteral("%1:1").arg(zoom_));
  p.drawText(QRect(124, 1, 68, 15), Qt::AlignCenter, mode_);
}

}  // namespace q
