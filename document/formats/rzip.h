#pragma once
// RetroArch's compression of its states (its default): "#RZIPv", a version byte and "#", the
// chunk size (32 bits) and the total size of the data (64 bits), then one chunk after the
// other, each a 32-bit length and one chunk size of the data compressed, the last chunk
// holding what remains. Version 1 compresses each chunk as a zlib stream, version 2 (what
// RetroArch writes today) as one Zstandard frame. A save keeps the file's version.

#include <cstdint>
#include <span>
#include <vector>

#include "document/expected.h"
#include "document/formats/form.h"

namespace tessaril::formats::rzip {

bool Recognise(std::span<const std::uint8_t> file);

// The data, at most `how.limit` bytes; refuses a version it does not know, a damaged or
// truncated file, and one whose chunks do not hold what its header says.
Expected<Inner> Unpack(std::span<const std::uint8_t> file, const Unpacking& how);

// A file of `newData` in the version and chunk size of `file`: a chunk whose bytes did not
// change is kept as it was, the others are compressed anew as RetroArch compresses them.
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> file, const Inner& data,
                                 std::span<const std::uint8_t> newData);

}  // namespace tessaril::formats::rzip
