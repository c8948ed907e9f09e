/*
 * Passes the shell's calls straight on to the document, message and rendering code, adding only an
 * image loader for start commands.
 */
#include "shell/build_chart.h"

#include <string>

#include "document/build_doc.h"
#include "document/chart_file.h"
#include "foundation/commands.h"
#include "foundation/messages.h"
#include "platform/image_loader.h"
#include "render/render_pass.h"

namespace q {

bool ShellSaveChartFile(const FileSpec& file) { return SaveChartFile(file); }
bool ShellCanWriteChartFiles() { return true; }
void ShellMeasureChart() { MeasureChart(); }

bool ShellRunStartCommand(int command) {
  QtImageLoader loader;
  StartNewChart(CurrentDocHandle(), command, &loader);
  return true;
}
bool ShellHasStartCommand(int command) { return kStartCommands.contains(command); }

// A null arg takes the one-argument call, so no null text is handed on.
int ShellShowMessage(int n, const char* arg) { return arg ? ShowMessage(n, arg) : ShowMessage(n); }

}  // namespace q
