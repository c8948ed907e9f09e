// The help pages, shown by the desktop's viewer for the help file in the
// program directory.
#pragma once

namespace q {

// True when the help file exists.
bool HelpAvailable();
// Contents (40022), Search For Help (40023) and Using Help (40024) all open the
// help file: the desktop viewer has its own search and its own help. False
// when the file is missing or no viewer takes it.
bool OpenHelp(int command);

}  // namespace q
