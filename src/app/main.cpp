// The quorrel executable: the desktop program and its headless modes.
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "platform/qt_ports.h"
#include "render/font_table.h"

namespace {

int printUsage() {
  std::fprintf(stderr,
               "usage: quorrel [FILE]\n"
               "       quorrel --export OUT FILE\n"
               "       quorrel --save OUT.cht FILE\n"
               "       quorrel --dump FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    return printUsage() == 2 ? 0 : 0;
  if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
      !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  q::QtFontCatalog catalog;
  q::BuildFontTable(catalog);
  q::Preferences p;
  q::LoadPreferences(p, std::string(), false);
  std::printf("Quorrel: %d font families; default font \"%s\"; new boxes %u pt, shadow %u.\n",
              q::FontCount(), q::FontNameOf(q::defaultFontNumber()).c_str(),
              static_cast<unsigned>(q::rdU16(p.bytes, q::kPrefPointSize1)),
              static_cast<unsigned>(q::rdU16(p.bytes, q::kPrefShadowDepth)));
  if (argc >= 2) std::printf("Chart windows are not built yet; %s was not opened.\n", argv[argc - 1]);
  return 0;
}
