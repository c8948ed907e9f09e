/*
 * Shows the facts about the current chart as a read-only form and closes with one button. The
 * constructor gathers the values once and builds a label for each, so later changes to the chart
 * do not appear in an open dialog. The labels are numbered in row order, and that number finds
 * them again later.
 */
#include "dialogs/get_info_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "dialogs/message_dialog.h"
#include "document/chart_doc.h"
#include "document/related_links.h"

namespace q {
namespace {

constexpr int kFirstControl = 103;

}  // namespace

// Needs a current document, since the chart kind is read without a check; ShowGetInfo makes sure
// of it.
GetInfoDialog::GetInfoDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Information"));
  setObjectName(QStringLiteral("getInfoDialog129"));
  setModal(true);

  // Must stay alive while the rows are used, because they hold references to its strings.
  const ChartInfo info = GetChartInfo();
  const struct {
    const char* label;
    const std::string& value;
  } rows[] = {
      {"Total Pages:", info.totalPages},
      {"Page Size:", info.pageSize},
      {"Chart Size:", info.chartSize},
      {"Horizontal Pages:", info.horizontalPages},
      {"Vertical Pages:", info.verticalPages},
      {"File Size:", info.fileSize},
      {"Chart Type:", info.chartType},
      {IsTimelineKind(CurrentDoc().chartKind()) ? "Years:" : "Generations:", info.generations},
      {"Boxes:", info.boxes},
      {"Captions:", info.captions},
      {"Pictures:", info.pictures},
  };
  auto* form = new QFormLayout;
  // The whole path of the chart's file, which the window's title shortens.
  auto* file = new QLabel(QString::fromLocal8Bit(info.file.c_str()), this);
  file->setObjectName(QStringLiteral("chartFile"));
  file->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form->addRow(QStringLiteral("File:"), file);
  int control = kFirstControl;
  // Row order fixes both the object name and the slot: the first row is value103 in slot 0, the
  // last value113 in slot 10. Inserting a row shifts all numbers after it.
  for (const auto& row : rows) {
    auto* v = new QLabel(MessageQString(row.value), this);
    v->setObjectName(QStringLiteral("value%1").arg(control));
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    values_[control - kFirstControl] = v;
    form->addRow(QString::fromLatin1(row.label), v);
    ++control;
  }
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
  close->setObjectName(QStringLiteral("button1"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, [this] { done(1); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Comes last, when the layout holds all rows and can tell its full size.
  setFixedSize(sizeHint());
}

// 105 gives slot 2, the chart size; a number outside the array gives null.
QLabel* GetInfoDialog::value(int control) const {
  int i = control - kFirstControl;
  return i >= 0 && i < static_cast<int>(std::size(values_)) ? values_[i] : nullptr;
}

int GetInfoDialog::run() {
  int r = exec();
  // Closing with Escape ends exec() with 0, which becomes 2 here.
  return r == 1 ? 1 : 2;
}

void GetInfoDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

void ShowGetInfo(QWidget* parent) {
  if (!CurrentDoc()) return;
  GetInfoDialog dialog(parent);
  dialog.run();
}

}  // namespace q
