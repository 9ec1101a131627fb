#pragma once
// Where every value lives in the console's work RAM (128 KiB, bank 7E first), which every
// emulator's save state holds somewhere (formats/state_formats.h finds it). The editor knows
// nothing else of the state: the rest of it is carried through untouched. All positions are
// 0-based addresses in work RAM; numbers are little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessaril::layout {

// A field of a contiguous run of equally spaced values: `count` values, `step` bytes apart.
struct Run {
    std::size_t first;
    std::size_t count;
    std::size_t step;
    constexpr std::size_t at(std::size_t index) const { return first + step * index; }
};

// ---- Character slots -------------------------------------------------------------------
// 16 records of 36 bytes, 37 bytes apart: the 37th byte of each stretch belongs to the
// emulator and is never read or written.
inline constexpr std::size_t SlotCount = 16;
inline constexpr std::size_t SlotBase = 0x1601;  // record of slot 1
inline constexpr std::size_t SlotStride = 37;
inline constexpr std::size_t RecordSize = 36;
// Slots are numbered 1 to 16, as the character tabs are.
inline constexpr std::size_t slotOffset(std::size_t slot)
{
    return SlotBase + SlotStride * (slot - 1);
}

// Fields of a record, counted from the record's start.
namespace record {
inline constexpr std::size_t Face = 0;
inline constexpr std::size_t Name = 1;
inline constexpr std::size_t NameLength = 6;
inline constexpr std::size_t Level = 7;
inline constexpr std::size_t HPL = 8;  // words from here to ExpLow
inline constexpr std::size_t HPR = 10;
inline constexpr std::size_t MPL = 12;
inline constexpr std::size_t MPR = 14;
inline constexpr std::size_t ExpLow = 16;  // with ExpHigh one 24-bit experience
inline constexpr std::size_t ExpHigh = 18;
inline constexpr std::size_t StatusA = 19;
inline constexpr std::size_t StatusB = 20;
inline constexpr std::size_t Commands = 21;
inline constexpr std::size_t CommandCount = 4;
inline constexpr std::size_t Vigor = 25;
inline constexpr std::size_t Speed = 26;
inline constexpr std::size_t Stamina = 27;
inline constexpr std::size_t MPower = 28;
inline constexpr std::size_t Unshown = 29;  // shown nowhere, carried unchanged
inline constexpr std::size_t LHand = 30;
inline constexpr std::size_t RHand = 31;
inline constexpr std::size_t Helmet = 32;
inline constexpr std::size_t Armor = 33;
inline constexpr std::size_t Relic1 = 34;
inline constexpr std::size_t Relic2 = 35;
static_assert(Name + NameLength == Level && Commands + CommandCount == Vigor);
static_assert(Relic2 + 1 == RecordSize, "the record is packed, 36 bytes");
}  // namespace record

// ---- Party-wide values -----------------------------------------------------------------
// A 24-bit value is a word followed by its high byte.
inline constexpr std::size_t Money = 0x1860;
inline constexpr std::size_t Steps = 0x1866;
inline constexpr std::size_t PlayHours = 0x021B;
inline constexpr std::size_t PlayMinutes = 0x021C;
inline constexpr std::size_t PlaySeconds = 0x021D;
// Battle values of the four party members and six enemies, as words unless noted.
inline constexpr Run BattleHP{0x2E78, 4, 2};
inline constexpr Run BattleHPCopy{0x3BF4, 4, 2};  // the game's second copy: written, never read
inline constexpr Run EnemyHP{0x3BFC, 6, 2};
inline constexpr Run BattleMP{0x3C08, 4, 2};
inline constexpr Run BattleTimer{0x3217, 4, 2};  // single bytes; the bytes between are not ours
inline constexpr std::size_t LockeClothes = 0x1EA0;
inline constexpr std::size_t MorphPower = 0x3F31;
inline constexpr std::size_t Coarl = 0x1FD0;

