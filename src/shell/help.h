// The user's guide, shown by the desktop's browser.
#pragma once
#include <QString>

namespace q {

// Where the guide's first page is: PREFIX/share/quorrel/help beside the
// program's PREFIX/bin, or the build folder's share/quorrel/help when the
// program runs from there. The installed place when neither exists.
QString HelpGuidePath();
// True when the guide (shellState().helpFile) exists.
bool HelpAvailable();
// Contents (40022) opens the guide, Search For Help (40023) its index and
// Using Help (40024) the page on using the help; each page missing falls
// back to the guide. False when the guide is missing or no browser takes it.
bool OpenHelp(int command);

}  // namespace q
