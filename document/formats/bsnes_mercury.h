#pragma once
// bsnes-mercury states (libretro cores of Debian's libretro-bsnes-mercury packages): "BST1",
// the serializer version as a 32-bit number, the cartridge's hash, a description and the
// name of the profile the core was built as; then the console's state, the cartridge's
// battery RAM first, with work RAM stored as it is. Only one serializer version is known:
// another version lays the state out in another way. A save changes only work RAM's bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/expected.h"
#include "document/formats/form.h"

namespace tessaril::formats::bsnes_mercury {

// "BST1" and a serializer version where the v115 line (bsnes.h) has the state's own length.
bool Recognise(std::span<const std::uint8_t> state);

// The offset of work RAM in the state. It follows the battery RAM, whose size the state's
// length gives: each profile's state has a fixed size besides it.
Expected<std::size_t> WorkRamAt(std::span<const std::uint8_t> state);
Expected<Inner> Unpack(std::span<const std::uint8_t> state, const Unpacking& how);
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> state, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam);

}  // namespace tessaril::formats::bsnes_mercury
