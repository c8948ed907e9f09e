// Edit Frame: the two lines (outside and inside) of the frame drawn round
// the whole chart, with a preview that steps through the frame presets when
// clicked.
#pragma once
#include <QWidget>
#include <cstdint>

namespace q {

constexpr int kEditFrameDialog = 139;
constexpr int kFrameBlockSize = 24;  // the outside line, then the inside line

// A miniature page with the frame of a 24-byte frame block; a click reports
// through clicked().
class FramePreview : public QWidget {
  Q_OBJECT

 public:
  explicit FramePreview(QWidget* parent = nullptr) : QWidget(parent) {}
  // The block must outlive the preview (or be replaced); null shows no frame.
  void setFrame(const uint8_t* block) {
    block_ = block;
    update();
  }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  const uint8_t* block_ = nullptr;
  bool pressed_ = false;
};

// Runs the dialog on the current document. 1 (OK): the frame is stored in
// the chart and the preferences and the chart is marked modified; the
// caller repaints. 2: Cancel, nothing changed.
int RunEditFrameDialog(QWidget* owner = nullptr);

}  // namespace q
