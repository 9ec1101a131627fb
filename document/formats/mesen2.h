#pragma once
// Mesen2's states (.mss): "MSS", the emulator version, the format version (4; format 3 has
// the ROM's SHA-1 as 40 characters after it) and the console type (0: the SNES) as 32-bit
// numbers; a screenshot (five 32-bit numbers, the last the length of the zlib stream that
// follows); the ROM's name (a 32-bit length and its bytes); a flag byte, then the state:
// with the flag 1 as its unpacked and packed sizes and one zlib stream, with 0 raw to the
// end. The state is a flat list of `key\0`, a 32-bit size and the value; work RAM is the
// value of `memoryManager.workRam`. A save keeps everything up to the flag byte as it was and
// writes the state anew, its sizes exact.

#include <cstdint>
#include <span>
#include <vector>

#include "document/expected.h"
#include "document/formats/form.h"

namespace tessaril::formats::mesen2 {

bool Recognise(std::span<const std::uint8_t> file);
// The state unpacked, with work RAM in it; refuses a state of another console or format.
Expected<Inner> Unpack(std::span<const std::uint8_t> file, const Unpacking& how);
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> file, const Inner& state,
                                 std::span<const std::uint8_t> newWorkRam);

}  // namespace tessaril::formats::mesen2
