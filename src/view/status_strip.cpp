#include "view/status_strip.h"

#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "document/chart_doc.h"
#include "foundation/commands.h"
#include "shell/menu_state.h"
#include "shell/menus.h"

namespace q {
namespace {

const QColor kGrey(128, 128, 128);
const QColor kLightGrey(192, 192, 192);

enum class Icon { Pages, Zoom, Tree, Sort };

// The 12 x 12 field icons, drawn once.
const QPixmap& icon(Icon which) {
  static QPixmap cache[4];
  QPixmap& pm = cache[static_cast<int>(which)];
  if (!pm.isNull()) return pm;
  pm = QPixmap(12, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::black);
  switch (which) {
    case Icon::Pages:  // two sheets, one behind the other
      p.fillRect(3, 0, 8, 9, Qt::white);
      p.drawRect(3, 0, 7, 8);
      p.fillRect(0, 3, 8, 9, Qt::white);
      p.drawRect(0, 3, 7, 8);
      break;
    case Icon::Zoom:  // a magnifying glass
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(0.5, 0.5, 7, 7));
      p.setPen(QPen(Qt::black, 2));
      p.drawLine(QPointF(6.5, 6.5), QPointF(11, 11));
      break;
    case Icon::Tree:  // one box above two, joined
      p.fillRect(4, 0, 4, 3, Qt::white);
      p.drawRect(4, 0, 3, 3);
      p.drawLine(5, 4, 5, 6);
      p.drawLine(1, 6, 10, 6);
      p.drawLine(1, 6, 1, 8);
      p.drawLine(10, 6, 10, 8);
      p.drawRect(0, 8, 3, 3);
      p.drawRect(8, 8, 3, 3);
      break;
    case Icon::Sort:  // bars of falling length
      for (int i = 0; i < 4; ++i) p.fillRect(0, i * 3, 12 - i * 3, 2, Qt::black);
      break;
  }
  return pm;
}

// The item text of `command` in a family's menu bar, without marks and hints.
QString menuText(MenuFamily f, int command) { return PlainMenuText(ItemText(f, command)); }

}  // namespace

StatusStrip::Field StatusStrip::fieldAt(QPoint pos) {
  if (pos.y() < 0 || pos.y() >= 16 || pos.x() < 0) return Field::None;
  if (pos.x() < 50) return Field::Pages;
  if (pos.x() < 110) return Field::Zoom;
  if (pos.x() < 200) return Field::Mode;
  return Field::None;
}

QRect StatusStrip::fieldRect(Field f) {
  switch (f) {
    case Field::Pages: return {0, 0, 50, 16};
    case Field::Zoom: return {50, 0, 60, 16};
    case Field::Mode: return {110, 0, 90, 16};
    case Field::None: break;
  }
  return {};
}

StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent) {
  setObjectName("statusStrip");
  setFixedSize(200, 16);
  setCursor(Qt::ArrowCursor);
  // The small variable-pitch face of the system, 8 points on the 72 dpi screen.
  QFont f = font();
  f.setPixelSize(9);
  setFont(f);
}

void StatusStrip::setPageCount(int pages) {
  if (pages_ == pages) return;
  pages_ = pages;
  update();
}
void StatusStrip::setZoom(int zoom) {
  if (zoom_ == zoom) return;
  zoom_ = zoom;
  update();
}
void StatusStrip::setModeText(const QString& text) {
  QString t = text.left(19);
  if (mode_ == t) return;
  mode_ = t;
  update();
}
void StatusStrip::setText(const QString& text) {
  text_ = text;
  // A mouse action shows its text at once, before the drag loop takes over.
  repaint();
}
void StatusStrip::setChartKind(uint16_t kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  update();
}
void StatusStrip::setCommandFilter(std::function<bool(int)> available) {
  available_ = std::move(available);
}

std::unique_ptr<QMenu> StatusStrip::popupFor(Field f) const {
  struct Choice {
    QString text;
    int command;
  };
  std::vector<Choice> choices;
  int checked = 0;
  if (f == Field::Zoom) {
    for (int i = 1; i <= 10; ++i)
      choices.push_back({QStringLiteral("%1:1").arg(i), kZoomCommands.command(i)});
    checked = kZoomCommands.command(zoom_);
  } else if (f == Field::Mode) {
    const bool timeline = IsTimelineKind(kind_);
    const MenuFamily family = timeline ? MenuFamily::Timeline : MenuFamily::Tree;
    // Plain timelines sort by Birth Date .. Last Name; with descendants there is a fifth order.
    const CommandRun& run = timeline ? kSortCommands : kDragModeCommands;
    const int last =
        timeline && kind_ != kTimelineDescendants ? Id(CommandId::SortLastName) : run.last();
    for (int c = Id(run.first); c <= last; ++c) {
      QString t = menuText(family, c);
      choices.push_back({t, c});
      if (t == mode_) checked = c;
    }
  } else {
    return nullptr;
  }
  auto menu = std::make_unique<QMenu>();
  menu->setObjectName("statusPopup");
  auto* group = new QActionGroup(menu.get());
  for (const Choice& c : choices) {
    QAction* a = menu->addAction(c.text);
    a->setData(c.command);
    a->setCheckable(true);
    a->setChecked(c.command == checked);
    a->setEnabled(offered(c.command));
    group->addAction(a);
  }
  return menu;
}

