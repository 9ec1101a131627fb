#pragma once
// The character page's state: the 16 slots, the record being edited and the selection.

#include <cstdint>

#include "document/character_record.h"

namespace tessaril {

struct EditorState {
    CharacterSlots Slots{};              // Slots[k - 1] is slot k, shown by tab k
    CharacterRecord Working{};           // the record the page edits
    std::uint8_t SelectedCharacter = 0;  // 0 before the first load, else 1..16
    bool JustLoaded = false;             // set by a load: the next selection drops Working

    CharacterRecord& slot(int k) { return Slots[static_cast<std::size_t>(k - 1)]; }
};

}  // namespace tessaril
