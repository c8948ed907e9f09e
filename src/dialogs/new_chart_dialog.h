// New Chart: a chart from a family file. The user finds the root person by
// typing part of a name, picks the chart kind and how far it goes.
#pragma once
#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "family/chart_builder.h"
#include "family/family_model.h"
#include "family/person_filter.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;

namespace q {

// The people the search lets through: ID, name, years. Filtering resets the
// model with a new index vector rather than going through a proxy, so that
// a keystroke over a large file costs one scan.
class PersonListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit PersonListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  void setModel(const family::FamilyModel* model);
  void filter(const QString& text);
  int32_t personAt(int row) const;
  int rowOf(int32_t person) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

 private:
  const family::FamilyModel* model_ = nullptr;
  std::unique_ptr<family::PersonFilter> filter_;
  std::vector<int32_t> shown_;
};

class NewChartDialog : public QDialog {
  Q_OBJECT
 public:
  // Reads a family file into the model, telling the user why not when it
  // cannot (with progress for a large file); false on failure or cancel.
  using Reader = std::function<bool(const std::string& path, family::FamilyModel& out)>;

  // Asks for another family file; empty when the user cancels.
  using Chooser = std::function<std::string()>;

  NewChartDialog(Reader reader, Chooser chooser, QWidget* parent = nullptr);
  ~NewChartDialog() override;

  // Shows the file; false when it could not be read (the dialog is then
  // left as it was).
  bool openFile(const std::string& path);
  // The file the Settings remember, when it still reads.
  bool openLastFile();

  const family::FamilyModel& model() const { return *model_; }
  family::ChartOptions options() const;

  QLineEdit* searchField() const { return search_; }
  QTableView* personList() const { return list_; }
  QComboBox* kindBox() const { return kind_; }
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void kindChanged();
  void updateOk();
  void selectPerson(int32_t person);
  void browse();

  Reader reader_;
  Chooser chooser_;
  std::unique_ptr<family::FamilyModel> model_;
  PersonListModel* people_ = nullptr;
  QLabel* file_ = nullptr;
  QLineEdit* search_ = nullptr;
  QTableView* list_ = nullptr;
  QComboBox* kind_ = nullptr;
  QSpinBox* generations_ = nullptr;
  QSpinBox* up_ = nullptr;
  QSpinBox* down_ = nullptr;
  QSpinBox* year_ = nullptr;
  QSpinBox* age_ = nullptr;
  QCheckBox* pictures_ = nullptr;
  QWidget* ok_ = nullptr;
};

}  // namespace q
