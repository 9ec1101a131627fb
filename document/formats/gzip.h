#pragma once
// gzip files of one member, as the stand-alone snes9x writes its slots .000 to .009: a header
// (kept byte for byte by a save), one deflate stream, the CRC-32 and the length of the data.

#include <cstdint>
#include <span>
#include <vector>

#include "document/expected.h"
#include "document/formats/bytes.h"
#include "document/formats/form.h"

namespace tessaril::formats::gzip {

bool Recognise(std::span<const std::uint8_t> file);

// The data, at most `limit` bytes; refuses a damaged or truncated file, a checksum that does
// not match, and anything after the member.
Expected<std::vector<std::uint8_t>> Inflate(std::span<const std::uint8_t> file, std::size_t limit);
Expected<Inner> Unpack(std::span<const std::uint8_t> file, const Unpacking& how);

// A file of `data` with the header of `file` (which Inflate took), compressed as hard as the
// header says it was.
std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> file, const Spliced& data);
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> file, const Inner& data,
                                 std::span<const std::uint8_t> newData);

}  // namespace tessaril::formats::gzip
