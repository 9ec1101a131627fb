// A record is 36 bytes in field order, words low byte first, read and written whole.
#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "document/character_record.h"

namespace tessaril {
namespace {

// Byte i holds 0x80 + i, so each field's value shows which offset it came from. Every word's high
// byte has its top bit set, which checks that words are read as signed.
TEST(CharacterRecord, ReadsEachFieldFromItsBytes)
{
    std::array<std::uint8_t, 36> bytes;
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0x80});  // 0x80, 0x81, ... : every word negative
    const CharacterRecord r = CharacterRecord::FromBytes(bytes);

    EXPECT_EQ(r.Face, 0x80);
    EXPECT_EQ(r.Name, (std::array<std::uint8_t, 6>{0x81, 0x82, 0x83, 0x84, 0x85, 0x86}));
    EXPECT_EQ(r.Level, 0x87);
    // Low byte first: offsets 8 and 9 hold 0x88 and 0x89, giving 0x8988.
    EXPECT_EQ(r.HPL, static_cast<std::int16_t>(0x8988));
    EXPECT_EQ(r.HPR, static_cast<std::int16_t>(0x8B8A));
    EXPECT_EQ(r.MPL, static_cast<std::int16_t>(0x8D8C));
    EXPECT_EQ(r.MPR, static_cast<std::int16_t>(0x8F8E));
    EXPECT_EQ(r.ExpLow, static_cast<std::int16_t>(0x9190));
    EXPECT_EQ(r.ExpHigh, 0x92);
    EXPECT_EQ(r.StatusA, 0x93);
    EXPECT_EQ(r.StatusB, 0x94);
    EXPECT_EQ(r.Commands, (std::array<std::uint8_t, 4>{0x95, 0x96, 0x97, 0x98}));
    EXPECT_EQ(r.Vigor, 0x99);
    EXPECT_EQ(r.Speed, 0x9A);
    EXPECT_EQ(r.Stamina, 0x9B);
    EXPECT_EQ(r.MPower, 0x9C);
    EXPECT_EQ(r.Unshown, 0x9D);
    EXPECT_EQ(r.LHand, 0x9E);
    EXPECT_EQ(r.RHand, 0x9F);
    EXPECT_EQ(r.Helmet, 0xA0);
    EXPECT_EQ(r.Armor, 0xA1);
    EXPECT_EQ(r.Relic1, 0xA2);
    EXPECT_EQ(r.Relic2, 0xA3);
}

// Adding i * 97 gives 36 different bytes for each seed, because 97 is odd. The output is
// pre-filled with 0x5A, so any byte ToBytes fails to write stays 0x5A and the comparison fails.
TEST(CharacterRecord, WritesBackTheSameBytes)
{
    // Several byte patterns, including words with the top bit set and the blank in names.
    for (std::uint8_t seed : {0x00, 0x37, 0x80, 0xFF}) {
        SCOPED_TRACE(seed);
        std::array<std::uint8_t, 36> in;
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<std::uint8_t>(seed + i * 97);
        std::array<std::uint8_t, 36> out;
        out.fill(0x5A);
        CharacterRecord::FromBytes(in).ToBytes(out);
        EXPECT_EQ(out, in);
    }
}

// A default record is expected to write zeros everywhere except the fields set here. The 0x5A
// pre-fill catches any unwritten byte.
TEST(CharacterRecord, WritesEachFieldToItsBytes)
{
    CharacterRecord r;
    r.Level = 45;
    r.HPL = -1;
    r.MPR = 300;
    r.ExpLow = static_cast<std::int16_t>(0x967F);
    r.ExpHigh = 0x98;
    r.Commands = {1, 2, 3, 4};
    r.Relic2 = 0xE6;
    std::array<std::uint8_t, 36> out;
    out.fill(0x5A);
    r.ToBytes(out);
    std::array<std::uint8_t, 36> expected{};
    expected[7] = 45;
    expected[8] = expected[9] = 0xFF;
    // MPR = 300 = 0x012C, written low byte first at offsets 14 and 15.
    expected[14] = 0x2C;
    expected[15] = 0x01;
    expected[16] = 0x7F;
    expected[17] = 0x96;
    expected[18] = 0x98;
    // The four command bytes sit at offsets 21 to 24, right after the status bytes at 19 and 20.
    expected[21] = 1, expected[22] = 2, expected[23] = 3, expected[24] = 4;
    expected[35] = 0xE6;
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace tessaril
