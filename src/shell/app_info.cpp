/*
 * Gives the program's title and finds its shipped files and icon from the running executable's
 * folder, so those lookups need the application object first.
 */
#include "shell/app_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace q {

const char* ProgramTitle() { return "Quorrel"; }

QString ProgramDataFile(const QString& relative) {
  const QDir bin(QCoreApplication::applicationDirPath());
  for (const QString& share : {QStringLiteral("../share/"), QStringLiteral("share/")}) {
    const QFileInfo f(bin.filePath(share + relative));
    // From /usr/bin, /usr/bin/../share/x is cleaned to /usr/share/x; a directory does not count.
    if (f.isFile()) return QDir::cleanPath(f.absoluteFilePath());
  }
  return {};
}

QIcon ProgramIcon() {
  QIcon icon = QIcon::fromTheme(QLatin1String(kDesktopId));
  if (!icon.isNull()) return icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString f = ProgramDataFile(
        QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(kDesktopId)));
    // Sizes not found are skipped, so the icon can still be null.
    if (!f.isEmpty()) icon.addFile(f, QSize(size, size));
  }
  return icon;
}

}  // namespace q
