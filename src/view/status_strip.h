// The strip at the bottom left of a chart window: page count, zoom and drag
// mode (or sort order), or one text while a mouse action is under way.
// Clicking a field asks for Get Info or offers the zoom levels or the modes;
// the chosen command leaves through commandChosen().
#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QMenu;

namespace q {

class StatusStrip : public QWidget {
  Q_OBJECT
 public:
  enum class Field { None, Pages, Zoom, Mode };
  // Field x ranges in pixels: pages 0..50, zoom 50..110, mode 110..200.
  static Field fieldAt(QPoint pos);
  static QRect fieldRect(Field f);

  explicit StatusStrip(QWidget* parent = nullptr);
  void setPageCount(int pages);
  void setZoom(int zoom);
  void setModeText(const QString& text);
  // A non-empty text replaces the fields until an empty one is set.
  void setText(const QString& text);
  // Chooses the mode icon and the mode pop-up (tree, timeline, timeline with
  // descendants).
  void setChartKind(uint16_t kind);
  // Commands that are not carried out are shown greyed and Get Info is not
  // offered; without a filter every command is offered.
  void setCommandFilter(std::function<bool(int)> available);

  int pageCount() const { return pages_; }
  int zoom() const { return zoom_; }
  QString modeText() const { return mode_; }
  QString text() const { return text_; }
  uint16_t chartKind() const { return kind_; }
  // The page-count field is held down with the pointer inside it.
  bool showsPressed() const { return pressed_ && inside_; }
  QSize sizeHint() const override { return {200, 16}; }

  // The pop-up of the zoom or mode field, built afresh: one checkable action
  // per choice, its data the command it sends. Null for other fields.
  std::unique_ptr<QMenu> popupFor(Field f) const;

 signals:
  void commandChosen(int command);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool offered(int command) const { return !available_ || available_(command); }
  void runPopup(Field f);

  int pages_ = 1, zoom_ = 1;
  QString mode_, text_;
  uint16_t kind_ = 0;
  std::function<bool(int)> available_;
  bool pressed_ = false, inside_ = false;
};

}  // namespace q
