// Numbers read from field texts, shown as texts, and kept as bytes of the file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "document/numeric.h"

namespace tessaril {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// The cases expect reading to stop at the first character that cannot continue a number, and a
// text with no number to read as 0. Blanks, tabs and line feeds are dropped anywhere, but a
// carriage return stops the read. Exponents take e, E, d or D, and an exponent with no digits is
// ignored. Overflow gives ±Inf and underflow gives 0. &H and &O read hex and octal in either case,
// while a sign before & gives 0.
TEST(ReadNumber, ReadsTheLeadingNumber)
{
    const struct {
        std::string text;
        // clang-format off
        double value;
    } cases[] = {
        {"", 0}, {"-", 0}, {"+", 0}, {".", 0}, {"-.", 0}, {"abc", 0}, {"  ", 0},
        {"5x", 5}, {"42", 42}, {"+7", 7}, {"-0.1", -0.1}, {"2.5", 2.5}, {"3.5", 3.5},
        {".5", 0.5}, {"5.", 5}, {"1.2.3", 1.2}, {"1,5", 1}, {"0x10", 0},
        {"  1 2", 12}, {"\t-\n3", -3}, {"- 4 . 5", -4.5}, {"\r5", 0},  // only blanks, tabs, line feeds vanish
        {"1e2", 100}, {"1E+2", 100}, {"1d2", 100}, {"2D-1", 0.2}, {"1e", 1}, {"1e-", 1}, {"1ex", 1},
        {"1e999", Inf}, {"-1e999", -Inf}, {"1e-999", 0}, {"0.0001e-400", 0},
        {"1e99999999999999999999999", Inf}, {"1e-99999999999999999999999", 0},
        {std::string(400, '9'), Inf}, {"0." + std::string(400, '0') + "1", 0},
        {"12345678901234567890", 12345678901234567890.0},
        {"&H10", 16}, {"&h10", 16}, {"&hff", 255}, {"&HFFFF", 65535}, {"&HFFFFFFFFFF", 1099511627775.0},
        {"&H1G", 1}, {"&H", 0}, {"&Hx", 0}, {"& H 1 0", 16}, {"-&H10", 0},
        {"&O17", 15}, {"&o777", 511}, {"&O8", 0}, {"&O1777777777777777777777", 18446744073709551615.0},
        {"&X1", 0}, {"&", 0}, {"&17", 0},
        {"&H" + std::string(300, 'F'), Inf}, {"&O" + std::string(400, '7'), Inf},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Some texts are hundreds of characters long, so only their start is traced.
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(ReadNumber(c.text), c.value);
    }
}

TEST(ReadNumber, KeepsTheSignOfZeroAndRoundsLongTextsOnce)
{
    EXPECT_TRUE(std::signbit(ReadNumber("-0")));
    // Seventeen significant digits and a long octal run land on the correctly rounded double.
    EXPECT_EQ(ReadNumber("0.30000000000000004"), 0.30000000000000004);
    // Twenty octal sevens are 2^60 - 1, which needs 60 bits. It must round once, to the same
    // double the decimal literal gives.
    EXPECT_EQ(ReadNumber("&O" + std::string(20, '7')), 1152921504606846975.0);
    // This is 2^53 - 1, the largest integer below which every integer is exact in a double.
    EXPECT_EQ(ReadNumber("&H1FFFFFFFFFFFFF"), 9007199254740991.0);
}

// Integral inputs come back unchanged, including 2^52 + 1 and the infinities. The -0.5 case passes
// whether the result is 0 or -0, since the two compare equal.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    const struct {
        // clang-format off
        double in, out;
    } cases[] = {
        {2.5, 2}, {3.5, 4}, {0.5, 0}, {1.5, 2}, {-0.5, 0}, {-2.5, -2}, {-3.5, -4},
        {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {255.5, 256}, {59.4, 59},
        {4503599627370497.0, 4503599627370497.0}, {1e300, 1e300}, {Inf, Inf}, {-Inf, -Inf},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(RoundHalfEven(c.in), c.out);
    }
}

TEST(Display, ShowsPlainDecimals)
{
    EXPECT_EQ(ByteToText(0), "0");
    EXPECT_EQ(ByteToText(255), "255");
    EXPECT_EQ(WordToText(-1), "-1");
    EXPECT_EQ(WordToText(-32768), "-32768");
    EXPECT_EQ(WordToText(32767), "32767");
    EXPECT_EQ(WordToText(7), "7");
    EXPECT_EQ(Value24ToText(16777215), "16777215");
    EXPECT_EQ(Value24ToText(0), "0");
}

