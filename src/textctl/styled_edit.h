// The program's text editor: single- or multi-line styled text with word
// wrap, selection by keys and multi-clicks, the clipboard, one undo step and,
// with option R, bold, italic and underline kept as format codes in the text.
// Options come from the template text: "°L300" (a single line of at most 300
// characters), "°SF50L2000" (at most 50 lines and 2000 characters).
#pragma once
#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "foundation/styled_text.h"

class QScrollBar;

namespace q {

// The clipboard format that carries styled text between edits.
extern const char* const kStyledTextMime;

class StyledEdit : public QWidget {
  Q_OBJECT

 public:
  // `border`: the template asked for a plain border, so no sunken edge.
  explicit StyledEdit(const QString& templateText = {}, QWidget* parent = nullptr,
                      bool border = false);

  // The styled text (redundant codes removed) and its plain form.
  std::string styledText() const;
  void setStyledText(std::string_view text);
  QString text() const;  // plain
  void setText(const QString& text);

  // Caret positions; -1 means the end.
  void setSelection(int start, int end);
  int selectionStart() const { return std::min(anchor_, caret_); }
  int selectionEnd() const { return std::max(anchor_, caret_); }
  int caret() const { return caret_; }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  const EditOptions& options() const { return options_; }
  bool hasScrollBar() const { return scrollBar_ != nullptr; }
  int highestClickLevel() const { return options_.highestClickLevel(hasScrollBar()); }

  // Replaces the selection as typing or pasting would; false (and a beep)
  // when the result would break the length or line limit.
  bool replaceSelection(std::string_view bytes);
  void undo();
  void copy() const;
  void cut();
  void paste();
  void applyStyle(StyleChange change);

  QSize sizeHint() const override;

 signals:
  // After every change of the text by the user.
  void changed();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  struct Unit {
    int pos;
    int x0, x1;
  };
  QRect textRect() const;
  int lineHeight() const;
  int linesPerPage() const;
  void relayout();
  std::vector<StyledLine> layoutOf(std::string_view text) const;
  std::vector<Unit> unitsOf(int line) const;
  int lineOfPos(int pos) const;
  int xOfPos(int pos) const;
  int posAt(QPoint p) const;
  void moveCaret(int pos, bool extend);
  void ensureCaretVisible();
  void typeCharacter(char c);
  void selectUnit(int pos, int level);
  void saveUndo();
  void press(QMouseEvent* e);
  void scrollTo(int first);

  EditOptions options_;
  std::string text_;
  std::vector<StyledLine> lines_;
  int anchor_ = 0;
  int caret_ = 0;
  int firstLine_ = 0;
  bool frame_ = true;
  QScrollBar* scrollBar_ = nullptr;
  struct Saved {
    std::string text;
    int anchor = 0, caret = 0;
    bool valid = false;
  } saved_;
  QTimer blink_;
  bool caretShown_ = false;
  QElapsedTimer lastPress_;
  QPoint lastPressPos_;
  int clickLevel_ = 0;
  bool dragging_ = false;
};

}  // namespace q
