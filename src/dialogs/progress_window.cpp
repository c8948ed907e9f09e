/*
 * Shows the progress of long work that runs on the GUI thread, with an optional cancel by Escape.
 * The free functions manage a single window: open it, step it from inside the work, close it at
 * the end. Each step moves the bar and now and then lets Qt handle events, while an
 * application-wide filter swallows user input so that the work is not re-entered by a click or
 * key. The bar fills when a total is known and shows moving stripes otherwise.
 */
#include "dialogs/progress_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "dialogs/message_dialog.h"
#include "foundation/progress.h"
#include "foundation/string_table.h"

namespace q {
namespace {

// A QPointer, because the window's owner may delete it first; it then reads as null and the
// functions below do nothing.
QPointer<ProgressWindow> g_window;

QString fromChart(std::string_view s) { return MessageQString(s); }

QColor captionColour() {
  return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

bool isUserInput(QEvent::Type t) {
  switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove: return true;
    default: return false;
  }
}

}  // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("progressBar"));
  // paintEvent covers every pixel with the frame and the inner fill, so Qt need not clear the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // 193 x 12 dialog units at the usual dialog font.
  setFixedSize(290, 20);
  sinceStripe_.start();
}

void ProgressBar::setTotal(int64_t total) {
  // A total of 0 or less selects the striped bar. The position is kept.
  total_ = total < 0 ? 0 : total;
  repaint();
}

int ProgressBar::fillWidth() const { return ProgressFillWidth(width() - 2, position_, total_); }

void ProgressBar::setPosition(int64_t position) {
  if (total_ >= 1) {
    if (position < 0) return;  // work goes on; the bar stays
    int before = fillWidth();
    position_ = position;
    // The fill is measured in whole pixels, so a step that does not move its edge costs no
    // painting. repaint draws at once, without waiting for the event loop that the work is holding
    // up.
    if (fillWidth() != before) repaint();
    return;
  }
  position_ = position;
  // The stripes move at most once in 150 ms, however often the work reports.
  if (sinceStripe_.elapsed() < 150) return;
  sinceStripe_.restart();
  // Six phases of 3 pixels make 18, the distance between stripes, so going from phase 5 back to 0
  // shows no jump.
  phase_ = (phase_ + 1) % 6;
  repaint(rect().adjusted(1, 1, -1, -1));
}

void ProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  QRect inner = r.adjusted(1, 1, -1, -1);
  p.setClipRect(inner);
  if (total_ >= 1) {
    int f = fillWidth();
    p.fillRect(QRect(inner.left(), inner.top(), f, inner.height()), captionColour());
    p.fillRect(QRect(inner.left() + f, inner.top(), inner.width() - f, inner.height()), Qt::white);
    p.setPen(Qt::black);
    // When the fill spans the whole inner width, this edge falls on the frame and is clipped away.
    p.drawLine(inner.left() + f, inner.top(), inner.left() + f, inner.bottom());
    return;
  }
  p.fillRect(inner, Qt::lightGray);
  QPen stripe(captionColour(), 7);
  p.setPen(stripe);
  int h = inner.height();
  // Starts up to one period left of the bar, at -17 for phase 0 and -2 for phase 5, so that the
  // slanted stripes also cover the left end.
  for (int x = inner.left() + phase_ * 3 - 18; x < inner.right() + h; x += 18)
    p.drawLine(x, inner.bottom(), x + h, inner.top());
}

ProgressWindow::ProgressWindow(const QString& message, int64_t total, bool cancellable,
                               QWidget* owner)
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint), cancellable_(cancellable) {
  setObjectName(QStringLiteral("progressWindow"));
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* layout = new QVBoxLayout(this);
  message_ = new QLabel(message, this);
  message_->setObjectName(QStringLiteral("progressMessage"));
  QFont bold = message_->font();
  bold.setBold(true);
  message_->setFont(bold);
  message_->setAlignment(Qt::AlignCenter);
  bar_ = new ProgressBar(this);
  hint_ = new QLabel(cancellable ? fromChart(StringEntry(1200 + kProgressCancelHint)) : QString(),
                     this);
  hint_->setObjectName(QStringLiteral("progressHint"));
  hint_->setAlignment(Qt::AlignCenter);
  layout->addWidget(message_);
  layout->addWidget(bar_, 0, Qt::AlignHCenter);
  layout->addWidget(hint_);
  bar_->setTotal(total);
  adjustSize();
  // Centring uses the window's own size, so it must follow adjustSize.
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
  // Installed on the application, the filter sees input meant for any of its windows; the
  // destructor takes it off again.
  qApp->installEventFilter(this);
  sincePoll_.start();
}

ProgressWindow::~ProgressWindow() { qApp->removeEventFilter(this); }

void ProgressWindow::setMessage(const QString& message) {
  message_->setText(message);
  message_->repaint();
}

bool ProgressWindow::eventFilter(QObject* watched, QEvent* event) {
  // Paint, timer and other events pass through, so the rest of the program keeps redrawing.
  if (!isUserInput(event->type())) return QFrame::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    escape_ = true;
  return true;
}

// Returns true once for an Escape press: the flag is cleared at each step, so the caller must act
// on the result at once.
bool ProgressWindow::step(int64_t position) {
  bar_->setPosition(position);
  // Reading the queue costs more than a step of most operations.
  if (sincePoll_.elapsed() >= 30) {
    sincePoll_.restart();
    // Without a cancel, keys stay queued for the program.
    QCoreApplication::processEvents(cancellable_ ? QEventLoop::AllEvents
                                                 : QEventLoop::ExcludeUserInputEvents);
  }
  bool pressed = escape_ && cancellable_;
  escape_ = false;
  return pressed;
}

void OpenProgressWindow(std::string_view message, int64_t total, bool cancellable) {
  // Opening replaces a window still on show, so pointers from CurrentProgressWindow do not outlive
  // this call.
  CloseProgressWindow();
  g_window =
      new ProgressWindow(fromChart(message), total, cancellable, QApplication::activeWindow());
  g_window->show();
  // Draws the window before the work starts, as the first step may be long in coming.
  g_window->repaint();
}

void SetProgressWindowMessage(std::string_view message) {
  if (g_window) g_window->setMessage(fromChart(message));
}

void SetProgressWindowTotal(int64_t total) {
  if (g_window) g_window->bar()->setTotal(total);
}

// Without a window this is false, so the work simply goes on.
bool StepProgressWindow(int64_t position) { return g_window && g_window->step(position); }

void CloseProgressWindow() {
  if (g_window) delete g_window.data();
  g_window = nullptr;
}

ProgressWindow* CurrentProgressWindow() { return g_window.data(); }

}  // namespace q
