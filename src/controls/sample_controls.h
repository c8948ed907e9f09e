// Previews in the editing dialogs: what a setting looks like before it is
// applied. A value sample shows one value (a colour, a width, a side...), a
// group sample one colour group as a small labelled box, a chart sample a
// whole box or caption drawn by the chart's own painters, and a frame sample
// a miniature page with the chart frame.
#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

#include "document/records.h"

namespace q {

enum class SampleKind : uint16_t {
  None = 0,
  Fill = 1,           // F
  TextColor = 2,      // T
  PenWidth = 3,       // P
  BorderColor = 4,    // B
  BorderWidth = 5,    // b
  ShadowColor = 6,    // S
  ShadowDepth = 7,    // s
  PointerSide = 8,    // E
  LineWidth = 9,      // l
  LineType = 10,      // t
  ConnectShape = 11,  // e
  LinePattern = 12,   // X
  Corner = 13,        // C
  PointerTip = 14,    // A: the end mark of a perspective's pointer
};

// The kind named by the letters after the first '°' of a template text; the
// last letter that names a kind wins.
SampleKind SampleKindOf(const QString& templateText);
// The words a value sample shows for kinds drawn as text ("None", "3 pt",
// "HL"); empty for kinds drawn as pictures.
QString SampleValueText(SampleKind kind, int value);

class ValueSample : public QWidget {
  Q_OBJECT

 public:
  explicit ValueSample(const QString& templateText = {}, QWidget* parent = nullptr);
  SampleKind kind() const { return kind_; }
  int value() const { return value_; }
  void setValue(int value);  // repaints

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  SampleKind kind_;
  int value_ = 0;
};

// A colour group as a small box with a "t" in it, beside its label ("1.").
// Acts as a radio button: a click released inside reports to the dialog.
class GroupSample : public QWidget {
  Q_OBJECT

 public:
  explicit GroupSample(const QString& templateText = {}, QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const { return text_; }
  bool isChecked() const { return checked_; }
  void setChecked(bool on);
  // The group's 10 bytes; the sample keeps the pointer, its dialog owns the
  // bytes. Null shows only the label.
  void setGroup(uint8_t* group);
  uint8_t* group() const { return group_; }

 signals:
  void command(int notification);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QString text_;
  bool checked_ = false;
  bool pressed_ = false;
  uint8_t* group_ = nullptr;
};

// A box or caption of the current document, drawn centred in the control as
// the chart would draw it. Box lines become one stub running off to the
// right, so the line style shows.
class ChartSample : public QWidget {
  Q_OBJECT

 public:
  explicit ChartSample(QWidget* parent = nullptr);
  // The fixed part (kBoxFixedSize or kCaptionFixedSize bytes) and the text
  // stay owned by the dialog; null clears the sample.
  void setRecord(const uint8_t* fixedPart, const std::string* text, bool isBox);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  const uint8_t* fixed_ = nullptr;
  const std::string* text_ = nullptr;
  bool isBox_ = true;
};

// A miniature page showing a frame block (outside line, then inside line,
// 24 bytes). A click released inside reports to the dialog, which steps to
// the next frame preset.
class FrameSample : public QWidget {
  Q_OBJECT

 public:
  explicit FrameSample(QWidget* parent = nullptr);
  void setFrame(const uint8_t* frame);  // 24 bytes owned by the dialog; repaints

 signals:
  void command(int notification);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  const uint8_t* frame_ = nullptr;
  bool pressed_ = false;
};

// Stores the box or caption geometry that a chart sample draws: the copy is
// measured and centred in `area`; a box's lines become a stub. Exposed for
// tests; the record must be writable scratch.
void PlaceChartSample(uint8_t* record, bool isBox, int32_t left, int32_t top, int32_t right,
                      int32_t bottom);

}  // namespace q
