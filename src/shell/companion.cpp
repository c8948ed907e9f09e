#include "shell/companion.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "foundation/ports.h"
#include "platform/qt_settings.h"
#include "shell/startup.h"

namespace q {

QString CompanionPath() {
  const QString dir = QString::fromLocal8Bit(shellState().programDirectory.c_str());
  std::string configured = settings().readString(kFamilyIni, kFamilySection, kCompanionKey, "");
  QString name = QString::fromLocal8Bit(configured.c_str()).trimmed();
  if (name.isEmpty()) name = kCompanionName;
  return QDir::cleanPath(QDir(dir).absoluteFilePath(name));
}

bool CompanionAvailable() {
  QFileInfo info(CompanionPath());
  return info.isFile() && info.isExecutable();
}

bool StartCompanion() {
  if (!CompanionAvailable()) return false;
  // The path is the program itself with no arguments: nothing in it is read
  // as a command.
  return QProcess::startDetached(CompanionPath(), {},
                                 QString::fromLocal8Bit(shellState().programDirectory.c_str()));
}

}  // namespace q
