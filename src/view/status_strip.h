// The strip at the bottom left of a chart window: page count, zoom and drag
// mode (or sort order), or one text while a mouse action is under way.
#pragma once
#include <QString>
#include <QWidget>

namespace q {

class StatusStrip : public QWidget {
  Q_OBJECT
 public:
  explicit StatusStrip(QWidget* parent = nullptr);
  void setPageCount(int pages);
  void setZoom(int zoom);
  void setModeText(const QString& text);
  // A non-empty text replaces the fields until an empty one is set.
  void setText(const QString& text);

  int pageCount() const { return pages_; }
  int zoom() const { return zoom_; }
  QString modeText() const { return mode_; }
  QString text() const { return text_; }
  QSize sizeHint() const override { return {200, 16}; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int pages_ = 1, zoom_ = 1;
  QString mode_, text_;
};

}  // namespace q
