/*
 * Lets the user change one line style of a tree chart at a time, on a tab for each kind of line
 * the chart has. The style of the current tab is copied from the document into a small working
 * buffer; the pickers alter that buffer, and the samples and fields are redrawn from it. "Change"
 * copies the buffer to the document and the preferences and has the lines routed again. The
 * pickers are reached through one shared, replaceable table.
 */
#include "dialogs/lines_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <array>
#include <cstring>

#include "controls/kit_controls.h"
#include "controls/kit_factory.h"
#include "controls/pickers.h"
#include "dialogs/dialog_host.h"
#include "dialogs/number_dialog.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/record_list.h"
#include "platform/qt_draw_context.h"
#include "render/line_painter.h"
#include "render/palette.h"
#include "render/surface.h"
#include "tree/line_routing.h"
#include "tree/undo.h"

namespace q {
namespace {

constexpr int kTabs = 100;
constexpr int kColorButton = 101, kColorSample = 102;
constexpr int kWidthButton = 103, kWidthSample = 104;
constexpr int kTypeButton = 105, kTypeSample = 106;
// Number of bytes every style copy below moves, and so the size of the working buffer too.
constexpr int kLineStyleSize = 8;

ChartDialogPickers RealPickers() {
  ChartDialogPickers p;
  p.color = [](QWidget* c, int v) { return PickColor(c, v); };
  p.lineWidth = [](QWidget* c, int v) { return PickLineWidth(c, v); };
  p.lineType = [](QWidget* c, int v, int w) { return PickLineType(c, v, w); };
  p.frameWidth = [](QWidget* c, int v) { return PickFrameLineWidth(c, v); };
  p.pointSize = [](QWidget* c, int v, bool showText) { return PickFontSize(c, v, showText); };
  return p;
}

// A small preview of one property of the working line style.
class LineSample : public QWidget {
 public:
  enum Kind { Colour, Width, Type };
  LineSample(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {}
  // Takes the place of QWidget::show() in calls through a LineSample: it stores the style and asks
  // for a repaint, but does not make the widget visible. The samples appear together with the
  // dialog that owns them.
  void show(const LineStyle& s) {
    style_ = s;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    // drawRect with a thin pen paints one pixel beyond the rectangle's right and bottom edges,
    // hence 3 there against 2 at the left and top. In a sample 60 pixels wide the outline runs
    // from column 2 to column 57, leaving two free columns on each side.
    const QRect r = rect().adjusted(2, 2, -3, -3);
    switch (kind_) {
      case Colour: {
        const Rgb c = PaletteRgb(style_.color);
        p.fillRect(r, QColor(c.r, c.g, c.b));
        p.setPen(Qt::black);
        p.drawRect(r);
        break;
      }
      case Width:
        p.setPen(Qt::black);
        p.drawText(
            rect(), Qt::AlignCenter,
            style_.width == 0 ? QStringLiteral("HL") : QStringLiteral("%1 pt").arg(style_.width));
        break;
      case Type: {
        // Drawn by the chart's own line pen, so the pattern is the chart's.
        QtDrawContext dc(&p, logicalDpiX());
        // A copy, so that forcing black here does not touch the stored style.
        LineStyle s = style_;
        s.color = kBlackColor;  // the colour has its own sample
        SelectLinePen(dc, s);
        const int32_t y = height() / 2;
        dc.moveTo({4, y});
        dc.lineTo({width() - 5, y});
        SelectLinePen(dc);
        break;
      }
    }
  }

 private:
  Kind kind_;
  LineStyle style_;
};

const DialogSpec& Template() {
  static const DialogSpec table{
      kLinesDialog,
      "Lines",
      196,
      110,
      {
          {107, ControlKind::Kit,
           "\xB0"
           "13",
           6, 20, 184, 62, static_cast<int>(KitKind::Decoration)},
          {kTabs, ControlKind::Kit, "", 6, 6, 184, 15, static_cast<int>(KitKind::TabStrip)},
          {110, ControlKind::Kit,
           "Color:\xB0"
           "R",
           12, 32, 40, 10, static_cast<int>(KitKind::Label)},
          {kColorButton, ControlKind::Kit, "Color", 56, 30, 60, 13,
           static_cast<int>(KitKind::PopupField)},
          {111, ControlKind::Kit,
           "Width:\xB0"
           "R",
           12, 48, 40, 10, static_cast<int>(KitKind::Label)},
          {kWidthButton, ControlKind::Kit, "Width", 56, 46, 60, 13,
           static_cast<int>(KitKind::PopupField)},
          {112, ControlKind::Kit,
           "Type:\xB0"
           "R",
           12, 64, 40, 10, static_cast<int>(KitKind::Label)},
          {kTypeButton, ControlKind::Kit, "Type", 56, 62, 60, 13,
           static_cast<int>(KitKind::PopupField)},
          {1, ControlKind::DefaultButton, "Change", 84, 90, 50, 14},
          {2, ControlKind::Button, "Cancel", 140, 90, 50, 14},
      }};
  return table;
}

QColor SwatchOf(int code) {
  const Rgb c = PaletteRgb(code);
  return QColor(c.r, c.g, c.b);
}

// The text a value list gives a code; the number itself when it has none.
QString CodeLabel(const StyleCodeList& list, int code) {
  // A matching code with an empty label does not end the search; if no later entry supplies a
  // text, the number is shown.
  for (int i = 0; i < list.count; ++i)
    if (list.codes[static_cast<size_t>(i)] == code) {
      const std::string label = list.label(i);
      // In menu texts an ampersand marks the mnemonic letter; the field is to show the bare label.
      if (!label.empty()) return QString::fromLatin1(label.c_str()).remove(QLatin1Char('&'));
    }
  return QString::number(code);
}

// The tabs are connecting, spouse and parent lines, in that order. A descendant chart has the
// first two, an enhanced hourglass all three, and other kinds only the first.
int TabCountOf(uint16_t chartKind) {
  if (chartKind == kDescendant) return 2;
  if (chartKind == kEnhancedHourglass) return 3;
  return 1;
}

// The result refers to the document's own bytes, so the same call serves for loading a style and
// for storing it. Values other than 1 and 2 give the connecting line.
LineStyleRef TabStyle(ChartDocRef doc, int tab) {
  return tab == 1 ? doc.spouseLine() : tab == 2 ? doc.parentLine() : doc.connectLine();
}

void CentreOnScreen(QWidget* w) {
  // rect() starts at 0,0, so subtracting its centre from the screen's gives the top left corner: a
  // 400 by 300 widget and a screen centre of 960,540 give 761,391.
  QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (s) w->move(s->availableGeometry().center() - w->rect().center());
}

}  // namespace

ChartDialogPickers& DialogPickers() {
  // Built on the first call and handed out by reference, so a replaced picker stays in force until
  // ResetDialogPickers assigns the real ones again.
  static ChartDialogPickers pickers = RealPickers();
  return pickers;
}

void ResetDialogPickers() { DialogPickers() = RealPickers(); }

int RunLinesDialog(QWidget* owner) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return 2;
  // The style of the tab shown, in the record's own layout so that its
  // reserved word travels unchanged.
  std::array<uint8_t, kLineStyleSize> working{};
  // A view of the working buffer: assigning style.color(), width or pattern changes the bytes that
  // "Change" later copies.
  LineStyleRef style(working.data());
  LineSample* samples[3] = {};

