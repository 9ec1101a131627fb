#pragma once
// One character slot of the save state: 36 bytes, read and written whole.

#include <array>
#include <cstdint>
#include <span>

#include "document/layout.h"

namespace tessaril {

struct CharacterRecord {
    std::uint8_t Face = 0;
    std::array<std::uint8_t, layout::record::NameLength> Name{};  // GameText bytes, carried unchanged
    std::uint8_t Level = 0;
    std::int16_t HPL = 0;
    std::int16_t HPR = 0;
    std::int16_t MPL = 0;
    std::int16_t MPR = 0;
    std::int16_t ExpLow = 0;
    std::uint8_t ExpHigh = 0;
    std::uint8_t StatusA = 0;
    std::uint8_t StatusB = 0;
    std::array<std::uint8_t, layout::record::CommandCount> Commands{};
    std::uint8_t Vigor = 0;
    std::uint8_t Speed = 0;
    std::uint8_t Stamina = 0;
    std::uint8_t MPower = 0;
    std::uint8_t Unshown = 0;  // no page shows it; it goes back to the file as it came
    std::uint8_t LHand = 0;
    std::uint8_t RHand = 0;
    std::uint8_t Helmet = 0;
    std::uint8_t Armor = 0;
    std::uint8_t Relic1 = 0;
    std::uint8_t Relic2 = 0;

    static constexpr std::size_t Size = layout::RecordSize;

    static CharacterRecord FromBytes(std::span<const std::uint8_t, Size> bytes);
    void ToBytes(std::span<std::uint8_t, Size> bytes) const;

    friend bool operator==(const CharacterRecord&, const CharacterRecord&) = default;
};

using CharacterSlots = std::array<CharacterRecord, layout::SlotCount>;  // index 0 is slot 1

}  // namespace tessaril
