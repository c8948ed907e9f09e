// Family files (GEDCOM, Gramps XML) on their way into a chart: how the frame
// knows one, and the New Chart dialog that makes a chart document of it.
#pragma once
#include <QString>
#include <string>

#include "document/build_doc.h"

class QWidget;

namespace q {

// By extension (.ged, .gramps) or, under any name, by the file's first bytes.
bool IsFamilyFile(const std::string& path);

struct FamilyChart {
  ChartBuild build;
  QString title;   // names the root person and the family file
  QString notice;  // what the user should hear once the chart stands, or empty
};

// The New Chart dialog on `path`, or on the file it remembers (asking for
// one when there is none); on OK the chart document is built into `out`.
// False when the user cancels or the file or the chart fails (told).
bool RunNewChartDialog(QWidget* owner, const std::string& path, FamilyChart& out);

void ShowFamilyChartNotice(const QString& notice);

}  // namespace q
