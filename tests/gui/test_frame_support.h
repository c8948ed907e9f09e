// Shared set-up of the frame and view tests: the application object, scripted
// messages, a fake printer, fixed fonts and a scratch program directory.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <string>

#include "dialogs/dialog_hooks.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/memory.h"
#include "gui/gui_app.h"
#include "platform/reference_context.h"
#include "render/surface.h"
#include "shell/frame_window.h"
#include "shell/startup.h"
#include "support/fake_printer.h"
#include "support/test_ports.h"
#include "view/view_ops.h"

namespace q::test {

inline std::string Sample(const char* name) { return SourceDir() + "/samples/" + name; }

// Runs the event loop until `done` holds or `ms` pass. The default is generous:
// a passing wait returns as soon as `done` holds, and a sanitized build on a
// loaded machine may take seconds to build a chart.
inline bool SpinUntil(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    UseFixedFonts();
    // Texts are measured on the program's own 72-dpi context, as in use.
    InstallReferenceContextFactory();
    InstallDialogHooks();
    ApplyPreferenceDefaults(prefs());
    SetProgramDirectory(shellState(), home.path());
    SetCommandLine(shellState(), "");
    frame = new FrameWindow(FrameWindow::Options{false});
    frame->resize(900, 700);
    frame->show();
  }
  void TearDown() override {
    delete frame;
    QApplication::processEvents();
    SetCurrentDoc(0);
    SetReferenceContextFactory({});
    ClearFontTable();
  }
  // Command 701 on a file, as a start with that command line would run it.
  ChartChildWindow* build(const std::string& path) {
    SetCommandLine(shellState(), path);
    int before = static_cast<int>(frame->charts().size());
    frame->routeCommand(701);
    QApplication::processEvents();
    return static_cast<int>(frame->charts().size()) > before ? frame->activeChart() : nullptr;
  }
  ChartDocRef docOf(ChartChildWindow* c) {
    uint8_t* p = MemLock(c->doc());
    MemUnlock(c->doc());
    return ChartDocRef(p);
  }

  TempDir home;
  ScopedUi messages;
  ScopedPrinter printer;
  FrameWindow* frame = nullptr;
};

}  // namespace q::test
