// The one application object of the GUI tests (they share one executable).
#pragma once
#include <QApplication>

namespace q::test {

inline QApplication& GuiApp() {
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* existing = qobject_cast<QApplication*>(QApplication::instance());
    return existing ? existing : new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace q::test
