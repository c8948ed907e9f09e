// Draws the small portraits in samples/images (run once; the images are committed):
//   g++ -std=c++17 -fPIC make_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_images
//   QT_QPA_PLATFORM=offscreen ./make_images samples/images
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
int main(int argc, char** argv) {
  // Font handling depends on a live application object, so it has to exist before the painter
  // below draws any text.
  QGuiApplication app(argc, argv);
  struct P {
    const char* file;
    const char* initials;
    QColor bg;
    int w, h;
  };
  P ps[] = {{"heinrich.jpg", "HW", QColor(196, 170, 130), 60, 80},
            {"margarethe.png", "MB", QColor(170, 150, 120), 56, 72},
            {"friedrich.png", "FW", QColor(150, 160, 170), 64, 80},
            {"elise.jpg", "EW", QColor(200, 180, 150), 60, 76},
            {"carmen.png", "CM", QColor(180, 140, 120), 58, 74}};
  for (const P& p : ps) {
    QImage img(p.w, p.h, QImage::Format_RGB32);
    // A new QImage starts with uninitialised pixels, so the fill must come before any drawing.
    img.fill(p.bg);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(p.bg.darker(160));
    g.drawEllipse(QPointF(p.w / 2.0, p.h * 0.38), p.w * 0.2, p.h * 0.17);  // head
    QPainterPath body;
    body.addEllipse(QRectF(p.w * 0.15, p.h * 0.58, p.w * 0.7, p.h * 0.6));
    g.drawPath(body);
    g.setPen(QColor(60, 40, 20));
    g.drawRect(0, 0, p.w - 1, p.h - 1);
    QFont f("DejaVu Sans", 7);
    g.setFont(f);
    // The initials are centred across the full width in a strip 12 pixels high that starts 2
    // pixels down.
    g.drawText(QRect(0, 2, p.w, 12), Qt::AlignHCenter, p.initials);
    g.end();
    // QImage::save picks the format from the file name, so the extensions in the table decide
    // between JPEG and PNG.
    if (!img.save(QString(argv[1]) + "/" + p.file)) {
      std::fprintf(stderr, "failed %s\n", p.file);
      return 1;
    }
  }
  return 0;
}
