// Driving a modal dialog of the dialog host from a test: the steps run one
// per event-loop turn once the dialog is on screen.
#pragma once
#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "dialogs/dialog_host.h"

namespace q::test {

inline void WhenShown(std::vector<std::function<void(DialogHost&)>> steps) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  auto next = std::make_shared<size_t>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, steps, next] {
    if (*next >= steps.size()) {
      timer->stop();
      timer->deleteLater();
      return;
    }
    auto* d = qobject_cast<DialogHost*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    steps[(*next)++](*d);
  });
  timer->start();
}

}  // namespace q::test
