#pragma once
// RetroArch's container around a core's state: "RASTATE" and a version byte, then blocks of
// a four-character tag, a 32-bit length and that many bytes, each padded to a multiple of 8;
// the block "MEM " holds the core's own state and "END " (length 0) ends the list. A save
// changes only bytes inside the core's state and never its length, so the container around
// it stays as it was.

#include <cstddef>
#include <cstdint>
#include <span>

#include "document/expected.h"

namespace tessaril::formats::retroarch {

bool Recognise(std::span<const std::uint8_t> container);

struct Block {
    std::size_t offset;  // of the block's bytes in the container
    std::size_t length;
};

// The MEM block; refuses a container of another version, one whose blocks run past its end
// or that has no MEM block or no END block.
Expected<Block> CoreState(std::span<const std::uint8_t> container);

}  // namespace tessaril::formats::retroarch
