#pragma once
// ZSNES save states: a 26-character header, then the emulator's state with the console's
// work RAM at a fixed offset, the same for both header versions. The work RAM is stored as
// it is, so a save changes only its bytes and the file keeps its length.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessaril::formats::zsnes {

inline constexpr std::size_t WorkRamOffset = 0xC13;

// ZSNES itself loads nothing whose first 26 bytes are not one of its two headers.
bool Recognise(std::span<const std::uint8_t> file);

}  // namespace tessaril::formats::zsnes
