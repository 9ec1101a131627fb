#include "document/code_page.h"

#include <array>

namespace tessaril {

namespace {

// Windows-1252 differs from Latin-1 only in 80..9F. The five positions it leaves undefined
// (81, 8D, 8F, 90, 9D) stand for the control characters of the same number, so that every
// byte survives a trip to Unicode and back.
constexpr std::array<char32_t, 32> High{{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
}};
constexpr std::uint8_t HighFirst = 0x80;
constexpr std::uint8_t HighLast = 0x9F;

}  // namespace

char32_t CodePageToUnicode(std::uint8_t code)
{
    if (code >= HighFirst && code <= HighLast)
        return High[code - HighFirst];
    return code;  // the rest is Latin-1: the code is the code point
}

std::uint8_t UnicodeToCodePage(char32_t ch)
{
    if (ch < HighFirst || (ch > HighLast && ch <= 0xFF))
        return static_cast<std::uint8_t>(ch);
    for (std::size_t i = 0; i < High.size(); ++i)
        if (High[i] == ch)
            return static_cast<std::uint8_t>(HighFirst + i);
    return '?';
}

}  // namespace tessaril
