// The name codec over every byte and every character code, and the listed names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/game_text.h"

namespace tessaril {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The codec's rules stated as ranges, independently of the tables in the library.
struct Shift {
    int firstChar, lastChar, firstByte;
};
constexpr Shift Shifts[] = {{'A', 'Z', 0x80}, {'a', 'z', 0x9A}, {'0', '9', 0xB4}};
constexpr std::pair<int, int> Fixed[] = {{'!', 0xBE}, {'?', 0xBF}, {'/', 0xC0},
                                         {':', 0xC1}, {'"', 0xC2}, {'\'', 0xC3}};

int expectedDecode(int byte)
{
    for (const Shift& s : Shifts)
        if (byte >= s.firstByte && byte <= s.firstByte + (s.lastChar - s.firstChar))
            return s.firstChar + (byte - s.firstByte);
    for (auto [ch, code] : Fixed)
        if (byte == code)
            return ch;
    return byte == 0xFF ? 0 : byte;
}

int expectedEncode(int ch)
{
    for (const Shift& s : Shifts)
        if (ch >= s.firstChar && ch <= s.lastChar)
            return s.firstByte + (ch - s.firstChar);
    for (auto [c, code] : Fixed)
        if (ch == c)
            return code;
    return ch == ' ' ? 0xFF : ch;
}

TEST(GameText, DecodesEveryByte)
{
    Bytes all(256);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<std::uint8_t>(b);
    const std::string text = DecodeGameText(all);
    ASSERT_EQ(text.size(), 256u);
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(static_cast<std::uint8_t>(text[b]), expectedDecode(b));
        // Bytes of the table's ranges never stand for themselves; all others do, but the blank.
        EXPECT_EQ(static_cast<std::uint8_t>(text[b]) == b, b < 128 || (b >= 196 && b <= 254));
    }
}

TEST(GameText, EncodesEveryCharacterCode)
{
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const Bytes bytes = EncodeGameText(std::string(1, static_cast<char>(c)));
        EXPECT_EQ(bytes, (Bytes{static_cast<std::uint8_t>(expectedEncode(c)), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    }
}

TEST(GameText, EncodesNames)
{
    const struct {
        std::string text;
        Bytes bytes;
    } cases[] = {
        {"Terra", {0x93, 0x9E, 0xAB, 0xAB, 0x9A, 0xFF}},
        {"Mog", {0x8C, 0xA8, 0xA0, 0xFF, 0xFF, 0xFF}},
        {"Cid!?", {0x82, 0xA2, 0x9D, 0xBE, 0xBF, 0xFF}},
        {"R2/D:", {0x91, 0xB6, 0xC0, 0x83, 0xC1, 0xFF}},
        {"", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"A b", {0x80, 0xFF, 0x9B, 0xFF, 0xFF, 0xFF}},
        {"\"'", {0xC2, 0xC3, 0xFF, 0xFF, 0xFF, 0xFF}},
        {".-", {46, 45, 0xFF, 0xFF, 0xFF, 0xFF}},
        {std::string("\0Z", 2), {0x00, 0x99, 0xFF, 0xFF, 0xFF, 0xFF}},  // code 0 is not the blank
        {"\x80\xFF", {0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},             // codes passed through
        {"Sabin9", {0x92, 0x9A, 0x9B, 0xA2, 0xA7, 0xBD}},               // six: no fill
        {"Stragos", {0x92, 0xAD, 0xAB, 0x9A, 0xA0, 0xA8, 0xAC}},        // seven: whole, no fill
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncodeGameText(c.text), c.bytes);
    }
}

TEST(GameText, DecodesNames)
{
    const struct {
        Bytes bytes;
        // clang-format off
        std::string text;
    } cases[] = {
        {{0x93, 0x9E, 0xAB, 0xAB, 0x9A, 0xFF}, std::string("Terra\0", 6)},
        {{0x80, 0xFF, 0x9B, 0xFF, 0xFF, 0xFF}, std::string("A\0b\0\0\0", 6)},
        {{0x20, 0xBE, 0xC3, 0xC4, 0x7F, 0xB4}, " !'\xC4\x7F" "0"},
        {{}, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeGameText(c.bytes), c.text);
    }
}

TEST(GameText, TableTextSurvivesEncodeThenDecode)
{
    for (const std::string text : {"Terra", "Z9a!?/", ":\"'", "Umaro", "x"}) {
        SCOPED_TRACE(text);
        std::string expected = text;
        expected.resize(6, '\0');
        EXPECT_EQ(DecodeGameText(EncodeGameText(text)), expected);
    }
    // A space comes back as the end of the name, and that in turn encodes as the blank.
    EXPECT_EQ(DecodeGameText(EncodeGameText("A b")), std::string("A\0b\0\0\0", 6));
}

}  // namespace
}  // namespace tessaril
