/*
 * Edits the two frame lines in a 24-byte working copy and writes them back only on OK. Opening
 * fills the copy from the document; each later command changes it and returns the refresh command,
 * which sets the controls from the copy and repaints the preview. The preview keeps a pointer to
 * that same copy, so it needs no data passed to it after opening. A click on it comes back through
 * the dialog as one more command, which loads a preset into both lines.
 */
#include "dialogs/frame_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cstring>

#include "controls/kit_controls.h"
#include "controls/kit_factory.h"
#include "controls/popup_list.h"
#include "dialogs/dialog_host.h"
#include "dialogs/lines_dialog.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "render/frame_painter.h"
#include "render/palette.h"
#include "render/presets.h"

namespace q {
namespace {

// 12 bytes for each line, so the inside line starts at byte 12 of the block.
constexpr int kLineSize = kFrameBlockSize / 2;
// The preview is not in the template; its number only has to stay clear of the ids used there,
// which end at 119.
constexpr int kPreview = 120;

// Control ids of one frame line: the inside line's are 10 higher.
struct LineControls {
  // `firstCorner` begins a run of six ids, one for each corner style: 103 to 108 for the outside
  // line, just below its `cornersOnly` at 109.
  int width, color, firstCorner, cornersOnly;
};
constexpr LineControls kLines[2] = {{100, 101, 103, 109}, {110, 111, 113, 119}};
constexpr int kCornerStyles = 6;

const DialogSpec& Template() {
  static const DialogSpec table = [] {
    DialogSpec t{kEditFrameDialog, "Edit Frame", 300, 150, {}};
    const char* titles[2] = {"Outside Line", "Inside Line"};
    // The order matters: a button's position in this list is the number stored as the corner
    // style.
    const char* corners[kCornerStyles] = {"None",     "90 Degree", "Inset 90 Deg",
                                          "Diagonal", "Round",     "Inset Round"};
    for (int i = 0; i < 2; ++i) {
      const LineControls& c = kLines[i];
      // The second column starts 92 units after the first, at 98, which leaves 6 units between the
      // 86-unit groups.
      const int x = 6 + i * 92;
      t.controls.push_back({0, ControlKind::Group, titles[i], x, 4, 86, 122});
      t.controls.push_back({0, ControlKind::Kit,
                            "Width:\xB0"
                            "R",
                            x + 4, 18, 28, 10, static_cast<int>(KitKind::Label)});
      t.controls.push_back({c.width, ControlKind::Kit, "", x + 36, 16, 44, 13,
                            static_cast<int>(KitKind::PopupField)});
      t.controls.push_back({0, ControlKind::Kit,
                            "Color:\xB0"
                            "R",
                            x + 4, 34, 28, 10, static_cast<int>(KitKind::Label)});
      t.controls.push_back({c.color, ControlKind::Kit, "Color", x + 36, 32, 44, 13,
                            static_cast<int>(KitKind::PopupField)});
      for (int k = 0; k < kCornerStyles; ++k)
        t.controls.push_back(
            {c.firstCorner + k, ControlKind::RadioButton, corners[k], x + 8, 50 + k * 11, 74, 10});
      t.controls.push_back(
          {c.cornersOnly, ControlKind::CheckBox, "Corner Only", x + 8, 114, 74, 10});
    }
    t.controls.push_back({1, ControlKind::DefaultButton, "OK", 190, 132, 50, 14});
    t.controls.push_back({2, ControlKind::Button, "Cancel", 244, 132, 50, 14});
    return t;
  }();
  return table;
}

// The text menu 142 shows for a width: "None" for anything but 0 to 3.
QString WidthText(int width) {
  const PopupItemList items = LoadPopupItems(142);
  // Widths 0 to 3 read items 3 to 6, and others, such as -1, read item 1. An item the menu lacks
  // gives an empty text.
  const int item = width >= 0 && width <= 3 ? width + 3 : 1;
  return items.valid(item) ? items.text(item) : QString();
}

// One frame line round `r` with corners of size d, drawn as the chart's
// frame draws it: sides stop short of the corners, which take their style.
void DrawPreviewLine(QPainter& p, FrameLineRef line, QRect r, int d) {
  // A negative width means no line at all, while width 0 is still drawn, with a pen of 1.
  if (line.width() < 0) return;
  const Rgb c = PaletteRgb(line.color());
  QPen pen(QColor(c.r, c.g, c.b));
  pen.setWidth(std::max<int>(1, line.width()));
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const int L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
  // The four arrays run clockwise from the left side, and side i ends where corner i begins. With
  // L = T = 0, B = 100 and d = 10, the left side goes from (0, 90) up to (0, 10), and corner 0
  // leads from there to the top side's start at (10, 0).
  const QPoint sideFrom[4] = {{L, B - d}, {L + d, T}, {R, T + d}, {R - d, B}};
  const QPoint sideTo[4] = {{L, T + d}, {R - d, T}, {R, B - d}, {L + d, B}};
  const QPoint outer[4] = {{L, T}, {R, T}, {R, B}, {L, B}};
  const QPoint inner[4] = {{L + d, T + d}, {R - d, T + d}, {R - d, B - d}, {L + d, B - d}};
  for (int i = 0; i < 4; ++i) {
    // The remainder joins the last corner, bottom left, to the start of the left side.
    const QPoint e = sideTo[i], next = sideFrom[(i + 1) % 4];
    QPainterPath corner(e);
    switch (line.cornerStyle()) {
      case kCorner90:
        corner.lineTo(outer[i]);
        corner.lineTo(next);
        break;
      case kCornerInset90:
        corner.lineTo(inner[i]);
        corner.lineTo(next);
        break;
      case kCornerDiagonal: corner.lineTo(next); break;
      case kCornerRound: corner.quadTo(outer[i], next); break;
      case kCornerInsetRound: corner.quadTo(inner[i], next); break;
      // Without a style the path has only its starting point, so nothing is drawn and the corner
      // stays open.
      default: break;
    }
    p.drawPath(corner);
    if (line.cornersOnly() == 0) p.drawLine(sideFrom[i], e);
  }
}

// Subtracting the widget's own centre turns the screen's centre into a top left position: a centre
// of (500, 400) and a widget centre of (200, 150) give (300, 250).
void CentreOnScreen(QWidget* w) {
  QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (s) w->move(s->availableGeometry().center() - w->rect().center());
}

}  // namespace

void FramePreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // The page with its shadow.
  QRect page(0, 0, width() - 4, height() - 4);
  p.setPen(Qt::black);
  p.drawRect(page);
  const Rgb g = PaletteRgb(100);
  p.fillRect(QRect(4, page.bottom() + 1, page.width(), 3), QColor(g.r, g.g, g.b));
  p.fillRect(QRect(page.right() + 1, 5, 3, page.height() - 1), QColor(g.r, g.g, g.b));
  // Without a block only the empty page is shown.
  if (!block_) return;
  p.setRenderHint(QPainter::Antialiasing, false);
  // An eighth of the shorter side, held between 4 and 25: 160 pixels give corners of 20, and 400
  // pixels give 25 instead of 50.
  const int d = std::clamp(std::min(width(), height()) / 8, 4, 25);
  // FrameLineRef is built on a writable pointer; the drawing only reads through it.
  auto* bytes = const_cast<uint8_t*>(block_);
  DrawPreviewLine(p, FrameLineRef(bytes), page.adjusted(5, 5, -5, -5), d);
  DrawPreviewLine(p, FrameLineRef(bytes + kLineSize), page.adjusted(15, 15, -15, -15), d);
}

