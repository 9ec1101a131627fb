#pragma once
// The one-shot grants of the party pages: what the user chose, and what a save writes for it.
// No two grants write the same byte, and none of them overlaps another value a save writes,
// so they are applied in one go.

#include <array>
#include <cstdint>
#include <span>

#include "document/layout.h"

namespace tessaril {

enum class AirshipChoice { Unchanged, Activate, Deactivate };

// What a save does to the inventory: nothing, a fill with 99 of each item of a class, or a
// clear-out.
enum class ItemChoice {
    Unchanged,
    AllItems,
    WeaponsAndTools,
    HelmetsShieldsArmours,
    Relics,
    NormalItems,
    ClearOut,
};

struct GrantChoices {
    AirshipChoice Airship = AirshipChoice::Unchanged;
    bool Blitz = false;
    bool Dances = false;
    bool Espers = false;
    bool Rages = false;
    bool Lores = false;
    bool SwdTechs = false;
    ItemChoice Items = ItemChoice::Unchanged;
    std::array<bool, layout::SpellTable.count> Spells{};
    bool RareItems = false;
};

// Airship, skill sets, inventory fill, spell rows and rare items. Expects bytes that hold
// every offset of the layout; a shorter span is left alone.
void SaveGrants(std::span<std::uint8_t> bytes, const GrantChoices& grants);

}  // namespace tessaril