  // Null until the dialog is initialised. The samples are null at first as well, since they are
  // created only after the host exists; showSamples therefore checks both before using them.
  DialogHost* shownIn = nullptr;
  auto showSamples = [&] {
    const LineStyle s = LineStyle::Of(style);
    for (LineSample* sample : samples)
      if (sample) sample->show(s);
    // The fields show the values, not their own names.
    if (!shownIn) return;
    if (auto* f = qobject_cast<PopupField*>(shownIn->control(kColorButton)))
      f->setSwatch(SwatchOf(style.color()));
    if (auto* f = qobject_cast<PopupField*>(shownIn->control(kWidthButton)))
      f->setText(CodeLabel(LineWidthCodes(), style.width()));
    if (auto* f = qobject_cast<PopupField*>(shownIn->control(kTypeButton)))
      f->setText(CodeLabel(LinePatternCodes(), style.pattern()));
  };
  auto tabs = [](DialogHost& d) { return qobject_cast<TabStrip*>(d.control(kTabs)); };

  auto logic = [&](DialogHost& d, int command) -> int {
    ChartDialogPickers& pick = DialogPickers();
    switch (command) {
      case kDialogInit: {
        shownIn = &d;
        const int count = TabCountOf(doc.chartKind());
        // The remembered tab may not exist for this kind of chart: a stored 2 on a chart with one
        // tab opens tab 0.
        const int shown = doc.linesTab() < count ? doc.linesTab() : 0;
        SetUpTabs(tabs(d), 3, shown);
        SetTabCount(tabs(d), count);
        SetTabId(tabs(d), shown);
        CentreOnScreen(&d);
        return 0;
      }
      case kDialogRefresh: {
        // Switching tabs drops what was not applied with "Change".
        const int tab = GetTabId(tabs(d));
        // With no tab selected the connecting line is loaded.
        std::memcpy(working.data(), TabStyle(doc, tab < 0 ? 0 : tab).p, kLineStyleSize);
        showSamples();
        return 0;
      }
      case kTabs: return kDialogRefresh;
      case kColorButton: {
        const int c = pick.color(d.control(command), style.color());
        // Zero is a valid choice, so only a negative answer leaves the colour as it was; width and
        // type are treated alike.
        if (c >= 0) style.color() = static_cast<uint16_t>(c);
        showSamples();
        return 0;
      }
      case kWidthButton: {
        const int w = pick.lineWidth(d.control(command), style.width());
        if (w >= 0) style.width() = static_cast<uint16_t>(w);
        showSamples();
        return 0;
      }
      case kTypeButton: {
        // The type picker is also given the working width, which may have been picked but not yet
        // applied.
        const int t = pick.lineType(d.control(command), style.pattern(), style.width());
        if (t >= 0) style.pattern() = static_cast<uint16_t>(t);
        showSamples();
        return 0;
      }
      case 1: {
        int tab = GetTabId(tabs(d));
        if (tab < 0) tab = 0;
        // Stored only with "Change", so merely looking at another tab is not remembered after
        // Cancel.
        doc.linesTab() = static_cast<uint16_t>(tab);
        std::memcpy(TabStyle(doc, tab).p, working.data(), kLineStyleSize);
        // The preference styles are indexed one higher than the tabs: tab 0 goes to entry 1, tab 2
        // to entry 3.
        std::memcpy(prefs().fields().lineStyles(1 + tab).p, working.data(), kLineStyleSize);
        // Box records carry a line style of their own. Changing the connecting line overwrites it
        // in every box, so styles that differed between boxes become the same.
        if (tab == 0 && doc.boxes()) {
          ListBinding boxes(doc.boxes());
          for (int32_t i = 0; i < boxes.count(); ++i) {
            uint8_t* r = boxes[i];
            // Null entries and records whose first 16-bit word is below BoxRecord::kSize are left
            // untouched.
            if (!r || rdI16(r, 0) < static_cast<int16_t>(BoxRecord::kSize)) continue;
            std::memcpy(BoxRecord(r).lineStyle().p, working.data(), kLineStyleSize);
          }
        }
        // Comes after all the copies, so the routing runs with the new styles in place.
        RouteAllLines();
        return 1;
      }
      case 2: return 2;
      default: return 0;
    }
  };

  DialogHost dialog(Template(), logic, owner ? owner : QApplication::activeWindow());
  // The samples sit to the right of their buttons.
  const int sampleIds[3] = {kColorSample, kWidthSample, kTypeSample};
  const LineSample::Kind kinds[3] = {LineSample::Colour, LineSample::Width, LineSample::Type};
  const int buttons[3] = {kColorButton, kWidthButton, kTypeButton};
  for (int i = 0; i < 3; ++i) {
    // The dialog is the parent and deletes the samples. They are made after the host because their
    // places are derived from its controls.
    samples[i] = new LineSample(kinds[i], &dialog);
    samples[i]->setObjectName(QStringLiteral("control%1").arg(sampleIds[i]));
    const QRect b = dialog.control(buttons[i])->geometry();
    // QRect::right() is the last column inside the rectangle: for a button at 100 that is 90 wide
    // it is 189, so the sample starts at 199 with nine pixels between them.
    samples[i]->setGeometry(b.right() + 10, b.top(), 60, b.height());
  }
  const int r = dialog.run();
  if (r != 1) return 2;
  RecordUndo(0, 0);  // the old lines are gone: nothing left to undo
  doc.modified() = 1;
  return 1;
}

}  // namespace q
