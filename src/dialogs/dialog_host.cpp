/*
 * Builds a modal Qt dialog from a table of controls and turns user actions into numbered calls of
 * one logic function. The widgets' signals lead to command(), which passes the identifier to the
 * logic and then stays, refreshes or closes, depending on the answer. run() sends initialise and
 * refresh before the modal loop and tear-down after it, with two flags limiting tear-down to a
 * single call. While the host sets texts, items or rows itself, updating_ is raised so that the
 * resulting signals of fields, lists and kit controls are not taken for user actions.
 */
#include "dialogs/dialog_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "controls/kit_factory.h"

namespace q {
namespace {

// The template text before the option mark, and what follows it.
void splitTemplate(const char* text, QString& visible, QString& options) {
  QString all = QString::fromUtf8(text ? text : "");
  qsizetype mark = all.indexOf(QChar(0x00B0));
  visible = mark < 0 ? all : all.left(mark);
  options = mark < 0 ? QString() : all.mid(mark + 1);
}

}  // namespace

// The logic is not called here, so its first call comes from run(), when all controls exist. The
// size is fixed from the same dialog units as the controls.
DialogHost::DialogHost(const DialogSpec& table, DialogLogic logic, QWidget* owner)
    : QDialog(owner), logic_(std::move(logic)) {
  setObjectName(QStringLiteral("dialog%1").arg(table.resource));
  setWindowTitle(QString::fromUtf8(table.title));
  setModal(true);
  build(table);
  QPoint size = unitsToPixels(table.w, table.h);
  setFixedSize(size.x(), size.y());
}

// Covers a run() that was left before its own tear-down. The child widgets still exist at this
// point, so the logic can look up its controls.
DialogHost::~DialogHost() { tearDown(); }

QPoint DialogHost::unitsToPixels(int x, int y) const {
  // A dialog unit is a quarter of the average character width across and an
  // eighth of the character height down.
  QFontMetrics fm(font());
  static const QString sample =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The sample has 52 letters, so dividing by 26 gives twice the average width, and adding 1
  // before halving rounds it: a width of 390 gives 15, then 16 / 2 = 8.
  int avg = (fm.horizontalAdvance(sample) / 26 + 1) / 2;
  // With an average width of 7 and a height of 16, a button of 50 by 14 units becomes 87 by 28
  // pixels; fractions are dropped.
  return QPoint(x * avg / 4, y * fm.height() / 8);
}

void DialogHost::build(const DialogSpec& table) {
  for (const ControlSpec& c : table.controls) {
    QString visible, opts;
    splitTemplate(c.text, visible, opts);
    QWidget* w = nullptr;
    int id = c.id;
    switch (c.kind) {
      case ControlKind::Label: w = new QLabel(visible, this); break;
      case ControlKind::Group: w = new QGroupBox(visible, this); break;
      case ControlKind::Button:
      case ControlKind::DefaultButton: {
        auto* b = new QPushButton(visible, this);
        bool isDefault = c.kind == ControlKind::DefaultButton;
        // Qt would otherwise let a focused button take over as the default; here keyPressEvent
        // decides what Return presses.
        b->setAutoDefault(false);
        b->setDefault(isDefault);
        if (isDefault) defaultId_ = id;
        pushButtons_.insert(id);
        connect(b, &QPushButton::clicked, this, [this, id] { command(id); });
        w = b;
        break;
      }
      case ControlKind::CheckBox: {
        auto* b = new QCheckBox(visible, this);
        connect(b, &QCheckBox::clicked, this, [this, id] { command(id); });
        w = b;
        break;
      }
      case ControlKind::RadioButton: {
        auto* b = new QRadioButton(visible, this);
        connect(b, &QRadioButton::clicked, this, [this, id] { command(id); });
        w = b;
        break;
      }
      case ControlKind::Edit: {
        auto* e = new QLineEdit(visible, this);
        // Confirmed by Return or by leaving the field, once per change.
        connect(e, &QLineEdit::editingFinished, this, [this, e, id] {
          // Qt sends this signal for Return and again when the focus leaves. Clearing the mark
          // before the command keeps a dialog opened by the logic, which takes the focus away,
          // from causing a second command.
          if (!e->isModified() || updating_) return;
          e->setModified(false);
          command(id);
        });
        w = e;
        break;
      }
      case ControlKind::List: {
        auto* l = new QListWidget(this);
        connect(l, &QListWidget::currentRowChanged, this, [this, id](int) {
          // The row also changes when the host fills, clears or selects in the list, hence the
          // test.
          if (!updating_) command(id);
        });
        w = l;
        break;
      }
      case ControlKind::Combo: {
        auto* cb = new QComboBox(this);
        // Qt sends activated for the user's choices only, not for changes made by code, so no test
        // of updating_ is needed.
        connect(cb, &QComboBox::activated, this, [this, id](int) { command(id); });
        w = cb;
        break;
      }
      case ControlKind::Kit: {
        // The kit control reads its own options from the whole template text.
        w = CreateKitControl(static_cast<KitKind>(c.kit), QString::fromLatin1(c.text), this);
        if (static_cast<KitKind>(c.kit) == KitKind::PictureTextButton) pushButtons_.insert(id);
        // If the factory gives no widget, a plain one takes its place, so the code below has
        // something to position and register.
        if (!w) w = new QWidget(this);
        ConnectKitCommand(w, [this, id](int) {
          if (!updating_) command(id);
        });
        break;
      }
    }
    QPoint at = unitsToPixels(c.x, c.y), size = unitsToPixels(c.w, c.h);
    w->setGeometry(at.x(), at.y(), size.x(), size.y());
    w->setObjectName(QStringLiteral("control%1").arg(id));
    // Captions share the identifier 0, so they are left out of the maps and cannot be reached
    // through control().
    if (id > 0) {
      controls_[id] = w;
      options_[id] = opts;
    }
  }
}

int DialogHost::run() {
  // Set before the first call of the logic, because tearDown() does nothing until a run has
  // started.
  started_ = true;
  {
    // What the logic answers to these closes nothing.
    logic_(*this, kDialogInit);
    logic_(*this, kDialogRefresh);
  }
  int result = exec();
  tearDown();
  return result;
}

void DialogHost::tearDown() {
  if (tornDown_ || !started_) return;
  // Set before the logic is called, so signals caused by the tear-down itself are dropped by
  // command().
  tornDown_ = true;
  logic_(*this, kDialogTearDown);
}

void DialogHost::command(int id) {
  // Closing hides the dialog and can make a field lose its focus; the late signal must not reach
  // the logic. It also means that commands sent during initialisation, before the dialog is shown,
  // have no effect.
  if (tornDown_ || !isVisible()) return;
  // An answer of 0 stays open, 5002 calls the logic once more and ignores what that call answers,
  // and 1 ends exec() with result 1.
  int r = logic_(*this, id);
  if (r == kDialogRefresh)
    logic_(*this, kDialogRefresh);
  else if (r != 0)
    done(r);
}

// Qt calls this for the close box too. Going through the logic instead of the base class lets an
// answer of 0 keep the dialog open.
void DialogHost::reject() { command(2); }

void DialogHost::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // A field being edited is confirmed first.
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()); edit && edit->isModified()) {
      // Cleared first, as in the field's own handler, so that one edit sends one command.
      edit->setModified(false);
      for (auto& [id, w] : controls_)
        if (w == edit) command(id);
      // Confirming the field may have closed the dialog; the default button must not be pressed
      // after that.
      if (!isVisible()) return;
    }
    // The button with the focus is the one pressed (Cancel cancels); any
    // other control leaves Return to the default button.
    for (auto& [id, w] : controls_)
      if (w == focusWidget() && pushButtons_.count(id)) {
        command(id);
        return;
      }
    // Without a default button in the table the identifier is still 0, and Return is swallowed
    // without effect.
    if (defaultId_) command(defaultId_);
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Gives null for an unknown identifier; the accessors below rely on that, since casting null gives
// null again.
QWidget* DialogHost::control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

