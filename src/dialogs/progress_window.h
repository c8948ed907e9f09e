// The progress and cancel window on Qt: a small frameless window with the
// message, the bar and the cancel hint. The desktop Ui's progress methods
// forward to the functions at the end.
#pragma once
#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <cstdint>
#include <string_view>

class QLabel;

namespace q {

// Known total: a filled part in the caption colour, the rest white, a black
// line at the boundary. Total below 1: moving diagonal stripes.
class ProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressBar(QWidget* parent = nullptr);
  void setTotal(int64_t total);
  // Repaints only when the filled width changes, or (unknown total) at most
  // every 150 ms, when the stripes move on by 3 pixels.
  void setPosition(int64_t position);
  int64_t total() const { return total_; }
  int phase() const { return phase_; }
  int fillWidth() const;  // of the inner area, for a known total

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int64_t total_ = 0;
  int64_t position_ = 0;
  int phase_ = 0;
  QElapsedTimer sinceStripe_;
};

class ProgressWindow : public QFrame {
  Q_OBJECT

 public:
  ProgressWindow(const QString& message, int64_t total, bool cancellable, QWidget* owner = nullptr);
  ~ProgressWindow() override;
  void setMessage(const QString& message);
  ProgressBar* bar() const { return bar_; }
  QLabel* hint() const { return hint_; }
  // Moves the bar and lets the window repaint; returns true when Esc was
  // pressed since the last step. Other input is swallowed while the window
  // is open, so that no command can start in the middle of the operation.
  bool step(int64_t position);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* message_ = nullptr;
  ProgressBar* bar_ = nullptr;
  QLabel* hint_ = nullptr;
  bool cancellable_ = false;
  bool escape_ = false;
  QElapsedTimer sincePoll_;
};

// The one progress window of the program.
void OpenProgressWindow(std::string_view message, int64_t total, bool cancellable);
void SetProgressWindowMessage(std::string_view message);
void SetProgressWindowTotal(int64_t total);
bool StepProgressWindow(int64_t position);
void CloseProgressWindow();
ProgressWindow* CurrentProgressWindow();

}  // namespace q
