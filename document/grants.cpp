#include "document/grants.h"

#include <algorithm>
#include <array>

#include "document/layout.h"

namespace tessaril {

namespace {

static_assert(std::tuple_size_v<decltype(GrantChoices::Spells)> == layout::SpellTable.count);
static_assert(layout::CharacterSpot.size() == layout::AirshipSpotLength);

constexpr std::uint8_t AllSet = 0xFF;     // every skill, esper or spell of a mask learnt
constexpr std::uint8_t EmptyItem = 0xFF;  // item id of an empty inventory slot
constexpr std::uint8_t FullStack = 99;    // the most of one item the inventory holds
constexpr std::uint8_t AirshipOn = 2;
constexpr std::uint8_t AirshipOff = 0;
// Bits of every rare item the game knows; the last byte's upper bits are unused.
constexpr std::array<std::uint8_t, layout::RareItemMaskLength> AllRareItems{0xC7, 0xFF, 0x0F};

// A run of item ids that goes into consecutive inventory slots, each with a full stack.
struct IdRun {
    unsigned first;
    unsigned last;
};

struct InventoryFill {
    bool clearFirst;
    std::array<IdRun, 2> runs;
    std::size_t runCount;
};

// Ids 0..89 are weapons, 90..162 helmets, shields and armour, 163..175 tools,
// 176..230 relics and 231..254 the normal items. Runs follow one another from slot 0.
constexpr InventoryFill fillFor(ItemChoice choice)
{
    switch (choice) {
    case ItemChoice::AllItems: return {false, {{{0, 255}}}, 1};  // slot n gets id n
    case ItemChoice::WeaponsAndTools: return {true, {{{0, 89}, {163, 175}}}, 2};
    case ItemChoice::HelmetsShieldsArmours: return {true, {{{90, 162}}}, 1};
    case ItemChoice::Relics: return {true, {{{176, 230}}}, 1};
    case ItemChoice::NormalItems: return {true, {{{231, 254}}}, 1};
    case ItemChoice::ClearOut: return {true, {}, 0};
    case ItemChoice::Unchanged: break;
    }
    return {false, {}, 0};
}

void fill(std::span<std::uint8_t> bytes, std::size_t first, std::size_t length, std::uint8_t value)
{
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(first), length, value);
}

void grantAirship(std::span<std::uint8_t> bytes, AirshipChoice choice)
{
    if (choice == AirshipChoice::Activate) {
        // The airship lands where the party stands. Nothing a save writes overlaps that
        // spot, so these are the bytes the file held before the save.
        bytes[layout::AirshipFlag] = AirshipOn;
        for (std::size_t i = 0; i < layout::AirshipSpotLength; ++i)
            bytes[layout::AirshipSpot + i] = bytes[layout::CharacterSpot[i]];
    } else if (choice == AirshipChoice::Deactivate) {
        bytes[layout::AirshipFlag] = AirshipOff;
        fill(bytes, layout::AirshipSpot, layout::AirshipSpotLength, 0);
    }
}

void grantInventory(std::span<std::uint8_t> bytes, ItemChoice choice)
{
    const InventoryFill plan = fillFor(choice);
    if (plan.clearFirst) {
        fill(bytes, layout::ItemIds, layout::InventorySlots, EmptyItem);
        fill(bytes, layout::ItemCounts, layout::InventorySlots, 0);
    }
    std::size_t slot = 0;
    for (std::size_t r = 0; r < plan.runCount; ++r) {
        for (unsigned id = plan.runs[r].first; id <= plan.runs[r].last; ++id, ++slot) {
            bytes[layout::ItemIds + slot] = static_cast<std::uint8_t>(id);
            bytes[layout::ItemCounts + slot] = FullStack;
        }
    }
}

bool fits(std::span<std::uint8_t> bytes)
{
    return bytes.size() >= layout::RequiredLength;
}

}  // namespace

void SaveGrants(std::span<std::uint8_t> bytes, const GrantChoices& grants)
{
    if (!fits(bytes))
        return;
    grantAirship(bytes, grants.Airship);

    // Whole skill sets: every bit of the set's mask.
    if (grants.Blitz)
        bytes[layout::BlitzMask] = AllSet;
    if (grants.Dances)
        bytes[layout::DanceMask] = AllSet;
    if (grants.Espers)
        fill(bytes, layout::EsperMask, layout::EsperMaskLength, AllSet);
    if (grants.Rages)
        fill(bytes, layout::RageMask, layout::RageMaskLength, AllSet);
    if (grants.Lores)
        fill(bytes, layout::LoreMask, layout::LoreMaskLength, AllSet);
    if (grants.SwdTechs)
        bytes[layout::SwdTechMask] = AllSet;

    grantInventory(bytes, grants.Items);

    for (std::size_t row = 0; row < layout::SpellTable.count; ++row)
        if (grants.Spells[row])
            fill(bytes, layout::SpellTable.at(row), layout::SpellRowLength, AllSet);

    if (grants.RareItems)
        std::copy(AllRareItems.begin(), AllRareItems.end(), bytes.begin() + layout::RareItemMask);
}

}  // namespace tessaril
