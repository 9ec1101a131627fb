#pragma once
// The stand-alone bsnes's slot files (.bst, kept in its archives, bsnes_archive.h): the
// 32-bit number 0x5A220000, the packed state's length and the packed preview's length, then
// the state (bsnes.h) and a preview picture, each packed in the run-length scheme of the
// program's library: a 64-bit unpacked size, then packets, a byte n below 128 followed by
// n + 1 bytes as they are, one of 128 or more followed by one byte repeated (n & 127) + 4
// times. A save packs the new state in the same scheme and keeps the preview byte for byte.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/expected.h"
#include "document/formats/form.h"

namespace tessaril::formats::bsnes_slot {

bool Recognise(std::span<const std::uint8_t> slot);
Expected<Inner> Unpack(std::span<const std::uint8_t> slot, const Unpacking& how);
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> slot, const Inner& state,
                                 std::span<const std::uint8_t> newState);

// The run-length scheme, both ways. Unpacked is empty with `fault` set for a packing that
// runs past its size or ends before it, or that says more than `limit`.
struct Unpacked {
    std::vector<std::uint8_t> bytes;
    std::string fault;
};
Unpacked Expand(std::span<const std::uint8_t> packed, std::size_t limit);
std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> bytes);

}  // namespace tessaril::formats::bsnes_slot