// ---- Grant areas: written by a save when asked, never read -----------------------------
inline constexpr std::size_t AirshipFlag = 0x1EB7;
inline constexpr std::size_t AirshipSpot = 0x1F62;
inline constexpr std::size_t AirshipSpotLength = 2;
// Where the party stands on the map: two bytes with one foreign byte between them.
inline constexpr std::array<std::size_t, 2> CharacterSpot{0x00E0, 0x00E2};
inline constexpr std::size_t InventorySlots = 256;
inline constexpr std::size_t ItemIds = 0x1869;     // one id per inventory slot
inline constexpr std::size_t ItemCounts = 0x1969;  // one count per inventory slot
inline constexpr std::size_t EsperMask = 0x1A69;
inline constexpr std::size_t EsperMaskLength = 4;
inline constexpr Run SpellTable{0x1A6E, 12, 54};  // one row of spell bytes per character
inline constexpr std::size_t SpellRowLength = 54;
inline constexpr std::size_t SwdTechMask = 0x1CF7;
inline constexpr std::size_t BlitzMask = 0x1D28;
inline constexpr std::size_t LoreMask = 0x1D29;
inline constexpr std::size_t LoreMaskLength = 2;
inline constexpr std::size_t RageMask = 0x1D2B;
inline constexpr std::size_t RageMaskLength = 33;
inline constexpr std::size_t DanceMask = 0x1D4C;
inline constexpr std::size_t RareItemMask = 0x1EBA;
inline constexpr std::size_t RareItemMaskLength = 3;

// The highest byte the editor touches, and so the shortest work RAM that holds every value.
inline constexpr std::size_t LastByte = MorphPower;
inline constexpr std::size_t RequiredLength = LastByte + 1;

// ---- Checks of the table above ---------------------------------------------------------
struct Area {
    std::size_t first;
    std::size_t length;
};

// Every stretch of bytes that a load or a save touches.
// clang-format off
inline constexpr std::array<Area, 31> Areas{{
    {slotOffset(1), SlotStride * (SlotCount - 1) + RecordSize},
    {Money, 3},
    {Steps, 3},
    {PlayHours, 1},
    {PlayMinutes, 1},
    {PlaySeconds, 1},
    {BattleHP.first, BattleHP.count * BattleHP.step},
    {BattleHPCopy.first, BattleHPCopy.count * BattleHPCopy.step},
    {EnemyHP.first, EnemyHP.count * EnemyHP.step},
    {BattleMP.first, BattleMP.count * BattleMP.step},
    {BattleTimer.at(0), 1},
    {BattleTimer.at(1), 1},
    {BattleTimer.at(2), 1},
    {BattleTimer.at(3), 1},
    {LockeClothes, 1},
    {MorphPower, 1},
    {Coarl, 1},
    {AirshipFlag, 1},
    {AirshipSpot, AirshipSpotLength},
    {CharacterSpot[0], 1},
    {CharacterSpot[1], 1},
    {ItemIds, InventorySlots},
    {ItemCounts, InventorySlots},
    {EsperMask, EsperMaskLength},
    {SpellTable.first, SpellTable.count * SpellRowLength},
    {SwdTechMask, 1},
    {BlitzMask, 1},
    {LoreMask, LoreMaskLength},
    {RageMask, RageMaskLength},
    {DanceMask, 1},
    {RareItemMask, RareItemMaskLength},
}};
// clang-format on

constexpr bool areasApart()
{
    for (std::size_t i = 0; i < Areas.size(); ++i)
        for (std::size_t j = i + 1; j < Areas.size(); ++j)
            if (Areas[i].first < Areas[j].first + Areas[j].length &&
                Areas[j].first < Areas[i].first + Areas[i].length)
                return false;
    return true;
}
constexpr bool areasWithin(std::size_t length)
{
    for (const Area& area : Areas)
        if (area.first + area.length > length)
            return false;
    return true;
}
static_assert(areasApart(), "no two values share a byte");
static_assert(areasWithin(RequiredLength), "every value lies before the end of the shortest work RAM");
static_assert(SpellTable.step == SpellRowLength);
static_assert(slotOffset(16) == 0x182C && slotOffset(3) + record::Level == 0x1652);
static_assert(SpellTable.at(6) == 0x1BB2);
static_assert(RequiredLength == 0x3F32);

// ---- Byte order ------------------------------------------------------------------------
// Words are stored low byte first.
inline std::uint16_t readWord(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
inline void writeWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace tessaril::layout
