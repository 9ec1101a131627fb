#pragma once
// Where every value lives in the console's work RAM (128 KiB, bank 7E first), which every
// emulator's save state holds somewhere (formats/state_formats.h finds it). The editor knows
// nothing else of the state: the rest of it is carried through untouched. All positions are
// 0-based addresses in work RAM; numbers are little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "document/numeric.h"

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

// ---- Every value by name -----------------------------------------------------------------
// The values a load reads and a save writes, one row each: reading, writing, the command
// line's dump, diff, set and copy all go through these rows. A name is the value's dotted path
// under "party" or under each of "characters.1" to "characters.16"; a field of several values
// (a run) numbers them from 1 after its name ("party.battle.hp.2").
enum class Width : std::uint8_t {
    Byte,     // unsigned
    Word,     // signed, two's complement
    Value24,  // a word and its high byte, unsigned
    Text,     // NameLength bytes of the game's text encoding
};
// The fixed list whose entries a value's ids stand for (document/catalogues.h).
enum class List : std::uint8_t { None, Portraits, Commands, Weapons, Helmets, Armors, Relics, Clothes };

// The numbers a field of each width holds (document/numeric.h).
using Limits = FieldRange;
inline constexpr Limits ByteLimits = ByteRange;
inline constexpr Limits WordLimits = WordRange;
inline constexpr Limits Value24Limits = Value24Range;
inline constexpr Limits TextLimits{0, record::NameLength};  // characters

struct Field {
    std::string_view name;
    std::size_t address;  // of its first value: in work RAM, or in the record for a record's field
    Width width;
    Limits limits;
    List list = List::None;
    std::size_t count = 1;  // values in the run
    std::size_t step = 0;   // bytes from one value of the run to the next
    std::size_t copy = 0;   // the run's second copy: written with the same values, never read; 0: none
    constexpr std::size_t at(std::size_t index) const { return address + step * index; }
    constexpr std::size_t bytes() const
    {
        switch (width) {
        case Width::Byte: return 1;
        case Width::Word: return 2;
        case Width::Value24: return 3;
        case Width::Text: return record::NameLength;
        }
        return 0;
    }
};

// clang-format off
inline constexpr std::array PartyFields{
    Field{"money",             Money,              Width::Value24, Value24Limits},
    Field{"steps",             Steps,              Width::Value24, Value24Limits},
    Field{"play_time.hours",   PlayHours,          Width::Byte,    ByteLimits},
    Field{"play_time.minutes", PlayMinutes,        Width::Byte,    ByteLimits},
    Field{"play_time.seconds", PlaySeconds,        Width::Byte,    ByteLimits},
    Field{"battle.hp",         BattleHP.first,     Width::Word,    WordLimits, List::None, BattleHP.count, BattleHP.step, BattleHPCopy.first},
    Field{"battle.mp",         BattleMP.first,     Width::Word,    WordLimits, List::None, BattleMP.count, BattleMP.step},
    Field{"battle.timer",      BattleTimer.first,  Width::Byte,    ByteLimits, List::None, BattleTimer.count, BattleTimer.step},
    Field{"enemies.hp",        EnemyHP.first,      Width::Word,    WordLimits, List::None, EnemyHP.count, EnemyHP.step},
    Field{"morph_power",       MorphPower,         Width::Byte,    ByteLimits},
    Field{"coarl",             Coarl,              Width::Byte,    ByteLimits},
    Field{"locke_clothes",     LockeClothes,       Width::Byte,    ByteLimits, List::Clothes},
};

// The values of a character record, at their places in the record. The byte no page shows
// (record::Unshown) is no value: it goes back to the file as it came.
inline constexpr std::array RecordFields{
    Field{"name",                    record::Name,     Width::Text,    TextLimits},
    Field{"face",                    record::Face,     Width::Byte,    ByteLimits, List::Portraits},
    Field{"level",                   record::Level,    Width::Byte,    ByteLimits},
    Field{"hp",                      record::HPL,      Width::Word,    WordLimits},
    Field{"max_hp",                  record::HPR,      Width::Word,    WordLimits},
    Field{"mp",                      record::MPL,      Width::Word,    WordLimits},
    Field{"max_mp",                  record::MPR,      Width::Word,    WordLimits},
    Field{"experience",              record::ExpLow,   Width::Value24, Value24Limits},
    Field{"status",                  record::StatusA,  Width::Byte,    ByteLimits, List::None, 2, 1},
    Field{"commands",                record::Commands, Width::Byte,    ByteLimits, List::Commands, record::CommandCount, 1},
    Field{"statistics.vigor",        record::Vigor,    Width::Byte,    ByteLimits},
    Field{"statistics.speed",        record::Speed,    Width::Byte,    ByteLimits},
    Field{"statistics.stamina",      record::Stamina,  Width::Byte,    ByteLimits},
    Field{"statistics.magic_power",  record::MPower,   Width::Byte,    ByteLimits},
    Field{"equipment.left_hand",     record::LHand,    Width::Byte,    ByteLimits, List::Weapons},
    Field{"equipment.right_hand",    record::RHand,    Width::Byte,    ByteLimits, List::Weapons},
    Field{"equipment.helmet",        record::Helmet,   Width::Byte,    ByteLimits, List::Helmets},
    Field{"equipment.armor",         record::Armor,    Width::Byte,    ByteLimits, List::Armors},
    Field{"equipment.relic_1",       record::Relic1,   Width::Byte,    ByteLimits, List::Relics},
    Field{"equipment.relic_2",       record::Relic2,   Width::Byte,    ByteLimits, List::Relics},
};
// clang-format on
static_assert(record::ExpHigh == record::ExpLow + 2 && record::StatusB == record::StatusA + 1,
              "experience and the status bytes are read as runs");

// How many numbers the party fields hold, and where each field's first one stands among them.
template <std::size_t N>
constexpr std::size_t valueCount(const std::array<Field, N>& fields)
{
    std::size_t n = 0;
    for (const Field& field : fields)
        n += field.count;
    return n;
}
inline constexpr std::size_t PartyValueCount = valueCount(PartyFields);

// The place among the party's numbers of the value at work-RAM `address`; PartyValueCount
// when no party value starts there.
constexpr std::size_t partyValueAt(std::size_t address)
{
    std::size_t index = 0;
    for (const Field& field : PartyFields)
        for (std::size_t i = 0; i < field.count; ++i, ++index)
            if (field.at(i) == address)
                return index;
    return PartyValueCount;
}

// Every row's values lie in the areas above, and a record's within the record.
constexpr bool fieldsWithinAreas()
{
    for (const Field& field : PartyFields)
        for (std::size_t i = 0; i < field.count; ++i) {
            bool inside = false;
            for (const Area& area : Areas)
                inside = inside || (field.at(i) >= area.first &&
                                    field.at(i) + field.bytes() <= area.first + area.length);
            if (!inside)
                return false;
        }
    for (const Field& field : RecordFields)
        if (field.at(field.count - 1) + field.bytes() > RecordSize)
            return false;
    return true;
}
static_assert(fieldsWithinAreas(), "every named value lies where a load reads and a save writes");
static_assert(partyValueAt(BattleTimer.at(3)) < PartyValueCount &&
              partyValueAt(BattleHPCopy.first) == PartyValueCount);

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
