// The welcome picture shown when the program starts without a file.
#pragma once
#include <QDialog>
#include <QPixmap>
#include <QTimer>

namespace q {

inline constexpr int kWelcomeMs = 1250;

// The program's title picture: its name over a small family tree.
QPixmap WelcomePicture();

// A borderless window the size of the picture, centred on the screen. It
// closes by itself when its one-shot timer runs out, or earlier on a click
// or a key.
class WelcomeScreen : public QDialog {
  Q_OBJECT
 public:
  explicit WelcomeScreen(int closeAfterMs = kWelcomeMs, QWidget* parent = nullptr);
  const QTimer& timer() const { return timer_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QTimer timer_;
};

// Shows the welcome screen and returns when it has closed.
void ShowWelcome(int closeAfterMs = kWelcomeMs);

}  // namespace q
