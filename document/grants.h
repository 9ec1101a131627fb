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

// Numbered as the item options of the Items page.
enum class ItemChoice {
    AllItems = 0,
    WeaponsAndTools = 1,
    HelmetsShieldsArmours = 2,
    Relics = 3,
    NormalItems = 4,
    Unchanged = 5,
    ClearOut = 6,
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
