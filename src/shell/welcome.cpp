/*
 * Paints the title picture entirely in code and shows it in a borderless modal dialog. ShowWelcome
 * builds the dialog on the stack and blocks in exec(); the constructor sizes the window to the
 * picture and prepares the timer, and showEvent centres the window and starts the timer. Timeout,
 * mouse press and key press all end in accept(), which lets exec() return.
 */
#include "shell/welcome.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace q {
namespace {

// Three generations of boxes joined by elbow lines, as a descendant chart draws them.
void paintTree(QPainter& p, const QRect& area) {
  // Box sizes and row distance follow from the area. For the 300 by 120 area used here a box is 42
  // by 24 and the step 48, so the rows start at 108, 156 and 204 and the last one ends with the
  // area at 228.
  const int bw = area.width() / 7, bh = area.height() / 5;
  auto box = [&](int cx, int top) {
    QRect r(cx - bw / 2, top, bw, bh);
    p.setBrush(QColor(255, 250, 235));
    p.drawRect(r);
    return r;
  };
  auto join = [&](const QRect& parent, const QList<QRect>& kids) {
    // The kids must be non-empty and run from left to right, since the crossbar is drawn from the
    // first to the last. A single kid gives a bar without length.
    int mid = (parent.bottom() + kids.first().top()) / 2;
    p.drawLine(parent.center().x(), parent.bottom(), parent.center().x(), mid);
    p.drawLine(kids.first().center().x(), mid, kids.last().center().x(), mid);
    for (const QRect& k : kids) p.drawLine(k.center().x(), mid, k.center().x(), k.top());
  };
  p.setPen(QPen(QColor(70, 50, 30), 1.5));
  const int x = area.left(), w = area.width(), top = area.top(), step = area.height() * 2 / 5;
  QRect root = box(x + w / 2, top);
  QRect a = box(x + w / 4, top + step), b = box(x + w * 3 / 4, top + step);
  join(root, {a, b});
  QRect a1 = box(x + w / 8, top + 2 * step), a2 = box(x + w * 3 / 8, top + 2 * step);
  QRect b1 = box(x + w * 3 / 4, top + 2 * step);
  join(a, {a1, a2});
  join(b, {b1});
}

}  // namespace

QPixmap WelcomePicture() {
  QPixmap pm(420, 260);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, pm.height());
  sky.setColorAt(0, QColor(40, 70, 110));
  sky.setColorAt(1, QColor(120, 160, 190));
  p.fillRect(pm.rect(), sky);
  QFont title("Liberation Serif");
  title.setPixelSize(46);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 14, pm.width(), 60), Qt::AlignCenter, "Quorrel");
  QFont line("Liberation Sans");
  line.setPixelSize(15);
  p.setFont(line);
  p.drawText(QRect(0, 70, pm.width(), 24), Qt::AlignCenter, "Charts of your family history");
  paintTree(p, QRect(60, 108, 300, 120));
  return pm;
}

WelcomeScreen::WelcomeScreen(int closeAfterMs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("welcome");
  setWindowTitle(tr("Welcome to Quorrel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* picture = new QLabel(this);
  picture->setPixmap(WelcomePicture());
  layout->addWidget(picture);
  setFixedSize(picture->sizeHint());
  timer_.setSingleShot(true);
  timer_.setInterval(closeAfterMs);
  connect(&timer_, &QTimer::timeout, this, &QDialog::accept);
}

void WelcomeScreen::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  // Started here and not in the constructor, so the display time counts from the moment the window
  // is shown.
  timer_.start();
}

void WelcomeScreen::mousePressEvent(QMouseEvent*) { accept(); }
void WelcomeScreen::keyPressEvent(QKeyEvent*) { accept(); }

void ShowWelcome(int closeAfterMs) {
  WelcomeScreen w(closeAfterMs);
  w.exec();
}

}  // namespace q