// Another button pressed in between sets this to false, so the release that follows does not count
// as a click.
void FramePreview::mousePressEvent(QMouseEvent* e) { pressed_ = e->button() == Qt::LeftButton; }

// A click needs the left button pressed and released inside; dragging out before the release
// cancels it.
void FramePreview::mouseReleaseEvent(QMouseEvent* e) {
  const bool inside = rect().contains(e->position().toPoint());
  if (pressed_ && e->button() == Qt::LeftButton && inside) emit clicked();
  pressed_ = false;
}

int RunEditFrameDialog(QWidget* owner) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return 2;
  // Both lines in their stored layout, so the reserved words travel as they are.
  std::array<uint8_t, kFrameBlockSize> working{};
  // A view into the working bytes, so assigning through it changes the copy directly.
  auto line = [&](int i) { return FrameLineRef(working.data() + i * kLineSize); };
  int presetCounter = 2;
  FramePreview* preview = nullptr;

  auto logic = [&](DialogHost& d, int command) -> int {
    switch (command) {
      case kDialogInit:
        std::memcpy(working.data(), doc.frameOutside().p, kLineSize);
        std::memcpy(working.data() + kLineSize, doc.frameInside().p, kLineSize);
        // The pointer stays valid because `working` is declared before the dialog and so outlives
        // it and its child preview.
        if (preview) preview->setFrame(working.data());
        presetCounter = 2;
        CentreOnScreen(&d);
        return 0;
      case kDialogRefresh:
        for (int i = 0; i < 2; ++i) {
          const LineControls& c = kLines[i];
          if (auto* f = qobject_cast<PopupField*>(d.control(c.width)))
            f->setText(WidthText(line(i).width()));
          // The colour field shows the line's colour, not its own name.
          if (auto* f = qobject_cast<PopupField*>(d.control(c.color))) {
            const Rgb rgb = PaletteRgb(line(i).color());
            f->setSwatch(QColor(rgb.r, rgb.g, rgb.b));
          }
          const int style = line(i).cornerStyle();
          for (int k = 0; k < kCornerStyles; ++k) d.setChecked(c.firstCorner + k, k == style);
          d.setChecked(c.cornersOnly, line(i).cornersOnly() != 0);
        }
        if (preview) preview->update();
        return 0;
      case 1:
        std::memcpy(doc.frameOutside().p, working.data(), kLineSize);
        std::memcpy(doc.frameInside().p, working.data() + kLineSize, kLineSize);
        std::memcpy(prefs().fields().frame(0).p, working.data(), kLineSize);
        std::memcpy(prefs().fields().frame(1).p, working.data() + kLineSize, kLineSize);
        return 1;
      case 2: return 2;
      case kPreview:
        // The returned counter is kept, so the next click carries on from there; opening the
        // dialog sets it back to 2.
        presetCounter = ReadFramePreset(presetCounter, line(0), line(1));
        return kDialogRefresh;
      default: break;
    }
    // The ids tell which line is meant. Command 114 matches nothing for the outside line, then
    // falls in the inside line's run from 113 and stores style 1.
    for (int i = 0; i < 2; ++i) {
      const LineControls& c = kLines[i];
      FrameLineRef l = line(i);
      if (command == c.width) {
        const int w = DialogPickers().frameWidth(d.control(command), l.width());
        // -1 is a real choice here, a line that is not drawn, so only lower values cancel. For the
        // colour below, any negative value cancels.
        if (w < -1) return 0;
        l.width() = static_cast<int16_t>(w);
        return kDialogRefresh;
      }
      if (command == c.color) {
        const int colour = DialogPickers().color(d.control(command), l.color());
        if (colour < 0) return 0;
        l.color() = static_cast<uint16_t>(colour);
        return kDialogRefresh;
      }
      if (command >= c.firstCorner && command < c.firstCorner + kCornerStyles) {
        l.cornerStyle() = static_cast<uint16_t>(command - c.firstCorner);
        return kDialogRefresh;
      }
      if (command == c.cornersOnly) {
        l.cornersOnly() = d.checked(command) ? 1 : 0;
        return kDialogRefresh;
      }
    }
    return 0;
  };

  DialogHost dialog(Template(), logic, owner ? owner : QApplication::activeWindow());
  // Each line's corner styles are one group of their own.
  for (const LineControls& c : kLines) {
    // Radio buttons with the same parent exclude one another by default; without separate groups,
    // choosing an inside corner would clear the outside one.
    auto* group = new QButtonGroup(&dialog);
    for (int k = 0; k < kCornerStyles; ++k)
      if (auto* b = qobject_cast<QAbstractButton*>(dialog.control(c.firstCorner + k)))
        group->addButton(b);
  }
  // Created before run() so that the lambda finds it when the dialog opens.
  preview = new FramePreview(&dialog);
  preview->setObjectName(QStringLiteral("control%1").arg(kPreview));
  {
    // Right of the two groups, above the buttons.
    const QRect ok = dialog.control(1)->geometry();
    const int left = dialog.control(kLines[1].cornersOnly)->geometry().right() + 24;
    // Placed from the controls' real pixel positions. Starting at 8 with a height of the OK
    // button's top less 16 leaves 8 pixels free above the button.
    preview->setGeometry(left, 8, dialog.width() - left - 8, ok.top() - 16);
  }
  QObject::connect(preview, &FramePreview::clicked, &dialog,
                   [&dialog] { dialog.command(kPreview); });
  if (dialog.run() != 1) return 2;
  doc.modified() = 1;
  return 1;
}

}  // namespace q
