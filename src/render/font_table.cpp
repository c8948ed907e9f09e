/*
 * Numbers the font families and turns names into numbers and back. BuildFontTable fills the table
 * from the catalog and must run before lookups find anything; until then names give -1 and numbers
 * give empty strings. MapFontName tries the table, then the remembered substitutions, then the
 * user or the default. Table and substitutions are separate statics, cleared by separate calls.
 */
#include "render/font_table.h"

#include <algorithm>
#include <map>

#include "foundation/ports.h"

namespace q {
namespace {

struct FontEntry {
  std::string name;
  std::string family;  // what it is drawn with
};

struct FontTableState {
  std::vector<FontEntry> entries;  // number n at entries[n - 1]
  std::map<std::string, int, std::less<>> byName;
  uint16_t defaultNumber = 1;
};

FontTableState& table() {
  static FontTableState t;
  return t;
}

struct Substitution {
  std::string name;
  int number;
};
// Once six answers are held, further missing names are still asked about but no longer remembered.
constexpr size_t kMaxSubstitutions = 6;
// Keys are cut to this length, so names that agree in their first 45 bytes share one answer.
constexpr size_t kMaxSubstitutionName = 45;
std::vector<Substitution>& substitutions() {
  static std::vector<Substitution> s;
  return s;
}

const char* const kWindowsCoreNames[] = {
    "Arial", "Arial Narrow",  "Times New Roman", "Courier New", "Helvetica", "Times",  "Courier",
    "Helv",  "MS Sans Serif", "MS Serif",        "Tahoma",      "Verdana",   "Georgia"};

// Folds only ASCII letters; other bytes have to match exactly.
bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void BuildFontTable(FontCatalog& catalog) {
  FontTableState& t = table();
  t = FontTableState{};
  std::vector<std::string> families = catalog.families();
  // unique drops only neighbouring duplicates, so the sort must come first: B, A, B becomes A = 1,
  // B = 2. If Arial is missing and B stands in for it, Arial is appended as 3 and drawn with B.
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  for (const std::string& f : families) {
    if (f.empty()) continue;
    t.entries.push_back({f, f});
    t.byName.emplace(f, static_cast<int>(t.entries.size()));
  }
  for (const char* core : kWindowsCoreNames) {
    if (t.byName.count(core)) continue;
    std::string target = catalog.substituteFor(core);
    if (target.empty() || !t.byName.count(target)) continue;
    t.entries.push_back({core, target});
    t.byName.emplace(core, static_cast<int>(t.entries.size()));
  }
  int arial = FontNumberOf("Arial");
  if (arial < 0) arial = FontNumberOf(catalog.defaultSans());
  if (arial < 0 && !t.entries.empty()) arial = 1;
  // An empty table still gets default 1, whose name and family are then empty.
  t.defaultNumber = arial < 0 ? 1 : static_cast<uint16_t>(arial);
}

void ClearFontTable() { table() = FontTableState{}; }

int FontNumberOf(std::string_view name) {
  const FontTableState& t = table();
  auto it = t.byName.find(name);
  return it == t.byName.end() ? -1 : it->second;
}

std::string FontNameOf(int number) {
  const FontTableState& t = table();
  if (number < 1 || number > static_cast<int>(t.entries.size())) return {};
  return t.entries[number - 1].name;
}

std::string FontFamilyOf(int number) {
  const FontTableState& t = table();
  if (number < 1 || number > static_cast<int>(t.entries.size())) return {};
  return t.entries[number - 1].family;
}

int FontCount() { return static_cast<int>(table().entries.size()); }

std::vector<std::string> FontNames() {
  std::vector<std::string> names;
  for (const FontEntry& e : table().entries) names.push_back(e.name);
  return names;
}

uint16_t defaultFontNumber() { return table().defaultNumber; }

int MapFontName(std::string& name, bool ask) {
  int n = FontNumberOf(name);
  if (n >= 0) return n;
  // An empty name names no font: there is nothing to ask about.
  if (name.empty()) ask = false;
  // The key points into name, so it has to be copied into the list before name is rewritten below.
  std::string_view key = std::string_view(name).substr(0, kMaxSubstitutionName);
  for (const Substitution& s : substitutions()) {
    if (equalNoCase(s.name, key)) {
      name = FontNameOf(s.number);
      return s.number;
    }
  }
  n = defaultFontNumber();
  if (ask) {
    int chosen = ui().askMissingFont(name, FontNames());
    // An answer outside the table keeps the default, and that is remembered too while there is
    // room, so the question is not repeated.
    if (chosen >= 1 && chosen <= FontCount()) n = chosen;
    if (substitutions().size() < kMaxSubstitutions)
      substitutions().push_back({std::string(key), n});
  }
  name = FontNameOf(n);
  return n;
}

void ClearFontSubstitutions() { substitutions().clear(); }
int FontSubstitutionCount() { return static_cast<int>(substitutions().size()); }

}  // namespace q
