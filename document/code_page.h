#pragma once
// The Windows-1252 code page that names are typed in: Unicode <-> one byte per character.

#include <cstdint>

namespace tessaril {

char32_t CodePageToUnicode(std::uint8_t code);
// Characters outside the code page become '?'.
std::uint8_t UnicodeToCodePage(char32_t ch);

}  // namespace tessaril
