/*
 * Recognises bsnes states by their magic and stored length, finds work RAM at a fixed offset
 * behind a version-checked header, and writes edited work RAM back in place. Recognise is the
 * cheap test; Unpack refuses versions and sizes it cannot read, and Repack reuses the stretch
 * Unpack returned.
 */
#include "document/formats/bsnes.h"

#include <cstring>
#include <string>
#include <string_view>

#include "document/formats/bytes.h"
#include "document/formats/refusals.h"
#include "document/formats/state_formats.h"

namespace tessaril::formats::bsnes {

namespace {

constexpr std::string_view Magic = "BST1";
constexpr std::size_t LengthAt = 4;
constexpr std::size_t VersionAt = 8;
constexpr std::size_t VersionLength = 16;
// Work RAM follows the battery RAM at this distance from its start; the game's cartridge
// declares 8 KiB of battery RAM.
constexpr std::size_t BatteryAt = 558;
constexpr std::size_t AfterBattery = 86;
constexpr std::size_t BatterySize = 8 << 10;
// 558 + 8192 + 86 = 8836, which the assertion below pins to 0x2284.
constexpr std::size_t WorkRamAt = BatteryAt + BatterySize + AfterBattery;
static_assert(WorkRamAt == 0x2284);

}  // namespace

bool Recognise(std::span<const std::uint8_t> state)
{
    // The size check comes first so that the four length bytes at 4 to 7 exist; the stored length
    // must equal the whole state's size.
    return startsWith(state, Magic) && state.size() >= LengthAt + 4 &&
           readLittle(state, LengthAt, 4) == state.size();
}

Expected<Inner> Unpack(std::span<const std::uint8_t> state, const Unpacking&)
{
    if (state.size() < VersionAt + VersionLength)
        return unreadable("its bsnes state ends within its header");
    const auto* text = reinterpret_cast<const char*>(state.data() + VersionAt);
    // strnlen stops at 16 bytes, so a version text with no NUL padding still stays within the
    // header; "115.1" followed by NULs gives "115.1".
    const std::string version(text, strnlen(text, VersionLength));
    if (!version.starts_with("115") && !version.starts_with("114"))
        return DocumentError{"is a state of bsnes " + version +
                             ", which the editor does not know (it knows bsnes 114 and 115): load it in that "
                             "bsnes and save it again with bsnes 115, or keep an older state"};
    if (state.size() < WorkRamAt + WorkRamSize)
        return unreadable("its bsnes state is " + std::to_string(state.size()) +
                          " bytes long, too short to hold work RAM");
    return Inner::stretch(WorkRamAt, WorkRamSize);
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> state, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam)
{
    return replacedStretch(state, workRam, newWorkRam);
}

}  // namespace tessaril::formats::bsnes
