/*
 * Reads and rewrites single-member gzip files with zlib. headerLength walks the optional fields
 * the flags announce to find where the deflate stream starts. Inflate unpacks it under a limit and
 * checks the trailer's CRC-32 and length and that nothing follows. Compress copies the original
 * header, deflates new data at the level the extra flags suggest and appends a fresh trailer;
 * Unpack and Repack pass whole data through these two.
 */
#include "document/formats/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string>

#include "document/formats/bytes.h"
#include "document/formats/refusals.h"
#include "document/formats/zlib_stream.h"

namespace tessaril::formats::gzip {

namespace {

constexpr std::string_view Magic = "\x1f\x8b";
constexpr std::uint8_t Deflate = 8;
constexpr std::size_t FixedHeader = 10;
constexpr std::size_t TrailerLength = 8;  // CRC-32 and the length modulo 2^32
constexpr std::size_t FlagsAt = 3;
constexpr std::size_t ExtraFlagsAt = 8;
// Header flag bits; any of the reserved top three bits makes Inflate refuse the file.
enum Flag : std::uint8_t { HeaderCrc = 2, Extra = 4, Name = 8, Comment = 16, Reserved = 0xE0 };
// What the header's extra flags say of the compression level.
constexpr std::uint8_t Slowest = 2, Fastest = 4;

// The length of the header: the fixed part and the optional fields its flags announce.
std::optional<std::size_t> headerLength(std::span<const std::uint8_t> file)
{
    if (file.size() < FixedHeader)
        return std::nullopt;
    const std::uint8_t flags = file[FlagsAt];
    std::size_t at = FixedHeader;
    if (flags & Extra) {
        if (file.size() - at < 2)
            return std::nullopt;
        // The extra field's 2-byte length; its end may lie beyond the file, which the final check
        // catches.
        at += 2 + readLittle(file, at, 2);
    }
    for (Flag text : {Name, Comment}) {
        if (!(flags & text))
            continue;
        // A name or comment without its zero runs to the end, and the increment below then passes
        // the size, which the final check refuses.
        while (at < file.size() && file[at] != 0)
            ++at;
        ++at;  // the terminating zero
    }
    if (flags & HeaderCrc)
        at += 2;
    if (at > file.size())
        return std::nullopt;
    return at;
}

}  // namespace

bool Recognise(std::span<const std::uint8_t> file)
{
    return startsWith(file, Magic);
}

Expected<std::vector<std::uint8_t>> Inflate(std::span<const std::uint8_t> file, std::size_t limit)
{
    const std::optional<std::size_t> header = headerLength(file);
    if (!header)
        return unreadable("its gzip data ends too early");
    // The third byte is the compression method, which must be deflate.
    if (file[2] != Deflate || (file[FlagsAt] & Reserved))
        return unreadable("its gzip header is damaged");
    // The reservation from the trailer's stated length is capped at the limit plus one byte.
    std::vector<std::uint8_t> data;
    // The trailer's length (modulo 2^32) is a hint only: the limit holds whatever it says.
    if (file.size() >= *header + TrailerLength)
        data.reserve(std::min<std::size_t>(limit, readLittle(file, file.size() - 4, 4)) + 1);
    const Inflated inflated = inflateStream(file.subspan(*header), Wrapping::Raw, limit, data);
    switch (inflated.fault) {
    case Inflated::Fault::None: break;
    case Inflated::Fault::Truncated: return unreadable("its gzip data ends too early");
    case Inflated::Fault::Corrupt: return unreadable("its gzip data is damaged (" + inflated.detail + ")");
    case Inflated::Fault::TooLarge:
        return unreadable("it would unpack to more than " + mebibytes(limit) + ", more than any save state");
    }
    const std::size_t trailer = *header + inflated.consumed;
    if (file.size() - trailer < TrailerLength)
        return unreadable("its gzip data ends too early");
    // The checksum is checked before any trailing data, so a damaged member is reported as such
    // even when something follows it.
    if (readLittle(file, trailer, 4) != crc32Of({data}) ||
        readLittle(file, trailer + 4, 4) != (data.size() & 0xFFFFFFFFu))
        return unreadable("its gzip checksum does not match its data");
    if (file.size() - trailer != TrailerLength)
        return unreadable("it has other data after its gzip data");
    return data;
}

std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> file, const Spliced& data)
{
    // value() relies on Repack's precondition that Inflate accepted this file; the header is
    // copied byte for byte, its own CRC included, since none of its bytes change.
    const std::size_t header = headerLength(file).value();
    std::vector<std::uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(header));
    const std::uint8_t extra = file[ExtraFlagsAt];
    // E.g. extra flags 2 give level 9, 4 give level 1, and anything else zlib's default.
    const int level = extra == Slowest   ? Z_BEST_COMPRESSION
                      : extra == Fastest ? Z_BEST_SPEED
                                         : Z_DEFAULT_COMPRESSION;
    const auto runs = data.runs(0, data.size());
    deflateStream(runs, Wrapping::Raw, level, out);
    appendLittle(out, crc32Of(runs), 4);
    appendLittle(out, data.size() & 0xFFFFFFFFu, 4);
    return out;
}

Expected<Inner> Unpack(std::span<const std::uint8_t> file, const Unpacking& how)
{
    auto data = Inflate(file, how.limit);
    if (!data)
        return data.failure();
    return Inner::whole(std::move(data).value());
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> file, const Inner&,
                                 std::span<const std::uint8_t> newData)
{
    // A Spliced with an empty patch at 0 yields newData as a single run, or none when it is empty.
    return Compress(file, Spliced{newData, 0, {}});
}

}  // namespace tessaril::formats::gzip
