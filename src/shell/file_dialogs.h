// The Open and Save dialogs for chart, perspective set and graphic files,
// configured from the string table: 4200 + set (Open) and 4300 + set (Save)
// hold the title and the default extension, 20 entries higher the filters.
#pragma once
#include <QString>
#include <QStringList>
#include <string>

#include "foundation/files.h"

class QWidget;

namespace q {

// Sets the dialogs know.
enum FileDialogSet {
  kOpenChartSet = 1,
  kOpenPerspectivesSet = 2,
  kOpenFamilySet = 3,
  kSaveChartSet = 7,
  kSavePerspectivesSet = 11,
  kSaveGraphicSet = 12,
};

struct FileDialogConfig {
  bool valid = false;  // false: the set is not one of this dialog's
  QString title;
  QString defaultSuffix;  // field 1 of the title entry
  // Name filters in the dialog's form, "Chart File (*.cht)", in table order.
  QStringList filters;
};

FileDialogConfig FileDialogConfigFor(bool save, int set);
// The extension a name typed without one receives under `filter`: the one of
// the filter's first pattern when it has a plain one, else `fallback`.
QString SuffixForFilter(const QString& filter, const QString& fallback);

// 1 when a file was chosen (`chosen` is filled), 2 when cancelled, 0 for a
// set other than 1 or 2. The file and its folder must exist.
int OpenFileDialog(QWidget* owner, int set, FileSpec& chosen);
// 1 chosen, 2 cancelled, 0 for a set other than 7, 11 or 12. The name box
// starts with `startName` ("Untitled" for an empty one in sets 7 and 12);
// replacing an existing file is confirmed first.
// `filterSuffix`, when given, receives the extension of the filter chosen.
int SaveFileDialog(QWidget* owner, int set, const std::string& startName, FileSpec& chosen,
                   QString* filterSuffix = nullptr);

}  // namespace q
