// One open chart: a child window of the frame's work area holding the
// chart's view and status strip. It owns its document from creation to
// destruction.
#pragma once
#include <QMdiSubWindow>
#include <cstdint>

#include "foundation/memory.h"

namespace q {

class ChartView;
class StatusStrip;

class ChartChildWindow : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit ChartChildWindow(MemHandle doc, QWidget* parent = nullptr);
  ~ChartChildWindow() override;

  MemHandle doc() const { return doc_; }
  ChartView* view() const { return view_; }
  StatusStrip* statusStrip() const { return strip_; }
  bool isTimeline() const;

  // A menu command for this chart: the window's own (Save, Save a Copy, Page
  // Setup, Print, Paste Picture) or else the chart command dispatcher's.
  // Returns 1 only for a Save whose file dialog was cancelled, 2 for a Save
  // that failed.
  int command(int commandId, intptr_t lParam = 0);
  // Whether `command` does something for this chart now.
  static bool commandAvailable(int commandId);

  // Asks about unsaved changes; true when the window may close. Once it has
  // agreed, the close that follows does not ask again.
  bool queryClose();

  // The frame tells the window when it gains or loses the active place.
  void becomeActive();
  void loseActive();

  // The title from the chart's file: its name.
  void updateTitle();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  int save(bool askForName);
  int pageSetup();
  int print();
  int pastePicture();
  // After a new printer or page: the page grid, the measuring and the view.
  void printerChanged();

  // The handler of one of the window's own commands (those of the
  // ChartWindow layer in the command table); `available` null means always.
  struct OwnCommand {
    bool (*available)() = nullptr;
    int (*run)(ChartChildWindow&) = nullptr;
  };
  static const OwnCommand* ownCommand(int command);

  MemHandle doc_;
  ChartView* view_;
  StatusStrip* strip_;
  bool closeApproved_ = false;
  bool closeWaiting_ = false;  // a close came during a drag
};

}  // namespace q
