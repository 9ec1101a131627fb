/*
 * Wraps zlib's streaming calls for the formats. inflateStream unpacks into a caller's vector under
 * a size limit, and inflateExactly demands a stream of exactly a header's size with nothing after
 * it. deflateStream packs a list of spans as one stream, and crc32Of sums such a list. The callers
 * keep every span far below zlib's 32-bit counts.
 */
#include "document/formats/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <stdexcept>

#include "document/formats/refusals.h"

namespace tessaril::formats {

namespace {

// Output grows by at most 64 KiB per inflate call.
constexpr std::size_t OutStep = std::size_t{64} << 10;

int windowBits(Wrapping wrapping)
{
    // Negative window bits make zlib read and write raw deflate data with no header. MAX_WBITS,
    // which is 15, uses the zlib header and checksum.
    return wrapping == Wrapping::Raw ? -MAX_WBITS : MAX_WBITS;
}

// zlib counts in 32-bit units; every span here is bounded far below that by the callers.
uInt zlibLength(std::size_t length)
{
    if (length > std::numeric_limits<uInt>::max())
        throw std::length_error("more bytes than zlib takes in one call");
    return static_cast<uInt>(length);
}

}  // namespace

Inflated inflateStream(std::span<const std::uint8_t> in, Wrapping wrapping, std::size_t limit,
                       std::vector<std::uint8_t>& out)
{
    z_stream z{};
    if (inflateInit2(&z, windowBits(wrapping)) != Z_OK)
        throw std::bad_alloc();
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = zlibLength(in.size());
    // `start` makes the limit and a failure's truncation count only this call's bytes, after any
    // the vector already held.
    const std::size_t start = out.size();
    Inflated result;
    for (;;) {
        // Room for one byte past the limit tells a stream that fits exactly from one that goes on;
        // room the caller reserved is used up before more is taken.
        std::size_t room = std::min(OutStep, limit + 1 - (out.size() - start));
        const std::size_t at = out.size();
        if (out.capacity() > at)
            room = std::min(room, out.capacity() - at);
        if (at + room > out.capacity())  // grows in steps, never far past the limit
            out.reserve(std::min(start + limit + 1, std::max(at + room, out.capacity() * 2)));
        out.resize(at + room);
        z.next_out = out.data() + at;
        z.avail_out = zlibLength(room);
        const int status = inflate(&z, Z_NO_FLUSH);
        out.resize(at + room - z.avail_out);
        if (out.size() - start > limit) {
            result.fault = Inflated::Fault::TooLarge;
        } else if (status == Z_STREAM_END) {
            break;
        } else if (status == Z_OK) {
            continue;
        } else if (status == Z_BUF_ERROR) {
            // Room is at least one byte here, because going past `limit` already broke the loop.
            // So Z_BUF_ERROR means inflate made no progress for lack of input.
            result.fault = Inflated::Fault::Truncated;  // no progress: the input ran out
        } else if (status == Z_MEM_ERROR) {
            inflateEnd(&z);
            throw std::bad_alloc();
        } else {
            result.fault = Inflated::Fault::Corrupt;
            result.detail = status == Z_NEED_DICT ? "it needs a preset dictionary"
                            : z.msg               ? z.msg
                                                  : "unknown fault";
        }
        break;
    }
    // `consumed` lets a caller find the bytes that follow the stream.
    result.consumed = in.size() - z.avail_in;
    inflateEnd(&z);
    if (result.fault != Inflated::Fault::None)
        out.resize(start);
    return result;
}

Expected<std::vector<std::uint8_t>> inflateExactly(std::span<const std::uint8_t> packed, std::size_t size,
                                                   const std::string& what)
{
    std::vector<std::uint8_t> data;
    // The extra byte is the room inflateStream uses to detect an overlong stream, so it fits
    // without regrowing.
    data.reserve(size + 1);
    const Inflated inflated = inflateStream(packed, Wrapping::Zlib, size, data);
    switch (inflated.fault) {
    case Inflated::Fault::None: break;
    case Inflated::Fault::Truncated: return unreadable(what + " ends too early");
    case Inflated::Fault::Corrupt: return unreadable(what + " is damaged (" + inflated.detail + ")");
    case Inflated::Fault::TooLarge: return unreadable(what + " unpacks to more than its header says");
    }
    // Bytes left after the stream are refused, and so is a result of any size other than the
    // header's.
    if (inflated.consumed != packed.size() || data.size() != size)
        return unreadable(what + " does not hold what its header says");
    return data;
}

void deflateStream(const std::vector<std::span<const std::uint8_t>>& runs, Wrapping wrapping, int level,
                   std::vector<std::uint8_t>& out)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, windowBits(wrapping), 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // Output goes through a small buffer: a buffer as large as the stream could grow would be
    // fresh memory to fault in, for data that mostly compresses to little.
    std::array<std::uint8_t, 16384> piece;
    // There is one pass per run, then a last pass with no input that finishes the stream.
    for (std::size_t i = 0; i <= runs.size(); ++i) {
        const bool last = i == runs.size();
        z.next_in = last ? Z_NULL : const_cast<Bytef*>(runs[i].data());
        z.avail_in = last ? 0 : zlibLength(runs[i].size());
        int status = Z_OK;
        do {
            z.next_out = piece.data();
            z.avail_out = piece.size();
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.insert(out.end(), piece.begin(), piece.end() - z.avail_out);
        } while (last ? status == Z_OK : z.avail_in > 0 || z.avail_out == 0);
        if (last && status != Z_STREAM_END) {
            deflateEnd(&z);
            throw std::logic_error("deflate did not finish");
        }
    }
    deflateEnd(&z);
}

std::uint32_t crc32Of(const std::vector<std::span<const std::uint8_t>>& runs)
{
    // crc32 with no data gives the starting value. Chaining it over the runs gives the checksum of
    // their concatenation.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const auto& run : runs)
        crc = crc32(crc, run.data(), zlibLength(run.size()));
    return static_cast<std::uint32_t>(crc);
}

}  // namespace tessaril::formats
