// The code page between typed characters and name bytes.
#include <gtest/gtest.h>

#include "document/code_page.h"

namespace tessaril {
namespace {

TEST(CodePage, EveryByteSurvivesUnicodeAndBack)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(UnicodeToCodePage(CodePageToUnicode(static_cast<std::uint8_t>(b))), b);
    }
}

TEST(CodePage, MapsTheDistinctPositions)
{
    const struct {
        std::uint8_t code;
        // clang-format off
        char32_t ch;
    } cases[] = {
        {0x00, U'\0'}, {0x41, U'A'}, {0x7F, 0x7F},
        {0x80, 0x20AC}, {0x8A, 0x0160}, {0x99, 0x2122}, {0x9F, 0x0178},
        {0x81, 0x81}, {0x8D, 0x8D}, {0x8F, 0x8F}, {0x90, 0x90}, {0x9D, 0x9D},  // undefined slots
        {0xA0, 0xA0}, {0xB4, 0xB4}, {0xE9, 0xE9}, {0xFF, 0xFF},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CodePageToUnicode(c.code), c.ch);
        EXPECT_EQ(UnicodeToCodePage(c.ch), c.code);
    }
}

TEST(CodePage, CharactersOutsideBecomeQuestionMarks)
{
    // U+0080 and U+009F are taken by other characters in the code page.
    for (char32_t ch :
         {char32_t{0x80}, char32_t{0x9F}, char32_t{0x100}, char32_t{0x4E00}, char32_t{0x1F600}}) {
        SCOPED_TRACE(static_cast<unsigned>(ch));
        EXPECT_EQ(UnicodeToCodePage(ch), '?');
    }
}

}  // namespace
}  // namespace tessaril
