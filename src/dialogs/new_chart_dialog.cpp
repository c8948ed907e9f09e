/*
 * Lets the user choose a family file, a root person and the chart settings, and hands them on as
 * ChartOptions. The reader callback fills a fresh FamilyModel, which the dialog owns and the table
 * model behind the person list only points to. Rows and people are tied by index: a row maps to a
 * position in the model's people and back, with -1 for nobody. Each change of the search text
 * narrows the rows, and OK is enabled only while the current row names a person. accept() stores
 * file, person and kind in the settings, where the next dialog finds them.
 */
#include "dialogs/new_chart_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/ports.h"

namespace q {
namespace {

constexpr const char* kIni = "quorrel.ini";
constexpr const char* kSection = "New Chart";

// In the order of family::ChartKind.
constexpr const char* kKindLabels[family::kChartKindCount] = {
    "Descendant",         "Pedigree", "Pedigree with Siblings", "Single Page Pedigree",
    "Enhanced Hourglass", "Timeline", "Timeline/Descendants"};

// Either side may be missing: 1850 and 1920 give "1850-1920", a birth year alone "1850-", a death
// year alone "-1920", and neither gives empty text.
QString years(const family::Person& p) {
  auto b = family::BirthYear(p);
  auto d = family::DeathYear(p);
  if (!b && !d) return {};
  return QStringLiteral("%1-%2").arg(b ? QString::number(*b) : QString(),
                                     d ? QString::number(*d) : QString());
}

// 0 in a spin box stands for "as many as there are".
QSpinBox* generationBox(int minimum) {
  // The lowest position, one below the smallest real count, shows as "All". With a minimum of 1
  // that position is 0; with a minimum of 0 it is -1, so 0 stays a real answer in the up and down
  // boxes.
  auto* box = new QSpinBox;
  box->setRange(minimum - 1, 999);
  box->setSpecialValueText("All");
  box->setValue(minimum - 1);
  return box;
}

// Compares with the box's own minimum because the "All" position differs between boxes: a down box
// at 0 yields 0 generations, at -1 it yields kAllGenerations.
int32_t generationsOf(const QSpinBox* box) {
  return box->value() == box->minimum() ? family::kAllGenerations : box->value();
}

}  // namespace

// --- the person list --------------------------------------------------------

void PersonListModel::setModel(const family::FamilyModel* model) {
  // The rows and the filter belong to one family model, so they are replaced together inside one
  // reset. A null model drops the filter and leaves no rows.
  beginResetModel();
  model_ = model;
  filter_ = model ? std::make_unique<family::PersonFilter>(*model) : nullptr;
  shown_ = filter_ ? filter_->Shown() : std::vector<int32_t>{};
  endResetModel();
}

// Typing has no effect until a file is open. The reset makes a view lose its current index, so a
// caller that wants to keep the choice must note the person first.
void PersonListModel::filter(const QString& text) {
  if (!filter_) return;
  beginResetModel();
  shown_ = filter_->Filter(text.toStdString());
  endResetModel();
}

// Accepts any row, including the -1 of an invalid index, so callers can pass the current row
// unchecked.
int32_t PersonListModel::personAt(int row) const {
  return row >= 0 && static_cast<size_t>(row) < shown_.size() ? shown_[static_cast<size_t>(row)]
                                                              : -1;
}

int PersonListModel::rowOf(int32_t person) const {
  // This is a binary search, so the rows must be in ascending person order. With rows {2, 5, 9},
  // person 5 gives row 1; person 6 stops at 9, which differs, and gives -1.
  auto it = std::lower_bound(shown_.begin(), shown_.end(), person);
  return it != shown_.end() && *it == person ? static_cast<int>(it - shown_.begin()) : -1;
}

int PersonListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}
int PersonListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant PersonListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !model_) return {};
  int32_t person = personAt(index.row());
  if (person < 0) return {};
  const family::Person& p = model_->people[static_cast<size_t>(person)];
  switch (index.column()) {
    case 0: return QString::fromStdString(p.id);
    case 1: return QString::fromStdString(family::DisplayName(p));
    default: return years(p);
  }
}

QVariant PersonListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const titles[] = {"ID", "Name", "Years"};
  return section >= 0 && section < 3 ? QString(titles[section]) : QVariant();
}

// --- the dialog ---------------------------------------------------------------

