#include "shell/help.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "shell/startup.h"

namespace q {
namespace {
QString helpPath() { return QString::fromLocal8Bit(shellState().helpFile.c_str()); }
}  // namespace

bool HelpAvailable() { return QFileInfo(helpPath()).isFile(); }

bool OpenHelp(int command) {
  if (command < 40022 || command > 40024 || !HelpAvailable()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(helpPath()).absoluteFilePath()));
}

}  // namespace q
