#pragma once
// snes9x snapshots: "#!s9xsnp:" and a four-digit version on a line of their own, then named
// blocks, each "NAM:" + its length in six decimal digits + ":" + its bytes, to the end of the
// data. Work RAM is the block RAM, stored as it is: a save changes only its bytes. The
// stand-alone program gzip-compresses the same bytes (gzip.h); the libretro core, and so
// RetroArch, stores them raw.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/expected.h"
#include "document/formats/form.h"

namespace tessaril::formats::snes9x {

bool Recognise(std::span<const std::uint8_t> snapshot);

// The offset of the RAM block's bytes in the snapshot; refuses a snapshot whose blocks do
// not run to its end, that has no RAM block, or whose RAM block is not work RAM's size.
Expected<std::size_t> WorkRamAt(std::span<const std::uint8_t> snapshot);
Expected<Inner> Unpack(std::span<const std::uint8_t> snapshot, const Unpacking& how);
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> snapshot, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam);

// The RAM block's bytes in named blocks from `firstBlock` on to the end of `snapshot`; `what`
// names the snapshot in a refusal ("its snes9x snapshot"). The older cores write the same
// blocks after another first line.
Expected<std::size_t> RamBlock(std::span<const std::uint8_t> snapshot, std::size_t firstBlock,
                               const std::string& what);

}  // namespace tessaril::formats::snes9x
