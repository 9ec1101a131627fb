#pragma once
// The game's values in a save state, as numbers: the sixteen character records and the
// party-wide values of layout::PartyFields. The window's pages and the command line fill and
// read it; how a state file is found, read and written is save_state.h's part.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/character_record.h"
#include "document/expected.h"
#include "document/grants.h"
#include "document/layout.h"

namespace tessaril {

// The party-wide values, one number for each value of layout::PartyFields in the table's order.
struct PartyValues {
    std::array<std::int32_t, layout::PartyValueCount> Values{};

    // The value that starts at this work-RAM address (layout::Money, layout::BattleHP.at(2)...).
    std::int32_t& operator[](std::size_t address);
    std::int32_t operator[](std::size_t address) const;

    friend bool operator==(const PartyValues&, const PartyValues&) = default;
};

struct GameState {
    CharacterSlots Slots{};
    PartyValues Party{};

    friend bool operator==(const GameState&, const GameState&) = default;
};

// What a save writes: the values, and the grants asked for.
struct SaveRequest : GameState {
    GrantChoices Grants{};
    // The clothes byte stays as the file holds it (the window's list shows no entry).
    bool KeepClothes = false;
};

// The values in work RAM (at least layout::RequiredLength bytes of it). The game's second copy
// of the battle hit points is not read: a save overwrites it.
GameState ReadState(std::span<const std::uint8_t> workRam);
// Writes the request into work RAM (at least layout::RequiredLength bytes of it): the records
// whole, every party value (the battle hit points into both copies) and the grants. A party
// value outside its field's limits is refused, naming it, and then nothing changes.
Status ApplySave(std::span<std::uint8_t> workRam, const SaveRequest& request);

// ---- Values by name ---------------------------------------------------------------------

// One value: a row of the tables, the character slot (1 to 16; 0 for a party value) and its
// place in the row's run.
struct ValueRef {
    const layout::Field* field = nullptr;
    std::size_t slot = 0;
    std::size_t index = 0;

    std::string name() const;       // "characters.3.level", "party.battle.hp.2"
    std::size_t address() const;    // of its first byte in work RAM
    layout::Limits limits() const;  // for a list, an id; for the name, its length
};

// Every value the editor knows, in the order of the dump: the characters by slot, then the
// party.
const std::vector<ValueRef>& AllValues();
// The values a dotted name stands for: one value ("party.money", "characters.3.commands.2"),
// or all those below it ("characters.3", "party.battle"). Slots and runs count from 1.
Expected<std::vector<ValueRef>> FindValues(std::string_view name);

// The values' part of work RAM (layout::RequiredLength bytes) holding `state` as a save writes
// it, every other byte 0; ReadState of it gives `state` back.
std::vector<std::uint8_t> ValueBytes(const GameState& state);
// A value's bytes in work RAM.
std::span<const std::uint8_t> BytesOf(std::span<const std::uint8_t> workRam, const ValueRef& value);
std::span<std::uint8_t> BytesOf(std::span<std::uint8_t> workRam, const ValueRef& value);
// A number's value (not the name's text) as it is stored.
std::int32_t NumberOf(std::span<const std::uint8_t> workRam, const ValueRef& value);
// Stores a number that fits the value's limits; refuses, naming it and its limits, one that
// does not, and then changes nothing.
Status PutNumber(std::span<std::uint8_t> workRam, const ValueRef& value, std::int64_t number);
// A name's text (Windows-1252 code page), up to its first blank.
std::string NameText(std::span<const std::uint8_t> nameBytes);
// Stores a name of at most six characters of the code page; refuses a longer one.
Status PutName(std::span<std::uint8_t> workRam, const ValueRef& value, std::string_view codePageText);

// The list entry ("176-Goggles") that stands for an id; empty when the list has none.
std::string_view EntryOf(layout::List list, std::int32_t id);

}  // namespace tessaril
