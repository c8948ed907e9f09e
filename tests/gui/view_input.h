// Mouse input on the chart view in the order the X server delivers it: the
// moves and releases of a drag run inside the tracker the press started.
#pragma once
#include <QApplication>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/dialog_host.h"

namespace q::test {

// A press at `from`, moves along `path`, and the release at its last point
// (with `releaseModifiers`); the moves run inside the tracker's own loop.
inline void Drag(QWidget* vp, QPoint from, std::vector<QPoint> path,
                 Qt::KeyboardModifiers releaseModifiers = {},
                 Qt::KeyboardModifiers pressModifiers = {}) {
  QTimer::singleShot(0, vp, [vp, path, releaseModifiers] {
    for (QPoint p : path) QTest::mouseMove(vp, p);
    QTest::mouseRelease(vp, Qt::LeftButton, releaseModifiers, path.back());
  });
  QTest::mousePress(vp, Qt::LeftButton, pressModifiers, from);
}

// A double click as the X server's events reach a widget: press, release,
// double click, release. Each release is queued before the event ahead of it,
// so that it arrives inside whatever tracker or dialog that event started.
inline void DoubleClick(QWidget* vp, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
  Drag(vp, at, {at}, modifiers, modifiers);
  QPointer<QWidget> guard(vp);
  QTimer::singleShot(0, vp, [guard, at, modifiers] {
    if (guard) QTest::mouseRelease(guard, Qt::LeftButton, modifiers, at);
  });
  QTest::mouseDClick(vp, Qt::LeftButton, modifiers, at);
  QApplication::processEvents();
}

// Answers the modal dialogs that open with `buttons` in turn (the last one
// for any further dialog), noting their titles.
class DialogWatch {
 public:
  explicit DialogWatch(std::vector<int> buttons) {
    QObject::connect(&timer_, &QTimer::timeout, [this, buttons] {
      auto* d = qobject_cast<DialogHost*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible() || buttons.empty()) return;
      const size_t k = std::min(titles.size(), buttons.size() - 1);
      titles.push_back(d->windowTitle().toStdString());
      d->command(buttons[k]);
    });
    timer_.start(5);
  }
  std::vector<std::string> titles;

 private:
  QTimer timer_;
};

// Lets the double-click time pass, so that the next press is a single one.
inline void Pause() {
  QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
}

}  // namespace q::test
