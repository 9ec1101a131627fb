#pragma once
// One deflate stream in or out through zlib, with a bound on what inflating may produce: the
// compressed forms of the emulators' states share it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/expected.h"

namespace tessaril::formats {

// A raw deflate stream (inside gzip) or one with zlib's two-byte header and checksum (RZIP).
enum class Wrapping { Raw, Zlib };

struct Inflated {
    enum class Fault { None, Truncated, Corrupt, TooLarge };
    Fault fault = Fault::None;
    std::string detail;        // zlib's own words for a corrupt stream
    std::size_t consumed = 0;  // bytes of the input the stream took, up to its end
};

// Inflates the one stream at the start of `in`, appending to `out`, which may grow by at most
// `limit` bytes: a stream that would produce more stops there (TooLarge). Reserving one byte
// more than the expected length in `out` beforehand saves copying it as it grows.
Inflated inflateStream(std::span<const std::uint8_t> in, Wrapping wrapping, std::size_t limit,
                       std::vector<std::uint8_t>& out);

// All of `packed`, one zlib stream that a header says unpacks to exactly `size` bytes. A refusal
// is a sentence about `what` ("its Mesen2 state's data"): it ends too early, is damaged, or does
// not hold what the header says.
Expected<std::vector<std::uint8_t>> inflateExactly(std::span<const std::uint8_t> packed, std::size_t size,
                                                   const std::string& what);

// Deflates the runs of bytes, one after the other, as one stream at the given zlib level and
// appends it to `out`.
void deflateStream(const std::vector<std::span<const std::uint8_t>>& runs, Wrapping wrapping, int level,
                   std::vector<std::uint8_t>& out);

// The CRC-32 of gzip, of the runs of bytes one after the other.
std::uint32_t crc32Of(const std::vector<std::span<const std::uint8_t>>& runs);

}  // namespace tessaril::formats
