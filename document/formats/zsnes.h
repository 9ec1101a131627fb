#pragma once
// ZSNES save states: a 26-character header, then the emulator's state with the console's
// work RAM at a fixed offset, the same for both header versions. The work RAM is stored as
// it is, so a save changes only its bytes and the file keeps its length.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/formats/form.h"

namespace tessaril::formats::zsnes {

inline constexpr std::size_t WorkRamOffset = 0xC13;

// ZSNES itself loads nothing whose first 26 bytes are not one of its two headers.
bool Recognise(std::span<const std::uint8_t> file);
// Work RAM, or what the file holds of it when it is shorter.
Expected<Inner> Unpack(std::span<const std::uint8_t> file, const Unpacking& how);
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> file, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam);

}  // namespace tessaril::formats::zsnes
