// Records and files keep text as Windows-1252 bytes; these turn it into
// Unicode and back. Bytes the code page leaves undefined keep their Latin-1
// meaning (a C1 control), so every byte survives a round trip.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace q {

char16_t Cp1252ToUnicode(uint8_t byte);
std::u16string Cp1252ToUtf16(std::string_view bytes);
std::string Cp1252ToUtf8(std::string_view bytes);
// Characters the code page cannot hold become '?'.
std::string Utf16ToCp1252(std::u16string_view text);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, uint32_t codePoint);

}  // namespace q
