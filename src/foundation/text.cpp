#include "foundation/text.h"

namespace q {
namespace {
bool isSeparator(char c) { return c == '\t' || c == '\r'; }
}  // namespace

std::string GetField(std::string_view line, int n, bool* more) {
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    while (pos < line.size() && !isSeparator(line[pos])) ++pos;
    if (pos >= line.size()) {
      if (more) *more = false;
      return {};
    }
    ++pos;  // past the separator
  }
  size_t end = pos;
  while (end < line.size() && !isSeparator(line[end])) ++end;
  if (more) *more = end < line.size();
  std::string_view field = line.substr(pos, end - pos);
  if (field.size() > kMaxFieldLength) field = field.substr(0, kMaxFieldLength);
  return std::string(field);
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

}  // namespace q
