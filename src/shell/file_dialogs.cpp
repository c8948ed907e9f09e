/*
 * Runs the Open and Save dialogs from settings held in the string table. Each call first builds a
 * configuration for its set, and an unknown set or incomplete entry ends it before a dialog is
 * made. The shared setup then applies folder, title, filters and default suffix, and keeps that
 * suffix in step with the chosen filter. The accepted path is cleaned and split into the caller's
 * file spec, which is left alone on cancel.
 */
#include "shell/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include "foundation/string_table.h"
#include "shell/startup.h"

namespace q {
namespace {

QString field(int base, int set, int n) {
  std::optional<std::string> f = StringField(base, set, n);
  return f ? QString::fromLatin1(f->c_str()) : QString();
}

// The table writes "Bitmap Formats(*.bmp;*.dib)" and "*.bmp;*.dib"; the
// dialog wants the patterns apart with spaces, in brackets after the name.
QString nameFilter(const QString& description, const QString& patterns) {
  QString name = description;
  // "Bitmap Formats(*.bmp;*.dib)" is cut to "Bitmap Formats", and the result becomes "Bitmap
  // Formats (*.bmp *.dib)". A bracket at position 0 is kept, as cutting there would leave no name.
  if (qsizetype open = name.indexOf('('); open > 0) name = name.left(open);
  QStringList list = patterns.split(';', Qt::SkipEmptyParts);
  for (QString& p : list) p = p.trimmed();
  return QStringLiteral("%1 (%2)").arg(name.trimmed(), list.join(' '));
}

void centreOnScreen(QWidget& w) {
  w.adjustSize();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = w.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  // move() places the window with its frame, so it is the frame's rectangle that was centred.
  w.move(frame.topLeft());
}

QString startFolder() { return QString::fromLocal8Bit(shellState().chartsDirectory.c_str()); }

void prepare(QFileDialog& dialog, const FileDialogConfig& config) {
  dialog.setDirectory(startFolder());
  dialog.setWindowTitle(config.title);
  dialog.setNameFilters(config.filters);
  // The signal below tells only of later choices, so the first filter's suffix is set here.
  dialog.setDefaultSuffix(SuffixForFilter(config.filters.value(0), config.defaultSuffix));
  // A name typed without an extension takes the one of the chosen filter.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, fallback = config.defaultSuffix](const QString& f) {
                     // The dialog is captured by reference; it is also the connection's context,
                     // so this cannot run after it is gone.
                     dialog.setDefaultSuffix(SuffixForFilter(f, fallback));
                   });
}

// Runs the dialog; the chosen path, or empty when cancelled.
QString run(QFileDialog& dialog) {
  centreOnScreen(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace

FileDialogConfig FileDialogConfigFor(bool save, int set) {
  FileDialogConfig c;
  const bool known =
      save ? (set == kSaveChartSet || set == kSavePerspectivesSet || set == kSaveGraphicSet)
           : (set == kOpenChartSet || set == kOpenPerspectivesSet || set == kOpenFamilySet);
  if (!known) return c;
  // Save set 7 has its title in entry 4307 and its filters in 4327.
  const int base = save ? 4300 : 4200;
  c.title = field(base, set, 0);
  c.defaultSuffix = field(base, set, 1);
  // Description and pattern alternate; the entry ends with a separator.
  for (int n = 0;; n += 2) {
    QString description = field(base + 20, set, n);
    QString patterns = field(base + 20, set, n + 1);
    // The first missing or empty field of a pair ends the list, which is the loop's only way out.
    if (description.isEmpty() || patterns.isEmpty()) break;
    c.filters << nameFilter(description, patterns);
  }
  // A missing default suffix is tolerated, but a dialog needs a title and at least one filter.
  c.valid = !c.title.isEmpty() && !c.filters.isEmpty();
  return c;
}

QString SuffixForFilter(const QString& filter, const QString& fallback) {
  // "(*.bmp *.dib)" gives "bmp"; "(*.*)" has no plain extension and gives the fallback.
  static const QRegularExpression first(QStringLiteral("\\(\\s*\\*\\.([A-Za-z0-9_]+)[\\s)]"));
  QRegularExpressionMatch m = first.match(filter);
  return m.hasMatch() ? m.captured(1) : fallback;
}

int OpenFileDialog(QWidget* owner, int set, FileSpec& chosen) {
  FileDialogConfig config = FileDialogConfigFor(false, set);
  if (!config.valid) return 0;
  QFileDialog dialog(owner);
  dialog.setObjectName("openFileDialog");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  prepare(dialog, config);
  QString path = run(dialog);
  if (path.isEmpty()) return 2;
  SplitPath(QDir::cleanPath(path).toLocal8Bit().toStdString(), chosen);
  return 1;
}

int SaveFileDialog(QWidget* owner, int set, const std::string& startName, FileSpec& chosen,
                   QString* filterSuffix) {
  FileDialogConfig config = FileDialogConfigFor(true, set);
  if (!config.valid) return 0;
  QFileDialog dialog(owner);
  dialog.setObjectName("saveFileDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  prepare(dialog, config);
  QString name = QString::fromLocal8Bit(startName.c_str());
  if (name.isEmpty() && (set == kSaveChartSet || set == kSaveGraphicSet)) name = "Untitled";
  if (!name.isEmpty()) dialog.selectFile(name);
  // The same dialog object runs again after a missing folder, until a usable path or a cancel.
  for (;;) {
    QString path = run(dialog);
    if (path.isEmpty()) return 2;
    // The folder must exist: a name in a missing one is asked for again.
    if (!QFileInfo(path).absoluteDir().exists()) continue;
    SplitPath(QDir::cleanPath(path).toLocal8Bit().toStdString(), chosen);
    // Read after the dialog closes, so it reflects the filter selected at the end.
    if (filterSuffix)
      *filterSuffix = SuffixForFilter(dialog.selectedNameFilter(), config.defaultSuffix);
    return 1;
  }
}

}  // namespace q
