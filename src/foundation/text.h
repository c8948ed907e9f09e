// Line, field and number readers for the program's 8-bit text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace q {

constexpr size_t kMaxFieldLength = 1024;

// Field n (0-based) of a line whose fields are separated by tabs or carriage
// returns; two separators in a row enclose an empty field; a field is cut to
// 1024 characters. `more` tells whether anything follows the field.
std::string GetField(std::string_view line, int n, bool* more = nullptr);
// Whether field n exists at all (a line of k separators has k + 1 fields).
bool HasField(std::string_view line, int n);

// Skips spaces and minus signs before the first digit (any minus makes the
// result negative), reads at most 5 digits, stops at any other character;
// 16-bit signed result, wrapping.
int16_t ParseShort(std::string_view s);
// Skips spaces, reads at most 10 digits, no sign; 32-bit unsigned, wrapping.
uint32_t ParseLong(std::string_view s);

}  // namespace q