NewChartDialog::NewChartDialog(Reader reader, Chooser chooser, QWidget* parent)
    : QDialog(parent), reader_(std::move(reader)), chooser_(std::move(chooser)) {
  setObjectName("newChartDialog");
  setWindowTitle("New Chart");
  auto* top = new QVBoxLayout(this);

  auto* fileRow = new QHBoxLayout;
  file_ = new QLabel;
  file_->setObjectName("file");
  file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* browse = new QPushButton("&Browse...");
  browse->setObjectName("browse");
  fileRow->addWidget(new QLabel("File:"));
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(browse);
  top->addLayout(fileRow);

  search_ = new QLineEdit;
  search_->setObjectName("search");
  search_->setPlaceholderText("Type part of a name");
  search_->setClearButtonEnabled(true);
  // Sends the field's key presses through eventFilter() first, which diverts those that move the
  // list.
  search_->installEventFilter(this);
  auto* findRow = new QHBoxLayout;
  auto* findLabel = new QLabel("&Find:");
  findLabel->setBuddy(search_);
  findRow->addWidget(findLabel);
  findRow->addWidget(search_, 1);
  top->addLayout(findRow);

  people_ = new PersonListModel(this);
  list_ = new QTableView;
  list_->setObjectName("people");
  list_->setModel(people_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  // Fixed row heights and column widths: nothing is measured per row.
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
  list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
  list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  list_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Interactive);
  list_->setColumnWidth(0, 80);
  list_->setColumnWidth(2, 90);
  list_->setMinimumSize(460, 260);
  top->addWidget(list_, 1);

  auto* form = new QFormLayout;
  kind_ = new QComboBox;
  kind_->setObjectName("kind");
  for (const char* label : kKindLabels) kind_->addItem(label);
  generations_ = generationBox(1);
  generations_->setObjectName("generations");
  up_ = generationBox(0);
  up_->setObjectName("up");
  down_ = generationBox(0);
  down_->setObjectName("down");
  year_ = new QSpinBox;
  year_->setObjectName("currentYear");
  year_->setRange(1, 9999);
  year_->setValue(QDate::currentDate().year());
  age_ = new QSpinBox;
  age_->setObjectName("defaultAge");
  age_->setRange(1, 200);
  age_->setValue(90);
  pictures_ = new QCheckBox("Pictures");
  pictures_->setObjectName("pictures");
  form->addRow("Chart &kind:", kind_);
  form->addRow("&Generations:", generations_);
  form->addRow("Generations &up:", up_);
  form->addRow("Generations &down:", down_);
  form->addRow("Current &year:", year_);
  form->addRow("Default &age:", age_);
  form->addRow(QString(), pictures_);
  top->addLayout(form);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  top->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &NewChartDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &NewChartDialog::reject);
  connect(browse, &QPushButton::clicked, this, &NewChartDialog::browse);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The person is read before filtering because the reset loses the current index and the row
    // numbers change. When rows {2, 5, 9} shrink to {5, 9}, person 5 moves from row 1 to row 0.
    int32_t chosen = people_->personAt(list_->currentIndex().row());
    people_->filter(text);
    // The choice stays when it is still listed; else the first match is taken.
    int row = people_->rowOf(chosen);
    if (row < 0 && people_->rowCount() > 0) row = 0;
    if (row >= 0) {
      list_->setCurrentIndex(people_->index(row, 0));
      list_->scrollTo(people_->index(row, 0));
    }
    // A model reset clears the current index without a currentChanged signal, so after a search
    // with no match OK would stay enabled without this call.
    updateOk();
  });
  connect(list_, &QAbstractItemView::doubleClicked, this, &NewChartDialog::accept);
  // This has to follow setModel() on the view, which installs a new selection model; a connection
  // to an earlier one would miss the changes.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &NewChartDialog::updateOk);
  connect(kind_, &QComboBox::currentIndexChanged, this, &NewChartDialog::kindChanged);

  int kind = settings().readInt(kIni, kSection, "Kind", 0);
  // A stored kind outside the list falls back to the first entry.
  kind_->setCurrentIndex(kind >= 0 && kind < family::kChartKindCount ? kind : 0);
  // Selecting index 0 in a box that already stands at 0 sends no signal, so the fields are enabled
  // or disabled here directly.
  kindChanged();
  search_->setFocus();
  updateOk();
}

