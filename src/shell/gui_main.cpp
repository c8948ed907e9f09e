#include "shell/gui_main.h"

#include <QApplication>
#include <cstdio>
#include <string>

#include "document/preferences.h"
#include "foundation/bytes.h"
#include "platform/qt_ports.h"
#include "render/font_table.h"

namespace q {

int RunGui(int argc, char** argv) {
  QApplication app(argc, argv);
  QtFontCatalog catalog;
  BuildFontTable(catalog);
  Preferences& p = prefs();
  LoadPreferences(p, std::string(), false);
  std::printf("Quorrel: %d font families; default font \"%s\"; new boxes %u pt, shadow %u.\n",
              FontCount(), FontNameOf(defaultFontNumber()).c_str(),
              static_cast<unsigned>(rdU16(p.bytes, kPrefPointSize1)),
              static_cast<unsigned>(rdU16(p.bytes, kPrefShadowDepth)));
  if (argc >= 2) std::printf("Chart windows are not built yet; %s was not opened.\n", argv[argc - 1]);
  return 0;
}

}  // namespace q
