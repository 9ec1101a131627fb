#pragma once
// RetroArch's container around a core's state: "RASTATE" and a version byte, then blocks of
// a four-character tag, a 32-bit length and that many bytes, each padded to a multiple of 8;
// the block "MEM " holds the core's own state and "END " (length 0) ends the list. A save
// changes only the core's state; the container around it stays as it was.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/expected.h"
#include "document/formats/form.h"

namespace tessaril::formats::retroarch {

bool Recognise(std::span<const std::uint8_t> container);

struct Block {
    std::size_t offset;  // of the block's bytes in the container
    std::size_t length;
};

// The MEM block; refuses a container of another version, one whose blocks run past its end
// or that has no MEM block or no END block.
Expected<Block> CoreState(std::span<const std::uint8_t> container);

// The core's state, as the MEM block holds it.
Expected<Inner> Unpack(std::span<const std::uint8_t> container, const Unpacking& how);
// The container with another core state in its MEM block, of any length: the block's length
// and padding follow it, every other block stays as it was.
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> container, const Inner& coreState,
                                 std::span<const std::uint8_t> newCoreState);

}  // namespace tessaril::formats::retroarch
