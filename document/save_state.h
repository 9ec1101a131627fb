#pragma once
// Loading and writing a save state: one read of the file, and a save that lands whole or not at all.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/character_record.h"
#include "document/expected.h"

namespace tessaril {

// The party-wide values as the texts of the fields that show them.
struct PartyTexts {
    std::string Money;
    std::string Steps;
    std::string Hours;
    std::string Minutes;
    std::string Seconds;
    std::array<std::string, 4> BattleHP;
    std::array<std::string, 4> BattleMP;
    std::array<std::string, 4> BattleTimer;
    std::array<std::string, 6> EnemyHP;
    std::string Morph;
    std::string Coarl;

    friend bool operator==(const PartyTexts&, const PartyTexts&) = default;
};

struct LoadedState {
    CharacterSlots Slots;
    PartyTexts Party;
    // Entry of the clothes list ("32-Normal", "40-Soldier", "48-Merchant") for the clothes
    // byte, or nothing: the list is then left as it is.
    std::optional<int> LockeClothesEntry;
};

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
    std::array<bool, 12> Spells{};
    bool RareItems = false;
};

struct SaveRequest {
    CharacterSlots Slots;
    PartyTexts Party;
    std::string LockeClothesText;  // the clothes list's text; empty: the byte is not written
    GrantChoices Grants;
};

// Reads the file once. Fails, naming the file and the reason, when it cannot be read
// or is too short to hold every value the editor knows.
Expected<LoadedState> LoadSaveState(const std::string& fileName);
LoadedState ReadState(std::span<const std::uint8_t> bytes);  // bytes hold every listed offset
// The loader's part after the read: refuses bytes too short to hold every value, naming
// fileName, and otherwise yields what ReadState yields.
Expected<LoadedState> ParseSaveState(std::span<const std::uint8_t> bytes, const std::string& fileName);

// Checks every text, reads the file as it stands, applies all changes in memory and replaces
// the file whole (same length, same permissions). Nothing is written when anything fails.
Status WriteSaveState(const std::string& fileName, const SaveRequest& request);
// The in-memory part of the save: refuses a text that does not fit its field.
Status ApplySave(std::vector<std::uint8_t>& bytes, const SaveRequest& request);
// The one-shot grants, in the order the file gets them.
void SaveGrants(std::span<std::uint8_t> bytes, const GrantChoices& grants);

}  // namespace tessaril
