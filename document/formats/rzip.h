#pragma once
// RetroArch's compression of its states (its default): "#RZIPv", a version byte and "#", the
// chunk size (32 bits) and the total size of the data (64 bits), then one chunk after the
// other, each a 32-bit length and a zlib stream of one chunk size of the data, the last one
// of what remains.

#include <cstdint>
#include <span>
#include <vector>

#include "document/expected.h"
#include "document/formats/bytes.h"

namespace tessaril::formats::rzip {

bool Recognise(std::span<const std::uint8_t> file);

// The data, at most `limit` bytes; refuses a damaged or truncated file and one whose chunks
// do not hold what its header says.
Expected<std::vector<std::uint8_t>> Unpack(std::span<const std::uint8_t> file, std::size_t limit);

// A file of `data` (what Unpack gave for `file`, with a stretch replaced) in the chunks of
// `file`: a chunk whose bytes did not change is kept as it was, the others are compressed
// anew as RetroArch compresses them.
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> file, const Spliced& data);

}  // namespace tessaril::formats::rzip
