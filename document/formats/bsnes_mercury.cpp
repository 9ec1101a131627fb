/*
 * Finds work RAM in a bsnes-mercury state at a fixed offset past the battery RAM, whose size is
 * the state's length less the fixed size of the profile named in the header. WorkRamAt checks the
 * header's length and serializer version, matches the profile name and checks that the remainder
 * is a possible battery size. Unpack gives work RAM as a stretch of the state, and Repack splices
 * new bytes over it in place.
 */
#include "document/formats/bsnes_mercury.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "document/formats/bytes.h"
#include "document/formats/refusals.h"
#include "document/formats/state_formats.h"

namespace tessaril::formats::bsnes_mercury {

namespace {

constexpr std::string_view Magic = "BST1";
constexpr std::size_t VersionAt = 4;
// The layout below is this version's.
constexpr std::uint32_t SerializerVersion = 0x1b;
// 584: the 4-byte magic, the 4-byte version, a 64-byte hash and a 512-byte description; the
// 16-byte profile name then ends the 600-byte header.
constexpr std::size_t ProfileAt = 4 + 4 + 64 + 512;  // after the hash and the description
constexpr std::size_t ProfileLength = 16;
constexpr std::size_t HeaderLength = ProfileAt + ProfileLength;
// Work RAM's offset in a state of a cartridge without battery RAM, in every profile.
constexpr std::size_t WorkRamWithoutBattery = 0x2AA3;
// The cartridge header declares battery RAM as 1 KiB << n; this game's is 8 KiB.
constexpr std::size_t LargestBattery = std::size_t{128} << 10;

struct Profile {
    std::string_view name;
    std::size_t sizeWithoutBattery;  // the whole state of a cartridge without battery RAM
};
// clang-format off
constexpr std::array<Profile, 3> Profiles{{
    {"Accuracy",    289684},
    {"Balanced",    375848},
    {"Performance", 320941},
}};
// clang-format on

std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// Whether a leftover length is a battery RAM size: zero, or a power of two from 1 KiB to 128 KiB;
// e.g. 8192 passes, 3000 does not.
bool batterySize(std::size_t bytes)
{
    if (bytes == 0)
        return true;
    for (std::size_t size = 1024; size <= LargestBattery; size *= 2)
        if (bytes == size)
            return true;
    return false;
}

}  // namespace

bool Recognise(std::span<const std::uint8_t> state)
{
    // Tells this form apart from the v115 line, whose same field holds the state's own length: a
    // value there equal to the length means that line.
    return startsWith(state, Magic) && state.size() >= VersionAt + 4 &&
           readLittle(state, VersionAt, 4) != state.size();
}

Expected<Inner> Unpack(std::span<const std::uint8_t> state, const Unpacking&)
{
    const auto at = WorkRamAt(state);
    if (!at)
        return at.failure();
    return Inner::stretch(at.value(), WorkRamSize);
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> state, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam)
{
    return replacedStretch(state, workRam, newWorkRam);
}

Expected<std::size_t> WorkRamAt(std::span<const std::uint8_t> state)
{
    if (state.size() < HeaderLength)
        return unreadable("its bsnes-mercury state ends within its header");
    const auto version = static_cast<std::uint32_t>(readLittle(state, VersionAt, 4));
    if (version != SerializerVersion)
        return otherVersion("a bsnes-mercury state", "serializer version " + hex(version),
                            "version " + hex(SerializerVersion));
    const auto* text = reinterpret_cast<const char*>(state.data() + ProfileAt);
    // The profile name may fill all 16 bytes without a terminating zero, so strnlen bounds it.
    const std::string_view name(text, strnlen(text, ProfileLength));
    for (const Profile& profile : Profiles) {
        if (profile.name != name)
            continue;
        if (state.size() < profile.sizeWithoutBattery ||
            !batterySize(state.size() - profile.sizeWithoutBattery))
            return unreadable("its bsnes-mercury state (profile " + std::string(name) + ") is " +
                              std::to_string(state.size()) + " bytes long, which fits no cartridge");
        // E.g. an Accuracy state of 289684 + 8192 = 297876 bytes puts work RAM at 0x2AA3 + 0x2000
        // = 0x4AA3.
        return WorkRamWithoutBattery + (state.size() - profile.sizeWithoutBattery);
    }
    return unreadable("its bsnes-mercury state is of a profile the editor does not know");
}

}  // namespace tessaril::formats::bsnes_mercury
