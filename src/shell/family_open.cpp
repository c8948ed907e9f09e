/*
 * Turns a family file into a chart document with a title and a notice. The New Chart dialog gets
 * two callbacks, one to read a file into a model and one to let the user pick a file. Once it is
 * accepted, its model and options are built into the chart. Paths travel as local 8-bit strings,
 * while message text is UTF-8 until it is shown.
 */
#include "shell/family_open.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <optional>

#include "dialogs/new_chart_dialog.h"
#include "document/family_chart.h"
#include "family/family_model.h"
#include "foundation/files.h"
#include "foundation/ports.h"
#include "foundation/progress.h"
#include "shell/file_dialogs.h"

namespace q {
namespace {

QString qpath(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }

void ShowText(const std::string& utf8, char icon) {
  MessageSpec m;
  m.icon = icon;
  m.text = family::ToWindows1252(utf8);
  ui().showMessage(m);
}

// Reads a family file; a large one shows the progress window, where Esc
// cancels. Failures are told.
bool ReadFamilyWithProgress(const std::string& path, family::FamilyModel& out) {
  constexpr uint64_t kShowProgressFrom = uint64_t{1} << 20;
  const uint64_t size = FileByteSize(path);
  const bool show = size >= kShowProgressFrom;
  std::optional<ProgressScope> progress;
  // Progress counts in KiB: a 3 MiB file gives 3072 + 1 = 3073, the extra one leaving room for a
  // partial last KiB.
  if (show) progress.emplace(kProgressOpening, static_cast<int32_t>(size >> 10) + 1, true);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  family::ReadResult r = family::ReadFamilyFile(path, out, [show](uint64_t done, uint64_t) {
    // Returning false stops the reading; a small file has no window to ask, so it goes on.
    return !show || ProgressStep(static_cast<int32_t>(done >> 10)) == 0;
  });
  QGuiApplication::restoreOverrideCursor();
  // The progress window goes before any failure message appears.
  progress.reset();
  if (r.status == family::ReadStatus::Ok) return true;
  if (r.status != family::ReadStatus::Cancelled) ShowText(family::DescribeReadError(path, r), 'S');
  return false;
}

std::string ChooseFamilyFile(QWidget* owner) {
  FileSpec chosen;
  return OpenFileDialog(owner, kOpenFamilySet, chosen) == 1 ? JoinPath(chosen) : std::string();
}

}  // namespace

bool IsFamilyFile(const std::string& path) {
  QString suffix = QFileInfo(qpath(path)).suffix().toLower();
  // The extension settles it without opening the file, so even a missing .ged counts as a family
  // file here.
  if (suffix == "ged" || suffix == "gramps") return true;
  QFile f(qpath(path));
  if (!f.open(QIODevice::ReadOnly)) return false;
  QByteArray head = f.read(4096);
  return family::LooksLikeFamilyFile(std::string_view(head.constData(), head.size()));
}

bool RunNewChartDialog(QWidget* owner, const std::string& path, FamilyChart& out) {
  NewChartDialog dialog(
      ReadFamilyWithProgress, [owner] { return ChooseFamilyFile(owner); }, owner);
  bool opened = !path.empty() ? dialog.openFile(path) : dialog.openLastFile();
  // Only a call without a path falls back to the picker; a named file that fails ends the call.
  if (!opened && path.empty()) {
    const std::string chosen = ChooseFamilyFile(owner);
    opened = !chosen.empty() && dialog.openFile(chosen);
  }
  if (!opened || dialog.exec() != QDialog::Accepted) return false;
  const family::ChartOptions options = dialog.options();
  family::BuildReport report;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool built = BuildFamilyChartDocument(dialog.model(), options, out.build, report);
  QGuiApplication::restoreOverrideCursor();
  if (!built) return false;
  out.title = QString::fromStdString(FamilyChartTitle(dialog.model(), options.root));
  std::string notice;
  // A space goes before each warning but the first.
  for (const std::string& w : report.Warnings()) notice += (notice.empty() ? "" : " ") + w;
  out.notice = QString::fromStdString(notice);
  return true;
}

void ShowFamilyChartNotice(const QString& notice) { ShowText(notice.toStdString(), 'I'); }

}  // namespace q
