// Linked into every test binary: runs ResetProgramState before each test.
#include <gtest/gtest.h>

#include <vector>

#include "document/chart_doc.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "foundation/progress.h"
#include "print/export.h"
#include "print/printer_settings.h"
#include "render/font_state.h"
#include "render/render_pass.h"
#include "render/surface.h"
#include "support/program_state.h"
#include "tree/box_edit.h"
#include "tree/layout_hooks.h"

namespace q::test {
namespace {

// A function-local static is built on first use. Other source files register resets during their
// own static initialization, whose order across files is not fixed, so a plain global might not
// exist yet.
std::vector<std::function<void()>>& extraResets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}

// GoogleTest sends OnTestStart before it constructs the fixture, so ports and documents that a
// fixture sets up are not wiped again.
class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ResetProgramState(); }
};

// Registered before main runs, so it sees the first test too.
const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
  // The value is unused; the initializer exists to run the lambda. The listener list owns the
  // appended object.
  return true;
}();

}  // namespace

void AddProgramStateReset(std::function<void()> reset) {
  extraResets().push_back(std::move(reset));
}

void ResetProgramState() {
  // Added resets run first, in registration order, before the document and ports are cleared.
  for (auto& reset : extraResets()) reset();
  setUi(nullptr);
  ProgressClose();
  SetCurrentDoc(0);
  setSettings(nullptr);
  setClipboard(nullptr);
  setPrinterPort(nullptr);
  setChartViewHooks(nullptr);
  SetEditBoxDialog(nullptr);
  SetMemFailAfter(-1);
  SetCurrentFontState(nullptr);
  SetParallelMeasureFrom(kParallelMeasureFrom);
  ForgetLastMessageIcon();
}

}  // namespace q::test
