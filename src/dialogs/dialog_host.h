// The one host of the program's modal dialogs. A dialog is a table of its
// controls and a logic function; the host builds the controls, turns user
// actions into calls of the logic with the control's identifier, and calls it
// with 5001 (initialise), 5002 (refresh) and 5011 (tear down).
//
// The logic answers 0 (stay), 5002 (refresh: called again with 5002) or any
// other value, which closes the dialog with that result (1 OK, 2 Cancel, or
// the identifier of the control that closed it).
#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>
#include <map>
#include <set>
#include <vector>

class QLineEdit;

namespace q {

constexpr int kDialogInit = 5001;
constexpr int kDialogRefresh = 5002;
constexpr int kDialogTearDown = 5011;

enum class ControlKind {
  Label,
  Button,
  DefaultButton,
  CheckBox,
  RadioButton,
  Edit,
  List,
  Combo,
  Group,
  Kit  // one of the program's own controls (ControlSpec::kit names which)
};

// Text: the visible text, optionally followed by '°' and option letters or a
// number ("Font:°BR"). Place and size in dialog units.
struct ControlSpec {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, w, h;
  // For ControlKind::Kit: the KitKind (controls/kit_factory.h) as a number.
  int kit = -1;
};

struct DialogSpec {
  int resource;
  const char* title;
  int w, h;  // dialog units
  std::vector<ControlSpec> controls;
};

class DialogHost;
using DialogLogic = std::function<int(DialogHost& dialog, int command)>;

class DialogHost : public QDialog {
  Q_OBJECT

 public:
  DialogHost(const DialogSpec& table, DialogLogic logic, QWidget* owner = nullptr);
  ~DialogHost() override;

  // Initialises, runs modally and tears down; returns the closing value.
  int run();

  QWidget* control(int id) const;
  // The option letters (or number) of a control's template text.
  QString options(int id) const;
  QString text(int id) const;
  void setText(int id, const QString& text);
  bool checked(int id) const;
  void setChecked(int id, bool on);
  void setEnabled(int id, bool on);
  void setItems(int id, const QStringList& items);
  int currentItem(int id) const;
  void setCurrentItem(int id, int row);

  // Sends a command as a user action on a control would.
  void command(int id);

 protected:
  void reject() override;  // Escape and the close box: command 2
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void build(const DialogSpec& table);
  void tearDown();
  QPoint unitsToPixels(int x, int y) const;

  DialogLogic logic_;
  std::map<int, QWidget*> controls_;
  std::map<int, QString> options_;
  int defaultId_ = 0;
  std::set<int> pushButtons_;  // the controls that Return presses when focused
  bool updating_ = false;      // the logic itself is changing controls
  bool tornDown_ = false;
  bool started_ = false;
};

}  // namespace q