// Negative words get 65536 added: -1 becomes 65535, and -32768 becomes 32768.
TEST(WordToUnsigned, AddsTheTopBitBack)
{
    const std::pair<std::int16_t, std::int32_t> cases[] = {
        {-1, 65535}, {-32768, 32768}, {300, 300}, {0, 0}, {32767, 32767}};
    for (auto [word, value] : cases)
        EXPECT_EQ(WordToUnsigned(word), value) << word;
}

// The word's low 16 bits plus high << 16. A word given above 32767 works like its negative form:
// 0x967F with high 0x98 gives 0x98967F = 9999999, and both 65535 and -1 with high 0 give 65535.
TEST(JoinValue24, JoinsWordAndHighByte)
{
    const struct {
        std::int32_t word;
        std::uint8_t high;
        // clang-format off
        std::int32_t value;
    } cases[] = {
        {0, 5, 327680}, {-1, 0, 65535}, {-25536, 0, 40000}, {-32768, 1, 98304}, {-1, 255, 16777215},
        {0x967F, 0x98, 9999999}, {65535, 0, 65535}, {-1, 1, 131071}, {0, 0, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.word) + "/" + std::to_string(c.high));
        EXPECT_EQ(JoinValue24(c.word, c.high), c.value);
    }
}

// The word is the low 16 bits taken as signed. For example, 40000 gives 40000 - 65536 = -25536
// with high 0, and 98304 = 0x18000 gives -32768 with high 1.
TEST(SplitValue24, GivesTheSignedWordAndHighByteThatJoinBack)
{
    const struct {
        std::uint32_t value;
        std::int16_t word;
        // clang-format off
        std::uint8_t high;
    } cases[] = {
        {0, 0, 0}, {65535, -1, 0}, {65536, 0, 1}, {40000, -25536, 0}, {98304, -32768, 1},
        {9999999, static_cast<std::int16_t>(0x967F), 0x98}, {16777215, -1, 255},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Value24Parts parts = SplitValue24(c.value);
        EXPECT_EQ(parts.word, c.word);
        EXPECT_EQ(parts.high, c.high);
        EXPECT_EQ(JoinValue24(parts.word, parts.high), static_cast<std::int32_t>(c.value));
    }
}

// Low byte first: 300 = 0x012C is written as 2C 01 00.
TEST(PutValue24, WritesThreeBytesLowFirst)
{
    const struct {
        std::uint32_t value;
        // clang-format off
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {9999999, {0x7F, 0x96, 0x98}}, {0, {0, 0, 0}}, {131071, {0xFF, 0xFF, 0x01}},
        {16777215, {0xFF, 0xFF, 0xFF}}, {300, {0x2C, 0x01, 0x00}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The 0xAA guard bytes on both sides show that only the three target bytes change.
        std::vector<std::uint8_t> bytes(7, 0xAA);
        PutValue24(bytes, 2, c.value);
        EXPECT_EQ(bytes,
                  (std::vector<std::uint8_t>{0xAA, 0xAA, c.bytes[0], c.bytes[1], c.bytes[2], 0xAA, 0xAA}));
    }
    // An offset whose three bytes do not all fit changes nothing.
    std::vector<std::uint8_t> tail(4, 0xAA);
    // In a 4-byte buffer, offset 2 would need index 4 and offset 9 lies past the end. Both calls
    // are expected to leave every byte alone.
    PutValue24(tail, 2, 0);
    PutValue24(tail, 9, 0);
    EXPECT_EQ(tail, std::vector<std::uint8_t>(4, 0xAA));
}

// A text is returned only when the number it reads, rounded, falls outside 0 to the limit. For
// example, 59.6 rounds to 60 and is shown as 59, and negatives are shown as 0. Texts already in
// range give nullopt, as do texts like "5x" or "" that read in range, even when written oddly as
// "000255" or " 7".
TEST(ClampText, KeepsTheNumberWithinZeroAndTheLimit)
{
    const struct {
        std::string text;
        int limit;
        // clang-format off
        std::optional<std::string> shown;
    } cases[] = {
        {"60", 59, "59"}, {"59.4", 59, "59"}, {"1e2", 59, "59"}, {"59.6", 59, "59"}, {"&HFF", 59, "59"},
        {"-0.1", 59, "0"}, {"-5", 255, "0"}, {"-1e999", 59, "0"}, {"1e999", 255, "255"},
        {"256", 255, "255"}, {"255.5", 255, "255"},
        {"-", 59, std::nullopt}, {"abc", 59, std::nullopt}, {"5x", 59, std::nullopt}, {"", 59, std::nullopt},
        {"59", 59, std::nullopt}, {"0", 59, std::nullopt}, {"-0", 59, std::nullopt}, {"58.9", 59, std::nullopt},
        {" 7", 255, std::nullopt}, {"000255", 255, std::nullopt},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.limit));
        EXPECT_EQ(ClampText(c.text, c.limit), c.shown);
    }
}

