// The command line's usage text, shared by --help and the error paths.
#pragma once

namespace q {
// Every mode of the command line, one per line, ending in a newline.
const char* UsageText();
// True for an argument the GUI start-up takes for itself (Qt's own options
// such as -platform or -style); `takesValue` says whether the next argument
// belongs to it.
bool IsToolkitOption(const char* arg, bool& takesValue);
}  // namespace q
