// A static label that reads formatting letters from its own text: the text,
// then '°' and B (bold), I (italic), C (centred), R (right-aligned), F (the
// text titles an etched frame round the rest of the control), L (an etched
// line runs from the text's end to the right edge). "Box°BF", "Font:°BR".
#pragma once
#include <QString>
#include <QWidget>

#include "foundation/styled_text.h"

namespace q {

class StyledStatic : public QWidget {
  Q_OBJECT

 public:
  explicit StyledStatic(const QString& markup = {}, QWidget* parent = nullptr);

  // The whole mark-up, at most 512 characters kept.
  void setMarkup(const QString& markup);
  QString markup() const { return markup_; }
  // Shows Windows-1252 text as it stands, reading no options from it.
  void setVisibleText(std::string_view bytes, const StaticMarkup& options = {});
  // The visible text without the options, line breaks as '\n'.
  QString text() const;
  const StaticMarkup& options() const { return parsed_; }

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void applyDecorationState();
  int lineStep() const;
  RunStyle startStyle() const;
  QString markup_;
  std::string bytes_;
  StaticMarkup parsed_;
};

}  // namespace q