// Texts are rounded half to even, then refused when outside the field. A byte holds 0 to 255, a
// word -32768 to 32767, and the 24-bit value 0 to 16777215. For example, 32767.5 rounds to 32768,
// which fails as a word, while -32768.5 rounds to -32768, which fits. Unreadable text becomes 0 in
// every field.
TEST(TextToField, RoundsThenRefusesWhatDoesNotFit)
{
    const struct {
        std::string text;
        std::optional<int> byte, word;
        // clang-format off
        std::optional<std::uint32_t> value24;
    } cases[] = {
        {"", 0, 0, 0}, {"abc", 0, 0, 0}, {"-", 0, 0, 0},
        {"2.5", 2, 2, 2}, {"3.5", 4, 4, 4}, {"-0.5", 0, 0, 0},
        {"255", 255, 255, 255}, {"255.5", std::nullopt, 256, 256}, {"256", std::nullopt, 256, 256},
        {"-1", std::nullopt, -1, std::nullopt}, {"&HFF", 255, 255, 255},
        {"32767", std::nullopt, 32767, 32767}, {"32767.5", std::nullopt, std::nullopt, 32768},
        {"-32768", std::nullopt, -32768, std::nullopt}, {"-32768.5", std::nullopt, -32768, std::nullopt},
        {"-32769", std::nullopt, std::nullopt, std::nullopt}, {"&HFFFF", std::nullopt, std::nullopt, 65535},
        {"16777215", std::nullopt, std::nullopt, 16777215}, {"16777216", std::nullopt, std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt, std::nullopt}, {"-1e999", std::nullopt, std::nullopt, std::nullopt},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto byte = TextToByte(c.text);
        const auto word = TextToWord(c.text);
        // Both results are widened to optional<int> so they compare with the table's entries.
        EXPECT_EQ(byte ? std::optional<int>(*byte) : std::nullopt, c.byte);
        EXPECT_EQ(word ? std::optional<int>(*word) : std::nullopt, c.word);
        EXPECT_EQ(TextToValue24(c.text), c.value24);
    }
}

// Out-of-range readings go to the nearer bound of the field. For example, 255.5 rounds to 256,
// which becomes 255 as a byte but stays 256 as a word.
TEST(TextToField, ClampedFormsTakeTheNearestValueThatFits)
{
    const struct {
        std::string text;
        std::uint8_t byte;
        std::int16_t word;
        // clang-format off
        std::uint32_t value24;
    } cases[] = {
        {"7", 7, 7, 7}, {"abc", 0, 0, 0}, {"300", 255, 300, 300}, {"-5", 0, -5, 0},
        {"40000", 255, 32767, 40000}, {"-40000", 0, -32768, 0}, {"99999999", 255, 32767, 16777215},
        {"1e999", 255, 32767, 16777215}, {"-1e999", 0, -32768, 0}, {"255.5", 255, 256, 256},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToByteClamped(c.text), c.byte);
        EXPECT_EQ(TextToWordClamped(c.text), c.word);
        EXPECT_EQ(TextToValue24Clamped(c.text), c.value24);
    }
}

// Only decimal digits at the start, within the first `chars` characters, are read. For example,
// "176-Goggles" with 2 gives 17. A leading space or no digit gives 0, a text shorter than `chars`
// is read whole, and 999 comes out as 255.
TEST(EntryId, ReadsTheLeadingDecimalId)
{
    const struct {
        std::string text;
        std::size_t chars;
        // clang-format off
        std::uint8_t id;
    } cases[] = {
        {"176-Goggles", 3, 176}, {"5-Steal", 3, 5}, {"32-Normal", 2, 32}, {"255-Empty", 3, 255},
        {"176-Goggles", 2, 17}, {"12", 10, 12}, {"-Nothing", 3, 0}, {"", 3, 0}, {"Fight", 3, 0},
        {"999", 3, 255}, {" 5-x", 3, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + "/" + std::to_string(c.chars));
        EXPECT_EQ(EntryId(c.text, c.chars), c.id);
    }
}

}  // namespace
}  // namespace tessaril
