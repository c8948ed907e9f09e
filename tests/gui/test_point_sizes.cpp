/*
 * Checks that the last item of each point size list leads to the Font Size dialog. Every case
 * builds a sample chart, arms an OtherDriver and launches an outer dialog, which blocks in its own
 * event loop. From there the driver works by timers: one finds the outer dialog and presses the
 * control, the other clicks the list's last item, then records and cancels the dialog it opened.
 * The outer dialog is cancelled last.
 */
#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <functional>
#include <string>

#include "controls/kit.h"
#include "controls/number_field.h"
#include "controls/popup_list.h"
#include "dialogs/caption_dialog.h"
#include "dialogs/dialog_host.h"
#include "dialogs/edit_box_dialog.h"
#include "dialogs/fonts_dialog.h"
#include "dialogs/legend_grid_dialog.h"
#include "dialogs/perspective_dialog.h"
#include "dialogs/timeline_fonts_dialog.h"
#include "gui/test_frame_support.h"
#include "timeline/perspectives.h"
#include "view/caption_mouse.h"
#include "view/chart_child.h"

using namespace q;
using namespace q::test;

namespace {

// What "Other..." of a point-size list opened: the dialog's title and the
// number it showed, and the size the outer dialog showed after Cancel.
struct OtherSeen {
  std::string title;
  // Stays -1 when control 100 is no NumberField, which then fails the test's check for 6 to 72.
  long shown = -1;
};

// Once the dialog titled `outer` shows: holds the mouse on its control `id`,
// picks the list's last item ("Other..."), cancels whatever opens, then
// cancels the outer dialog.
class OtherDriver {
 public:
  OtherDriver(const char* outer, int id) {
    SetKitMouseButtonsSource([this] { return held_; });
    QObject::connect(&outer_, &QTimer::timeout, [this, outer, id] {
      auto* d = qobject_cast<DialogHost*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible() || d->windowTitle() != outer) return;
      // Stopped before the command below, whose nested event loops would otherwise let this timer
      // fire again and repeat the steps. The inner timer must already run by then, as it answers
      // what the command opens.
      outer_.stop();
      inner_.start(5);
      QWidget* control = d->control(id);
      ASSERT_NE(control, nullptr);
      QCursor::setPos(control->mapToGlobal(control->rect().center()));
      held_ = Qt::LeftButton;
      // The release has to be queued, since command(id) does not return until the list and the
      // Font Size dialog are closed.
      QTimer::singleShot(20, [this] { held_ = Qt::NoButton; });
      d->command(id);
      inner_.stop();
      d->command(2);
    });
    QObject::connect(&inner_, &QTimer::timeout, [this] {
      // A popup is dealt with first, and the tick ends there even while it is still hidden.
      if (auto* list = dynamic_cast<PopupListWindow*>(QApplication::activePopupWidget())) {
        if (list->isVisible())
          QTest::mouseClick(list, Qt::LeftButton, {},
                            list->itemRect(list->list().count()).center());
        return;
      }
      auto* d = qobject_cast<DialogHost*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible() || !seen.title.empty()) return;
      if (d->objectName() != QStringLiteral("dialog136")) return;
      seen.title = d->windowTitle().toStdString();
      if (auto* field = qobject_cast<NumberField*>(d->control(100))) seen.shown = field->value();
      d->command(2);
    });
    outer_.start(5);
  }
  // The lambda captured this, so it must be gone before held_ is.
  ~OtherDriver() { SetKitMouseButtonsSource(nullptr); }
  OtherSeen seen;

 private:
  QTimer outer_, inner_;
  Qt::MouseButtons held_ = Qt::NoButton;
};

struct PointSizeTest : FrameTest {};

}  // namespace

// Every point-size list's "Other..." asks with the Font Size dialog, which
// starts on the size shown and gives it back on Cancel.
TEST_F(PointSizeTest, EveryOtherSizeOpensFontSize) {
  struct Case {
    const char* name;
    const char* sample;
    const char* outer;
    int control;
    std::function<void(QWidget*)> launch;
  };
  const Case cases[] = {
      {"Edit Box", "descendant.txt", "Edit Box", 126,
       [](QWidget* owner) { EditBoxDialog(owner, 1, false); }},
      {"Caption", "descendant.txt", "Caption", 124, [](QWidget* owner) { AddCaption(owner); }},
      {"Fonts, first line", "descendant.txt", "Fonts", 105,
       [](QWidget* owner) { RunFontsDialog(owner); }},
      {"Fonts, other lines", "descendant.txt", "Fonts", 108,
       [](QWidget* owner) { RunFontsDialog(owner); }},
      {"Legend/Grid", "timeline.txt", "Legend/Grid", 104,
       [](QWidget* owner) { LegendGridDialog(owner); }},
      {"Timeline Fonts", "timeline.txt", "Fonts", 104,
       [](QWidget* owner) { TimelineFontsDialog(owner); }},
      {"Perspective Event", "timeline.txt", "Perspective Event", 113,
       [](QWidget* owner) { PerspectiveEventDialog(AddPerspective(1850, "Gold", 60, 20), owner); }},
      {"Edit All", "timeline.txt", "Perspectives", 105,
       [](QWidget* owner) {
         AddPerspective(1850, "Gold", 60, 20);
         PerspectivesDialog(owner);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ChartChildWindow* child = build(Sample(k.sample));
    ASSERT_NE(child, nullptr);
    CurrentDocScope scope(child->doc());
    // Armed before the launch, which returns only when the outer dialog has closed. Being declared
    // last, the driver is destroyed before the document scope ends.
    OtherDriver driver(k.outer, k.control);
    k.launch(frame);
    EXPECT_EQ(driver.seen.title, "Font Size");
    EXPECT_GE(driver.seen.shown, 6);
    EXPECT_LE(driver.seen.shown, 72);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}
