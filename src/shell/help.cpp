/*
 * Opens the user's guide in the desktop's browser. It works from the path in the shell state,
 * which start-up must have set first, and reads that path afresh on each call.
 */
#include "shell/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "foundation/commands.h"
#include "shell/app_info.h"
#include "shell/startup.h"

namespace q {
namespace {
QString helpPath() { return QString::fromLocal8Bit(shellState().helpFile.c_str()); }
}  // namespace

QString HelpGuidePath() {
  const QString guide = QStringLiteral("quorrel/help/user-guide.html");
  // An empty result means the data file was not found; the path is then made from the program's
  // folder, so /opt/a/bin gives /opt/a/share/quorrel/help/user-guide.html.
  const QString found = ProgramDataFile(guide);
  if (!found.isEmpty()) return found;
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/" + guide);
}

bool HelpAvailable() { return QFileInfo(helpPath()).isFile(); }

bool OpenHelp(int command) {
  const bool helpItem = command == Id(CommandId::HelpContents) ||
                        command == Id(CommandId::HelpSearch) || command == Id(CommandId::UsingHelp);
  if (!helpItem || !HelpAvailable()) return false;
  const QFileInfo guide(helpPath());
  QString page = guide.absoluteFilePath();
  const char* other = command == Id(CommandId::HelpSearch)  ? "index.html"
                      : command == Id(CommandId::UsingHelp) ? "using-help.html"
                                                            : "";
  // The other pages are looked for in the guide's own folder, so they must move together with it.
  if (*other && QFileInfo(guide.dir().filePath(other)).isFile())
    page = guide.dir().absoluteFilePath(other);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

}  // namespace q
