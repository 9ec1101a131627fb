#include "document/formats/rzip.h"

#include <zlib.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "document/formats/bytes.h"
#include "document/formats/refusals.h"
#include "document/formats/zlib_stream.h"

namespace tessaril::formats::rzip {

namespace {

constexpr std::string_view Magic = "#RZIPv";
constexpr std::uint8_t Version = 1;
constexpr std::size_t VersionAt = Magic.size();
constexpr std::size_t ChunkSizeAt = 8;
constexpr std::size_t TotalSizeAt = 12;
constexpr std::size_t FirstChunk = 20;
constexpr std::size_t LengthField = 4;
constexpr int Level = 6;  // RetroArch's own

}  // namespace

bool Recognise(std::span<const std::uint8_t> file)
{
    return startsWith(file, Magic);
}

Expected<std::vector<std::uint8_t>> Unpack(std::span<const std::uint8_t> file, std::size_t limit)
{
    if (file.size() < FirstChunk)
        return unreadable("its RZIP header ends too early");
    if (file[VersionAt] != Version || file[VersionAt + 1] != '#')
        return otherVersion("a compressed RetroArch state", "RZIP version " + std::to_string(file[VersionAt]),
                            "version " + std::to_string(Version));
    const std::size_t chunkSize = readLittle(file, ChunkSizeAt, 4);
    const std::uint64_t totalSize = readLittle(file, TotalSizeAt, 8);
    if (chunkSize == 0)
        return unreadable("its RZIP chunk size is 0");
    if (totalSize > limit)
        return unreadable("its RZIP header says it unpacks to " + std::to_string(totalSize) +
                          " bytes, more than any save state");
    std::vector<std::uint8_t> data;
    data.reserve(totalSize + 1);
    std::size_t at = FirstChunk;
    for (std::size_t chunk = 1; at < file.size(); ++chunk) {
        const std::string which = "RZIP chunk " + std::to_string(chunk);
        if (file.size() - at < LengthField)
            return unreadable("its " + which + " ends too early");
        const std::size_t length = readLittle(file, at, LengthField);
        at += LengthField;
        if (file.size() - at < length)
            return unreadable("its " + which + " ends too early");
        // The limit bounds the whole data, whatever chunk size the header claims.
        const std::size_t room = limit - data.size();
        const std::size_t before = data.size();
        const Inflated inflated =
            inflateStream(file.subspan(at, length), Wrapping::Zlib, std::min(chunkSize, room), data);
        switch (inflated.fault) {
        case Inflated::Fault::None: break;
        case Inflated::Fault::Truncated: return unreadable("its " + which + " ends too early");
        case Inflated::Fault::Corrupt:
            return unreadable("its " + which + " is damaged (" + inflated.detail + ")");
        case Inflated::Fault::TooLarge:
            if (room < chunkSize)
                return unreadable("it would unpack to more than " + mebibytes(limit) +
                                  ", more than any save state");
            return unreadable("its " + which + " unpacks to more than the chunk size");
        }
        if (inflated.consumed != length)
            return unreadable("its " + which + " has other data after its zlib stream");
        at += length;
        // Only the last chunk holds less than the chunk size.
        if (at < file.size() && data.size() - before != chunkSize)
            return unreadable("its " + which + " holds " + std::to_string(data.size() - before) +
                              " bytes, less than the chunk size");
    }
    if (data.size() != totalSize)
        return unreadable("its RZIP chunks hold " + std::to_string(data.size()) +
                          " bytes, but its header says " + std::to_string(totalSize));
    return data;
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> file, const Spliced& data)
{
    const std::size_t chunkSize = readLittle(file, ChunkSizeAt, 4);
    std::vector<std::uint8_t> out(file.begin(), file.begin() + FirstChunk);
    out.reserve(file.size() + (file.size() >> 4));
    std::size_t at = FirstChunk;
    for (std::size_t start = 0; start < data.size(); start += chunkSize) {
        const std::size_t length = readLittle(file, at, LengthField);
        const std::size_t count = std::min(chunkSize, data.size() - start);
        if (!data.changes(start, count)) {
            out.insert(out.end(), file.begin() + at, file.begin() + at + LengthField + length);
        } else {
            const std::size_t field = out.size();
            appendLittle(out, 0, LengthField);
            deflateStream(data.runs(start, count), Wrapping::Zlib, Level, out);
            writeLittle(out, field, out.size() - field - LengthField, LengthField);
        }
        at += LengthField + length;
    }
    // An empty last chunk holds no data: it stays as it was.
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    return out;
}

}  // namespace tessaril::formats::rzip
