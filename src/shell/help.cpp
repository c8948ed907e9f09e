#include "shell/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "shell/startup.h"

namespace q {
namespace {
QString helpPath() { return QString::fromLocal8Bit(shellState().helpFile.c_str()); }
}  // namespace

QString HelpGuidePath() {
  const QDir bin(QCoreApplication::applicationDirPath());
  const QString installed = bin.filePath("../share/quorrel/help/user-guide.html");
  for (const QString& p : {installed, bin.filePath("share/quorrel/help/user-guide.html")})
    if (QFileInfo(p).isFile()) return QFileInfo(p).absoluteFilePath();
  return QDir::cleanPath(installed);
}

bool HelpAvailable() { return QFileInfo(helpPath()).isFile(); }

bool OpenHelp(int command) {
  if (command < 40022 || command > 40024 || !HelpAvailable()) return false;
  const QFileInfo guide(helpPath());
  QString page = guide.absoluteFilePath();
  const char* other = command == 40023 ? "index.html" : command == 40024 ? "using-help.html" : "";
  if (*other && QFileInfo(guide.dir().filePath(other)).isFile())
    page = guide.dir().absoluteFilePath(other);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

}  // namespace q
