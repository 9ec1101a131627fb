/*
 * Recognises a ZSNES save state by its 26-byte header and finds the console's work RAM at a fixed
 * offset in it. Unpack reports that stretch, clipped to what the file holds. Repack hands that
 * same stretch and the new bytes to replacedStretch.
 */
#include "document/formats/zsnes.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "document/formats/bytes.h"
#include "document/formats/state_formats.h"

namespace tessaril::formats::zsnes {

namespace {

constexpr std::size_t HeaderLength = 26;
// Bytes 26 and 27 (0x1A and a version byte) vary between releases and are not checked.
constexpr std::array<std::string_view, 2> Headers{"ZSNES Save State File V143", "ZSNES Save State File V0.6"};
// Both headers must be exactly 26 characters, so that startsWith compares each one whole.
static_assert(Headers[0].size() == HeaderLength && Headers[1].size() == HeaderLength);

}  // namespace

bool Recognise(std::span<const std::uint8_t> file)
{
    return std::any_of(Headers.begin(), Headers.end(),
                       [&](std::string_view header) { return startsWith(file, header); });
}

Expected<Inner> Unpack(std::span<const std::uint8_t> file, const Unpacking&)
{
    // The number of bytes after the offset, 0 when the file ends before it: a 3000-byte file holds
    // none of work RAM past 0xC13 (3091), and a 3191-byte file holds 100 bytes.
    const std::size_t held = file.size() - std::min(file.size(), WorkRamOffset);
    return Inner::stretch(WorkRamOffset, std::min(WorkRamSize, held));
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> file, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam)
{
    return replacedStretch(file, workRam, newWorkRam);
}

}  // namespace tessaril::formats::zsnes
