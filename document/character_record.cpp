#include "document/character_record.h"

#include <algorithm>

#include "document/layout.h"

namespace tessaril {

namespace {
namespace rec = layout::record;

// The record's words are two's complement in the file; memory holds them signed.
std::int16_t signedWord(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(layout::readWord(bytes, offset));
}
}  // namespace

static_assert(CharacterRecord::Size == layout::RecordSize);

CharacterRecord CharacterRecord::FromBytes(std::span<const std::uint8_t, Size> bytes)
{
    CharacterRecord r;
    r.Face = bytes[rec::Face];
    // The name stays in the game's own encoding; the page decodes it for display.
    std::copy_n(bytes.begin() + rec::Name, rec::NameLength, r.Name.begin());
    r.Level = bytes[rec::Level];
    r.HPL = signedWord(bytes, rec::HPL);
    r.HPR = signedWord(bytes, rec::HPR);
    r.MPL = signedWord(bytes, rec::MPL);
    r.MPR = signedWord(bytes, rec::MPR);
    // Experience is 24 bits: this word and the byte after it.
    r.ExpLow = signedWord(bytes, rec::ExpLow);
    r.ExpHigh = bytes[rec::ExpHigh];
    r.StatusA = bytes[rec::StatusA];
    r.StatusB = bytes[rec::StatusB];
    // The four battle commands, one command byte each, in menu order.
    std::copy_n(bytes.begin() + rec::Commands, rec::CommandCount, r.Commands.begin());
    r.Vigor = bytes[rec::Vigor];
    r.Speed = bytes[rec::Speed];
    r.Stamina = bytes[rec::Stamina];
    r.MPower = bytes[rec::MPower];
    r.Unshown = bytes[rec::Unshown];
    // The six equipment slots hold item ids.
    r.LHand = bytes[rec::LHand];
    r.RHand = bytes[rec::RHand];
    r.Helmet = bytes[rec::Helmet];
    r.Armor = bytes[rec::Armor];
    r.Relic1 = bytes[rec::Relic1];
    r.Relic2 = bytes[rec::Relic2];
    return r;
}

// Every field goes back, Unshown included, so a record read and written is byte-identical.
void CharacterRecord::ToBytes(std::span<std::uint8_t, Size> bytes) const
{
    bytes[rec::Face] = Face;
    std::copy(Name.begin(), Name.end(), bytes.begin() + rec::Name);
    bytes[rec::Level] = Level;
    layout::writeWord(bytes, rec::HPL, static_cast<std::uint16_t>(HPL));
    layout::writeWord(bytes, rec::HPR, static_cast<std::uint16_t>(HPR));
    layout::writeWord(bytes, rec::MPL, static_cast<std::uint16_t>(MPL));
    layout::writeWord(bytes, rec::MPR, static_cast<std::uint16_t>(MPR));
    layout::writeWord(bytes, rec::ExpLow, static_cast<std::uint16_t>(ExpLow));
    bytes[rec::ExpHigh] = ExpHigh;
    bytes[rec::StatusA] = StatusA;
    bytes[rec::StatusB] = StatusB;
    std::copy(Commands.begin(), Commands.end(), bytes.begin() + rec::Commands);
    bytes[rec::Vigor] = Vigor;
    bytes[rec::Speed] = Speed;
    bytes[rec::Stamina] = Stamina;
    bytes[rec::MPower] = MPower;
    bytes[rec::Unshown] = Unshown;
    bytes[rec::LHand] = LHand;
    bytes[rec::RHand] = RHand;
    bytes[rec::Helmet] = Helmet;
    bytes[rec::Armor] = Armor;
    bytes[rec::Relic1] = Relic1;
    bytes[rec::Relic2] = Relic2;
}

}  // namespace tessaril
