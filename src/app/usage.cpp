/*
 * Holds the fixed usage text and a matcher that tells Qt's own command-line options from the
 * program's. Neither keeps state: the text is a string literal that lives as long as the program,
 * and the matcher compares an argument with two tables, options that take a value and options that
 * stand alone.
 */
#include "app/usage.h"

#include <cstring>

namespace q {

const char* UsageText() {
  return "usage: quorrel [FILE]\n"
         "       quorrel --export OUT FILE\n"
         "       quorrel --save OUT.cht FILE\n"
         "       quorrel --dump FILE\n"
         "       quorrel --chart KIND [--person ID] [--generations N] [--up N] [--down N]\n"
         "               [--pictures] (--export OUT | --save OUT.cht | --handoff OUT.lo) "
         "FAMILYFILE\n"
         "       quorrel --people FAMILYFILE [TEXT]\n"
         "       quorrel --help | --version\n"
         "\n"
         "FILE is a chart file (.cht), a hand-off file, or a GEDCOM (.ged) or Gramps (.gramps)\n"
         "family file. --export writes OUT by its extension: .bmp .dib .png .emf .svg .pdf.\n"
         "KIND is descendant, pedigree, pedigree-siblings, single-page-pedigree, hourglass,\n"
         "timeline or timeline-descendants.\n"
         "See quorrel(1).\n";
}

bool IsToolkitOption(const char* arg, bool& takesValue) {
  static const char* const withValue[] = {"platform",        "platformpluginpath",
                                          "platformtheme",   "plugin",
                                          "qwindowgeometry", "qwindowicon",
                                          "qwindowtitle",    "display",
                                          "geometry",        "style",
                                          "stylesheet",      "session",
                                          "title",           "name",
                                          "visual"};
  static const char* const alone[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
  if (arg[0] != '-') return false;
  // One or two dashes count alike: "-style" and "--style" both give "style".
  const char* name = arg + (arg[1] == '-' ? 2 : 1);
  // "-style=fusion" carries its value.
  const char* eq = std::strchr(name, '=');
  // Comparing lengths first makes the match exact: "-styles" has six letters and matches neither
  // "style" nor "stylesheet".
  const size_t len = eq ? static_cast<size_t>(eq - name) : std::strlen(name);
  for (const char* w : withValue)
    if (std::strlen(w) == len && std::strncmp(w, name, len) == 0) {
      takesValue = eq == nullptr;
      return true;
    }
  // These take no value, so "-sync=1" is not recognised.
  for (const char* w : alone)
    if (!eq && std::strcmp(w, name) == 0) {
      takesValue = false;
      return true;
    }
  // takesValue is left untouched here, so read it only after a true result.
  return false;
}

}  // namespace q
