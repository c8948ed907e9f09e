/*
 * Cuts 8-bit text held in memory into lines, lines into fields and fields into numbers, with a few
 * byte-level string helpers beside them. A caller gives TextLineAt or ReadTextLine a position,
 * adds the returned count to it and repeats until the count is 0. The view forms point into the
 * caller's text, so that text must stay alive and unchanged while they are used. No state is kept
 * between calls.
 */
#include "foundation/text.h"

#include <algorithm>
#include <cstring>

namespace q {
namespace {
bool isSeparator(char c) { return c == '\t' || c == '\r'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }
constexpr uint64_t kOnes = 0x0101010101010101ull;
// Subtracting 1 borrows into the top bit of a zero byte, and ~w drops bytes whose top bit was
// already set. XORing w with a repeated byte first turns a search for that byte into this test for
// zero.
bool hasZeroByte(uint64_t w) { return ((w - kOnes) & ~w & (kOnes * 0x80)) != 0; }
char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

size_t TextLineAt(std::string_view data, size_t pos, std::string_view& line) {
  line = {};
  if (pos >= data.size()) return 0;
  const char* const begin = data.data();
  const char* const end = begin + data.size();
  const char* p = begin + pos;
  while (p < end && isLineEnd(*p)) ++p;
  const char* start = p;
  // Lines are long runs of ordinary bytes: test eight at a time for a CR,
  // LF or NUL, then find which one it is byte by byte.
  const char* limit =
      end - start > static_cast<ptrdiff_t>(kMaxLineLength) ? start + kMaxLineLength : end;
  // Eight bytes are loaded only while that many remain before limit, so the copy cannot read past
  // the data.
  while (limit - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (hasZeroByte(w) || hasZeroByte(w ^ (kOnes * '\r')) || hasZeroByte(w ^ (kOnes * '\n'))) break;
    p += 8;
  }
  while (p < limit && !isLineEnd(*p)) ++p;
  // When limit cuts a longer line in the middle, the loop below finds no line end to skip and the
  // next call goes on from there.
  line = std::string_view(start, static_cast<size_t>(p - start));
  while (p < end && isLineEnd(*p)) ++p;
  return static_cast<size_t>(p - (begin + pos));
}

size_t ReadTextLine(std::string_view data, size_t pos, std::string& line) {
  std::string_view view;
  size_t consumed = TextLineAt(data, pos, view);
  line.assign(view);
  return consumed;
}

std::string_view GetFieldView(std::string_view line, int n, bool* more) {
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    while (pos < line.size() && !isSeparator(line[pos])) ++pos;
    if (pos >= line.size()) {
      if (more) *more = false;
      return {};
    }
    ++pos;  // past the separator
  }
  // With the line a, tab, tab, b and n = 1, pos is 2 and end stays there: the field is empty and
  // more is true.
  size_t end = pos;
  while (end < line.size() && !isSeparator(line[end])) ++end;
  if (more) *more = end < line.size();
  std::string_view field = line.substr(pos, end - pos);
  if (field.size() > kMaxFieldLength) field = field.substr(0, kMaxFieldLength);
  return field;
}

std::string GetField(std::string_view line, int n, bool* more) {
  return std::string(GetFieldView(line, n, more));
}

bool HasField(std::string_view line, int n) {
  int separators = 0;
  for (char c : line)
    if (isSeparator(c)) ++separators;
  return n >= 0 && n <= separators;
}

int16_t ParseShort(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  while (i < s.size() && (s[i] == ' ' || s[i] == '-')) {
    if (s[i] == '-') negative = true;
    ++i;
  }
  uint32_t value = 0;
  for (int digits = 0; i < s.size() && digits < 5 && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
    value = value * 10 + static_cast<uint32_t>(s[i] - '0');
  // Negating in unsigned arithmetic wraps without overflow; 40000 without a sign comes out as
  // -25536.
  if (negative) value = 0u - value;
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

uint32_t ParseLong(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  uint32_t value = 0;
  for (int digits = 0; i < s.size() && digits < 10 && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
    value = value * 10u + static_cast<uint32_t>(s[i] - '0');
  return value;
}

size_t ReplaceChar(std::string& s, char a, char b) {
  size_t count = 0;
  for (char& c : s)
    if (c == a) {
      c = b;
      ++count;
    }
  return count;
}

void InsertFront(std::string& s, std::string_view front) { s.insert(0, front); }

void DeleteFront(std::string& s, size_t n) { s.erase(0, std::min(n, s.size())); }

size_t FirstLineLength(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && !isLineEnd(s[n]) && s[n] != '\t') ++n;
  return n;
}

void CopyPadded(uint8_t* dst, size_t n, std::string_view src) {
  size_t k = std::min(n, src.size());
  // The test keeps memcpy from being given the null pointer an empty view may hold.
  if (k) std::memcpy(dst, src.data(), k);
  if (n > k) std::memset(dst + k, 0, n - k);
}

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(foldAscii(a[i]));
    auto y = static_cast<unsigned char>(foldAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace q
