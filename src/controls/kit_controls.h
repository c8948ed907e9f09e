// The program's own dialog controls. Each takes its options from its
// template text and tells its dialog about a user action with command(),
// which the dialog host turns into a call of the dialog's logic with the
// control's identifier.
#pragma once
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <vector>

#include "controls/kit.h"

namespace q {

// A label: "Font:°BR" is bold and right-aligned.
class KitLabel : public QWidget {
  Q_OBJECT

 public:
  explicit KitLabel(const QString& templateText = {}, QWidget* parent = nullptr);
  // Replaces the text and its options.
  void setTemplateText(const QString& templateText);
  QString text() const { return text_; }
  const LabelOptions& options() const { return options_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString text_;
  LabelOptions options_;
};

// How a picture button reports a press.
enum class PressMode {
  Press,  // at once, while the mouse is still down (a picker opens under it)
  Post,   // just after the press
  Push,   // on release inside, as an ordinary push button
};

// A button showing one of three pictures side by side in picture n of
// "°n": normal, pressed, disabled. It takes the size of one picture.
class BitmapButton : public QWidget {
  Q_OBJECT

 public:
  explicit BitmapButton(const QString& templateText = {}, QWidget* parent = nullptr,
                        PressMode mode = PressMode::Press);
  int pictureNumber() const { return picture_; }
  bool isDown() const { return down_; }

 signals:
  void command(int notification);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  int picture_ = 0;
  QPixmap pixmap_;
  PressMode mode_;
  bool down_ = false;
  bool tracking_ = false;
};

// A push button with a label and a small picture beside it: "Delete
// Box...°1201".
class PictureTextButton : public QWidget {
  Q_OBJECT

 public:
  explicit PictureTextButton(const QString& templateText = {}, QWidget* parent = nullptr,
                             bool postOnPress = false);
  QString text() const { return text_; }
  int pictureNumber() const { return picture_; }
  QSize sizeHint() const override;

 signals:
  void command(int notification);
  // Page Up and Page Down pressed on the button belong to its dialog.
  void pageKey(int key);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  QString text_;
  int picture_ = 0;
  bool post_ = false;
  bool down_ = false;
  bool tracking_ = false;
};

// A pop-up value field: the current text in a framed box with a shadow and a
// down-pointing triangle. A press reports at once, so that the dialog's
// picker opens under the held mouse and then sets the chosen text.
class PopupField : public QWidget {
  Q_OBJECT

 public:
  explicit PopupField(const QString& templateText = {}, QWidget* parent = nullptr);
  // Shows a value: the field takes the width of the text.
  void setText(const QString& text);
  QString text() const { return text_; }
  // Shows a colour in place of the text (an invalid colour: the text again).
  void setSwatch(const QColor& colour);
  QColor swatch() const { return swatch_; }
  const LabelOptions& options() const { return options_; }
  QSize sizeHint() const override;

 signals:
  void command(int notification);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  int widthFor(const QString& text) const;
  QString text_;
  QColor swatch_;
  LabelOptions options_;
};

// A decoration: etched lines along the edges its style picks (1 left, 2
// top, 4 right, 8 bottom; 16 a deeper edge). It never takes input and sits
// below the controls it frames.
class Decoration : public QWidget {
  Q_OBJECT

 public:
  explicit Decoration(int style = 15, QWidget* parent = nullptr);
  void setDecorationStyle(int style);
  int decorationStyle() const { return style_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int style_;
};

// A strip of tabs.
class TabStrip : public QWidget {
  Q_OBJECT

 public:
  struct Tab {
    int id = 0;
    int picture = 0;
    QString label;
  };
  static constexpr int kMaxTabs = 8;

  explicit TabStrip(QWidget* parent = nullptr);
  // "left,width,gap|id,picture,label|..."; false when the text is not one.
  bool setUp(const QString& description, int selectedId);
  void setTabCount(int count);
  int tabCount() const { return count_; }
  void setTabLabel(int index, const QString& label);
  const Tab& tab(int index) const { return tabs_[static_cast<size_t>(index)]; }
  QRect tabRect(int index) const;
  int currentIndex() const { return current_; }
  int tabId() const;
  void setTabId(int id);
  QSize sizeHint() const override;

 signals:
  // A new tab was chosen; the notification is its index.
  void command(int index);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void choose(int index);
  std::vector<Tab> tabs_;
  int count_ = 0;
  int left_ = 0, width_ = 60, gap_ = 0;
  int current_ = -1;
};

// Sets a tab strip up from string entry 1400 + stringId.
bool SetUpTabs(TabStrip* strip, int stringId, int selectedTabId);
void SetTabCount(TabStrip* strip, int count);
void SetTabLabel(TabStrip* strip, int index, const QString& label);
int GetTabId(const TabStrip* strip);
void SetTabId(TabStrip* strip, int id);

}  // namespace q