void StatusStrip::runPopup(Field f) {
  std::unique_ptr<QMenu> menu = popupFor(f);
  if (!menu) return;
  // The strip sits at the bottom of the window: the list opens upwards from the field.
  QPoint at = mapToGlobal(fieldRect(f).topLeft());
  at.ry() -= menu->sizeHint().height();
  QPointer<StatusStrip> self(this);
  QAction* chosen = menu->exec(at);
  if (!self || !chosen) return;
  emit commandChosen(chosen->data().toInt());
}

void StatusStrip::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() != Qt::LeftButton || !text_.isEmpty()) return;
  Field f = fieldAt(e->position().toPoint());
  if (f == Field::Pages) {
    if (!offered(Id(CommandId::GetInfo))) return;
    // The press holds the pointer (Qt grabs it for the strip until release).
    pressed_ = inside_ = true;
    repaint();
  } else if (f != Field::None) {
    runPopup(f);
  }
}

void StatusStrip::mouseMoveEvent(QMouseEvent* e) {
  if (!pressed_) return;
  bool in = fieldRect(Field::Pages).contains(e->position().toPoint());
  if (in == inside_) return;
  inside_ = in;
  repaint();
}

void StatusStrip::mouseReleaseEvent(QMouseEvent* e) {
  if (!pressed_ || e->button() != Qt::LeftButton) return;
  const bool send = fieldRect(Field::Pages).contains(e->position().toPoint());
  pressed_ = inside_ = false;
  repaint();
  // Posted, so that Get Info opens after the strip has finished with the click.
  if (send) QTimer::singleShot(0, this, [this] { emit commandChosen(Id(CommandId::GetInfo)); });
}

void StatusStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kLightGrey);
  // Raised edge.
  p.setPen(Qt::black);
  p.drawLine(0, 0, 199, 0);
  p.setPen(Qt::white);
  p.drawLine(0, 0, 0, 15);
  p.drawLine(0, 1, 199, 1);
  p.setPen(kGrey);
  p.drawLine(199, 0, 199, 15);
  p.drawLine(0, 15, 199, 15);
  p.setPen(Qt::black);
  if (!text_.isEmpty()) {
    p.drawText(QRect(3, 1, 197, 15), Qt::AlignLeft | Qt::AlignVCenter, text_);
    return;
  }
  // Drop-down marks of the zoom and mode fields.
  for (int x0 : {98, 188})
    for (int i = 0; i < 5; ++i) p.drawLine(x0 + i, 6 + i, x0 + 9 - i, 6 + i);
  p.setPen(kGrey);
  p.drawLine(50, 2, 50, 14);
  p.drawLine(110, 2, 110, 14);
  p.setPen(Qt::white);
  p.drawLine(51, 2, 51, 14);
  p.drawLine(111, 2, 111, 14);
  p.drawPixmap(2, 2, icon(Icon::Pages));
  p.drawPixmap(54, 2, icon(Icon::Zoom));
  p.drawPixmap(114, 2, icon(IsTimelineKind(kind_) ? Icon::Sort : Icon::Tree));
  p.setPen(Qt::black);
  p.drawText(QRect(14, 1, 36, 15), Qt::AlignCenter, QString::number(pages_));
  // Each text keeps clear of its field's drop-down mark; a mode text too
  // long for the room left is shortened.
  p.drawText(QRect(64, 1, 33, 15), Qt::AlignCenter, QStringLiteral("%1:1").arg(zoom_));
  const QRect modeRoom(124, 1, 62, 15);
  p.drawText(modeRoom, Qt::AlignCenter,
             p.fontMetrics().elidedText(mode_, Qt::ElideRight, modeRoom.width()));
  if (showsPressed()) {
    // Inverted while held down, as a button shows its press.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(fieldRect(Field::Pages), Qt::white);
  }
}

}  // namespace q