QString DialogHost::options(int id) const {
  auto it = options_.find(id);
  return it == options_.end() ? QString() : it->second;
}

// Lists, unknown identifiers and other widgets without a text known here give an empty string.
QString DialogHost::text(int id) const {
  QWidget* w = control(id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  return {};
}

void DialogHost::setText(int id, const QString& text) {
  updating_ = true;
  QWidget* w = control(id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
    e->setModified(false);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(text);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(text);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(text);
  }
  updating_ = false;
}

bool DialogHost::checked(int id) const {
  auto* b = qobject_cast<QAbstractButton*>(control(id));
  return b && b->isChecked();
}

void DialogHost::setChecked(int id, bool on) {
  if (auto* b = qobject_cast<QAbstractButton*>(control(id))) {
    // Qt ignores setChecked on a button that is not checkable. Neither call sends clicked, the
    // signal the host listens to, so updating_ is not needed.
    b->setCheckable(true);
    b->setChecked(on);
  }
}

void DialogHost::setEnabled(int id, bool on) {
  if (QWidget* w = control(id)) w->setEnabled(on);
}

void DialogHost::setItems(int id, const QStringList& items) {
  // Clearing and refilling a list moves its current row, which would otherwise call the logic in
  // the middle of its own change.
  updating_ = true;
  if (auto* l = qobject_cast<QListWidget*>(control(id))) {
    l->clear();
    l->addItems(items);
  } else if (auto* c = qobject_cast<QComboBox*>(control(id))) {
    c->clear();
    c->addItems(items);
  }
  updating_ = false;
}

// Gives -1 when nothing is selected as well as for an unknown identifier or a control of another
// type.
int DialogHost::currentItem(int id) const {
  if (auto* l = qobject_cast<QListWidget*>(control(id))) return l->currentRow();
  if (auto* c = qobject_cast<QComboBox*>(control(id))) return c->currentIndex();
  return -1;
}

void DialogHost::setCurrentItem(int id, int row) {
  updating_ = true;
  if (auto* l = qobject_cast<QListWidget*>(control(id))) l->setCurrentRow(row);
  if (auto* c = qobject_cast<QComboBox*>(control(id))) c->setCurrentIndex(row);
  updating_ = false;
}

}  // namespace q
