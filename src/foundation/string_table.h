// The program's string table: every text the program shows or parses by
// entry number (messages, menus, presets, file dialog filters ...).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace q {

// The entry's text (at most 511 characters), or nullopt when there is none.
std::optional<std::string> FindStringEntry(int id);
// The entry's text, "" when there is none.
std::string StringEntry(int id);
// Entry base + index with every '|' read as a tab, then field n of it.
// nullopt when the entry or the field does not exist.
std::optional<std::string> StringField(int base, int index, int n);

}  // namespace q
