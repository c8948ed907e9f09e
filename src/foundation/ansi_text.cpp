/*
 * Converts text between Windows-1252, UTF-16 and UTF-8. One table covers the 32 bytes where the
 * code page departs from Latin-1; it is indexed for decoding and searched for encoding, and other
 * bytes equal their code points. UTF-8 output goes through the general code point writer at the
 * end.
 */
#include "foundation/ansi_text.h"

namespace q {
namespace {

// Code points of 0x80..0x9F; 0 where the code page defines none.
// clang-format off
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};
// clang-format on

}  // namespace

char16_t Cp1252ToUnicode(uint8_t b) {
  // Byte 0x80 gives U+20AC; 0x81 has a 0 entry and falls through to U+0081.
  if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80]) return kHigh[b - 0x80];
  return static_cast<char16_t>(b);
}

std::u16string Cp1252ToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) out += Cp1252ToUnicode(c);
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) AppendUtf8(out, Cp1252ToUnicode(c));
  return out;
}

std::string Utf16ToCp1252(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
      out += static_cast<char>(c);
      continue;
    }
    char b = '?';
    for (int i = 0; i < 32; ++i) {
      // The second test undoes that fall-through: U+0081 finds the empty entry 1 and becomes 0x81
      // again. A surrogate pair matches nothing and yields two question marks.
      if (kHigh[i] == c || (kHigh[i] == 0 && c == 0x80 + i)) {
        b = static_cast<char>(0x80 + i);
        break;
      }
    }
    out += b;
  }
  return out;
}

// U+20AC takes three bytes: E2 82 AC. UTF-16 callers must join surrogate pairs first.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace q
