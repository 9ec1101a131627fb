#pragma once
// snes9x snapshots: "#!s9xsnp:" and a four-digit version on a line of their own, then named
// blocks, each "NAM:" + its length in six decimal digits + ":" + its bytes, to the end of the
// data. Work RAM is the block RAM, stored as it is: a save changes only its bytes. The
// stand-alone program gzip-compresses the same bytes (gzip.h); the libretro core, and so
// RetroArch, stores them raw.

#include <cstddef>
#include <cstdint>
#include <span>

#include "document/expected.h"

namespace tessaril::formats::snes9x {

bool Recognise(std::span<const std::uint8_t> snapshot);

// The offset of the RAM block's bytes in the snapshot; refuses a snapshot whose blocks do
// not run to its end, that has no RAM block, or whose RAM block is not work RAM's size.
Expected<std::size_t> WorkRamAt(std::span<const std::uint8_t> snapshot);

}  // namespace tessaril::formats::snes9x
