// Line, field and number readers for the program's 8-bit text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace q {

constexpr size_t kMaxFieldLength = 1024;
constexpr size_t kMaxLineLength = 1024;

// Reads one line of a text file held in memory, starting at `pos`: skips
// carriage returns, line feeds and zero bytes, takes the bytes up to the next
// such byte (at most 1024; a longer line goes on as the next one), then
// consumes the line-end bytes that follow it. Returns the number of bytes
// consumed from `pos`; 0 only when `pos` is at or past the end of the data.
size_t ReadTextLine(std::string_view data, size_t pos, std::string& line);
// The same without copying: `line` points into `data`.
size_t TextLineAt(std::string_view data, size_t pos, std::string_view& line);

// Field n (0-based) of a line whose fields are separated by tabs or carriage
// returns; two separators in a row enclose an empty field; a field is cut to
// 1024 characters. `more` tells whether anything follows the field.
std::string GetField(std::string_view line, int n, bool* more = nullptr);
// The same without copying: the field points into `line`.
std::string_view GetFieldView(std::string_view line, int n, bool* more = nullptr);
// Whether field n exists at all (a line of k separators has k + 1 fields).
bool HasField(std::string_view line, int n);

// Skips spaces and minus signs before the first digit (any minus makes the
// result negative), reads at most 5 digits, stops at any other character;
// 16-bit signed result, wrapping.
int16_t ParseShort(std::string_view s);
// Skips spaces, reads at most 10 digits, no sign; 32-bit unsigned, wrapping.
uint32_t ParseLong(std::string_view s);

// Replaces every byte a by b; returns how many were replaced.
size_t ReplaceChar(std::string& s, char a, char b);
// Puts `front` before the text / removes its first n bytes (all when shorter).
void InsertFront(std::string& s, std::string_view front);
void DeleteFront(std::string& s, size_t n);
// Bytes before the first zero, carriage return, line feed or tab.
size_t FirstLineLength(std::string_view s);
// Copies at most n bytes of src into dst and fills the rest of the n bytes
// with zeros (no terminator when src is n bytes or longer).
void CopyPadded(uint8_t* dst, size_t n, std::string_view src);
// Compares with only the ASCII letters folded to lower case; bytes compare
// unsigned. Negative, zero or positive like strcmp.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace q
