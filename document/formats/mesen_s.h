#pragma once
// States of the Mesen-S libretro core: "MSS", the emulator version and the format version (9)
// as 32-bit numbers, 40 bytes where a stand-alone state has the ROM's SHA-1 (the core writes
// "X"s), a Game Boy mode byte, the ROM's name (a 32-bit length and its bytes); then the
// console's parts, each a block of a 32-bit length and its bytes, with no names. The memory
// manager's block is the second one: a 14-byte block, then work RAM as a 32-bit length and
// its bytes. The core pads its state to a fixed size; a save keeps the state's length and
// changes work RAM's bytes alone.
// Cores built before 2021 wrote format 8: the same header, then the blocks' 32-bit length,
// the length they take packed, and one zlib stream of them, padded with zeros as well. A save
// packs the blocks again and keeps the state's length where the new stream leaves room.

#include <cstdint>
#include <span>
#include <vector>

#include "document/expected.h"
#include "document/formats/form.h"

namespace tessaril::formats::mesen_s {

bool Recognise(std::span<const std::uint8_t> state);
Expected<Inner> Unpack(std::span<const std::uint8_t> state, const Unpacking& how);
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> state, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam);

// Format 8, whose blocks are packed.
bool RecogniseCompressed(std::span<const std::uint8_t> state);
Expected<Inner> UnpackCompressed(std::span<const std::uint8_t> state, const Unpacking& how);
std::vector<std::uint8_t> RepackCompressed(std::span<const std::uint8_t> state, const Inner& data,
                                           std::span<const std::uint8_t> newWorkRam);

}  // namespace tessaril::formats::mesen_s
