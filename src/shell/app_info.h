#pragma once
#include <QIcon>
#include <QString>

namespace q {
const char* ProgramTitle();
// The freedesktop name of the program: its desktop entry, icon and metainfo.
inline constexpr const char* kDesktopId = "org.quorrel.Quorrel";

// A file the program ships, by its path under share/: PREFIX/share beside the
// program's PREFIX/bin when installed, the build folder's share/ when run
// from there. Empty when neither holds it.
QString ProgramDataFile(const QString& relative);
// The program's icon from the desktop's theme, else the shipped sizes.
QIcon ProgramIcon();
}  // namespace q