// As a member, model_ is destroyed before the base class deletes the child objects, people_ among
// them.
NewChartDialog::~NewChartDialog() {
  // The list model refers to the family model: let it go first.
  people_->setModel(nullptr);
}

bool NewChartDialog::openFile(const std::string& path) {
  // Reading goes into a separate object, so a failed or cancelled read does not touch the model on
  // show.
  auto model = std::make_unique<family::FamilyModel>();
  if (!reader_ || !reader_(path, *model)) return false;
  // The list switches to the new model before the assignment below destroys the old one; in the
  // other order it would briefly point at freed data.
  people_->setModel(model.get());
  model_ = std::move(model);
  file_->setText(QFileInfo(QString::fromStdString(path)).fileName());
  file_->setToolTip(QString::fromStdString(path));
  // Clearing a non-empty field runs the search handler, which makes a choice of its own. It
  // therefore comes before selectPerson(), whose choice has to win.
  search_->clear();
  int32_t person = -1;
  // The stored person counts only for the file it was stored with, since the same ID can mean
  // someone else in another file. Without a match DefaultRoot() supplies the person.
  if (settings().readString(kIni, kSection, "File", "") == path)
    person = model_->FindPerson(settings().readString(kIni, kSection, "Person", ""));
  selectPerson(person >= 0 ? person : family::DefaultRoot(*model_));
  updateOk();
  return true;
}

bool NewChartDialog::openLastFile() {
  // A file that no longer exists is passed over before the reader runs, so the reader has no
  // failure to report for it.
  std::string last = settings().readString(kIni, kSection, "File", "");
  return !last.empty() && QFileInfo::exists(QString::fromStdString(last)) && openFile(last);
}

void NewChartDialog::browse() {
  if (!chooser_) return;
  std::string path = chooser_();
  if (!path.empty()) openFile(path);
}

void NewChartDialog::selectPerson(int32_t person) {
  int row = people_->rowOf(person);
  // A person who is not listed leaves the current row as it is.
  if (row < 0) return;
  list_->setCurrentIndex(people_->index(row, 0));
  list_->scrollTo(people_->index(row, 0), QAbstractItemView::PositionAtCenter);
}

// The arrow and page keys move through the list while the search field
// keeps the typing.
bool NewChartDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      // Returning true keeps the search field from handling the same key as well.
      case Qt::Key_PageDown: QApplication::sendEvent(list_, event); return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void NewChartDialog::kindChanged() {
  auto kind = static_cast<family::ChartKind>(kind_->currentIndex());
  const bool hourglass = kind == family::ChartKind::Hourglass;
  const bool timeline = family::IsTimeline(kind);
  // The hourglass takes separate counts up and down, the other kinds a single one. Year and age
  // apply to timelines, pictures to everything else. Disabled fields keep their values, so
  // switching back restores them.
  generations_->setEnabled(!hourglass);
  up_->setEnabled(hourglass);
  down_->setEnabled(hourglass);
  year_->setEnabled(timeline);
  age_->setEnabled(timeline);
  pictures_->setEnabled(!timeline);
}

void NewChartDialog::updateOk() {
  ok_->setEnabled(model_ && people_->personAt(list_->currentIndex().row()) >= 0);
}

// Reads the fields whether enabled or not, so values the chosen kind has no use for are filled in
// too. The root is -1 when no row is current, which accept() tests.
family::ChartOptions NewChartDialog::options() const {
  family::ChartOptions o;
  o.kind = static_cast<family::ChartKind>(kind_->currentIndex());
  o.root = people_->personAt(list_->currentIndex().row());
  o.generations = generationsOf(generations_);
  o.up = generationsOf(up_);
  o.down = generationsOf(down_);
  o.currentYear = year_->value();
  o.defaultAge = age_->value();
  // A disabled box keeps its check mark, so the flag has to be cleared here for a timeline.
  o.pictures = pictures_->isChecked() && !family::IsTimeline(o.kind);
  return o;
}

void NewChartDialog::accept() {
  family::ChartOptions o = options();
  // A double click on the list arrives here without passing the OK button, so the button's
  // conditions are tested again.
  if (!model_ || o.root < 0) return;
  settings().writeString(kIni, kSection, "File", model_->fileName);
  settings().writeString(kIni, kSection, "Person", model_->people[static_cast<size_t>(o.root)].id);
  settings().writeString(kIni, kSection, "Kind", std::to_string(kind_->currentIndex()));
  QDialog::accept();
}

}  // namespace q
