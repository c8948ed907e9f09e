// The program-wide table of installed font families and their numbers.
// Records keep fonts as numbers; files keep names, matched back on reading.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace q {

// The platform's installed scalable families.
class FontCatalog {
 public:
  virtual ~FontCatalog() = default;
  virtual std::vector<std::string> families() = 0;
  // The installed family a Windows core face ("Arial", "Times New Roman"...)
  // is drawn with, or "" when none stands in for it.
  virtual std::string substituteFor(std::string_view windowsName) {
    (void)windowsName;
    return {};
  }
  // The system's default sans-serif family.
  virtual std::string defaultSans() { return {}; }
};

constexpr uint16_t kNoFont = 65535;

// Numbers are 1, 2, 3 ... over the installed families sorted by name, then the
// Windows core names that map onto installed families.
void BuildFontTable(FontCatalog& catalog);
void ClearFontTable();
int FontNumberOf(std::string_view name);  // exact match; -1 when absent
std::string FontNameOf(int number);       // "" when no entry has the number
int FontCount();
std::vector<std::string> FontNames();  // in number order
uint16_t defaultFontNumber();
// The family name the table entry is drawn with (a Windows core name resolves
// to its installed stand-in).
std::string FontFamilyOf(int number);

// Turns a stored font name into a font number. A missing font is replaced by
// the default; with `ask`, the user may choose another (once per name while
// the program runs), and `name` is rewritten to the chosen font's name.
int MapFontName(std::string& name, bool ask);
void ClearFontSubstitutions();
int FontSubstitutionCount();

}  // namespace q
