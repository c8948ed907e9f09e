/*
 * Settles the program directory from the first source that yields one; the INI text goes through
 * ReadProgramDirectory, while the environment value skips its absolute-path test.
 */
#include "platform/qt_settings.h"

#include <QDir>
#include <QStandardPaths>

#include "platform/qt_ports.h"

namespace q {

std::string ReadProgramDirectory(Settings& s, const std::string& fallback) {
  // A lone "/" survives the trimming: "/srv/charts//" becomes "/srv/charts", but "/" stays.
  std::string dir = s.readString(kFamilyIni, kFamilySection, kFamilyDirKey, "");
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  if (dir.empty() || dir[0] != '/') return fallback;
  return dir;
}

QString ProgramDirectoryPath() {
  QString dir = qEnvironmentVariable("QUORREL_HOME");
  if (dir.isEmpty()) {
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    std::string fallback = QDir(data).filePath("quorrel").toStdString();
    QtSettings ini;
    dir = QString::fromStdString(ReadProgramDirectory(ini, fallback));
  }
  while (dir.size() > 1 && dir.endsWith('/')) dir.chop(1);
  QDir().mkpath(dir);
  return dir;
}

}  // namespace q
