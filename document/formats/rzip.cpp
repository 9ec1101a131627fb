/*
 * Reads and writes RetroArch's chunked compression. Unpack checks the 20-byte header, then
 * inflates each length-prefixed chunk in turn, as zlib or Zstandard by the version byte, appending
 * to one buffer bounded both by the caller's limit and by the header's total. Repack copies the
 * header with the new total and walks the new data chunk by chunk beside the old file's chunks. It
 * copies a compressed chunk unchanged where its bytes match, and compresses it anew otherwise.
 * Repack reads the old chunks without checks, so it needs a file Unpack accepted and the Inner
 * Unpack returned for it.
 */
#include "document/formats/rzip.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "document/formats/bytes.h"
#include "document/formats/refusals.h"
#include "document/formats/zlib_stream.h"

namespace tessaril::formats::rzip {

namespace {

constexpr std::string_view Magic = "#RZIPv";
constexpr std::uint8_t Zlib = 1;
constexpr std::uint8_t Zstandard = 2;
constexpr std::size_t VersionAt = Magic.size();
// The version byte at 6 and its closing '#' at 7 come before the chunk size.
constexpr std::size_t ChunkSizeAt = 8;
constexpr std::size_t TotalSizeAt = 12;
// The 64-bit total at 12 ends at 20, where the first chunk's length field starts.
constexpr std::size_t FirstChunk = 20;
constexpr std::size_t LengthField = 4;
constexpr int ZlibLevel = 6;       // RetroArch's own
constexpr int ZstandardLevel = 3;  // likewise

struct FreeContext {
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

using Context = std::unique_ptr<ZSTD_DCtx, FreeContext>;

// The one Zstandard frame at the start of `in`, appended to `out`, which may grow by at most
// `limit` bytes; the same faults as a zlib stream's. One pass straight into place: RetroArch's
// frames do not say their size, but a chunk's room bounds it.
Inflated unpackFrame(std::span<const std::uint8_t> in, std::size_t limit, std::vector<std::uint8_t>& out,
                     ZSTD_DCtx* context)
{
    Inflated result;
    // Measuring the frame first means only that frame is decompressed, and its size becomes
    // consumed for the caller's trailing-data check.
    const std::size_t frame = ZSTD_findFrameCompressedSize(in.data(), in.size());
    if (ZSTD_isError(frame)) {
        result.fault = ZSTD_getErrorCode(frame) == ZSTD_error_srcSize_wrong ? Inflated::Fault::Truncated
                                                                            : Inflated::Fault::Corrupt;
        result.detail = ZSTD_getErrorName(frame);
        return result;
    }
    const std::size_t before = out.size();
    // Grows the buffer by the whole cap, decompresses straight into it, then trims it to what was
    // made, or back to its old size on an error.
    out.resize(before + limit);
    const std::size_t made = ZSTD_decompressDCtx(context, out.data() + before, limit, in.data(), frame);
    if (ZSTD_isError(made)) {
        out.resize(before);
        const ZSTD_ErrorCode code = ZSTD_getErrorCode(made);
        // A destination too small means the frame holds more than the cap allowed.
        result.fault = code == ZSTD_error_dstSize_tooSmall ? Inflated::Fault::TooLarge
                       : code == ZSTD_error_srcSize_wrong  ? Inflated::Fault::Truncated
                                                           : Inflated::Fault::Corrupt;
        result.detail = ZSTD_getErrorName(made);
        return result;
    }
    out.resize(before + made);
    result.consumed = frame;
    return result;
}

void packChunk(std::span<const std::uint8_t> chunk, std::uint8_t version, std::vector<std::uint8_t>& out)
{
    if (version == Zlib) {
        deflateStream({chunk}, Wrapping::Zlib, ZlibLevel, out);
        return;
    }
    const std::size_t at = out.size();
    // Reserves the worst-case compressed size, so compression cannot run out of room; the surplus
    // is trimmed after.
    out.resize(at + ZSTD_compressBound(chunk.size()));
    const std::size_t length =
        ZSTD_compress(out.data() + at, out.size() - at, chunk.data(), chunk.size(), ZstandardLevel);
    if (ZSTD_isError(length))
        throw std::runtime_error(std::string("Zstandard: ") + ZSTD_getErrorName(length));
    out.resize(at + length);
}

}  // namespace

bool Recognise(std::span<const std::uint8_t> file)
{
    return startsWith(file, Magic);
}

Expected<Inner> Unpack(std::span<const std::uint8_t> file, const Unpacking& how)
{
    const std::size_t limit = how.limit;
    if (file.size() < FirstChunk)
        return unreadable("its RZIP header ends too early");
    const std::uint8_t version = file[VersionAt];
    if ((version != Zlib && version != Zstandard) || file[VersionAt + 1] != '#')
        return DocumentError{
            "is a state compressed by a RetroArch newer than the editor (its compression is of version " +
            std::to_string(version) +
            "; the editor knows versions 1 and 2): save the state again with RetroArch's "
            "state compression off"};
    const std::size_t chunkSize = readLittle(file, ChunkSizeAt, 4);
    const std::uint64_t totalSize = readLittle(file, TotalSizeAt, 8);
    // Repack steps through the data by chunkSize, so a size of 0 could never advance.
    if (chunkSize == 0)
        return unreadable("its RZIP chunk size is 0");
    if (totalSize > limit)
        return unreadable("its RZIP header says it unpacks to " + std::to_string(totalSize) +
                          " bytes, more than any save state");
    std::vector<std::uint8_t> data;
    // The extra byte is where a Zstandard frame may write one byte past the total, as checked
    // below.
    data.reserve(totalSize + 1);
    // A decompression context is made for Zstandard only and reused for every chunk.
    Context context(version == Zstandard ? ZSTD_createDCtx() : nullptr);
    if (version == Zstandard && !context)
        throw std::bad_alloc();
    std::size_t at = FirstChunk;
    // Chunks run until the file ends; the header holds no chunk count.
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
        const auto stream = file.subspan(at, length);
        // A frame goes no further than one byte past what the header says is left, so that its
        // bytes land in the memory reserved for them.
        const std::size_t left = static_cast<std::size_t>(totalSize) - data.size();
        // With a total of 10 and a chunk size of 8, the first chunk is capped at 8; the second has
        // 2 left, so its frame is capped at 3, and one holding more than 3 bytes ends as TooLarge.
        const bool pastTotal = left < std::min(chunkSize, room);
        const Inflated inflated =
            version == Zlib
                ? inflateStream(stream, Wrapping::Zlib, std::min(chunkSize, room), data)
                : unpackFrame(stream, pastTotal ? left + 1 : std::min(chunkSize, room), data, context.get());
        switch (inflated.fault) {
        case Inflated::Fault::None: break;
        case Inflated::Fault::Truncated: return unreadable("its " + which + " ends too early");
        case Inflated::Fault::Corrupt:
            return unreadable("its " + which + " is damaged (" + inflated.detail + ")");
        case Inflated::Fault::TooLarge:
            // Only a Zstandard frame capped just past the total gets this message; otherwise the
            // cap was room or the chunk size.
            if (version == Zstandard && pastTotal)
                return unreadable("its RZIP chunks hold more than the " + std::to_string(totalSize) +
                                  " bytes its header says");
            if (room < chunkSize)
                return unreadable("it would unpack to more than " + mebibytes(limit) +
                                  ", more than any save state");
            return unreadable("its " + which + " unpacks to more than the chunk size");
        }
        // Each chunk must be exactly one stream or frame, with nothing after it.
        if (inflated.consumed != length)
            return unreadable("its " + which + " has other data after its " +
                              (version == Zlib ? "zlib stream" : "Zstandard frame"));
        at += length;
        // Only the last chunk holds less than the chunk size.
        if (at < file.size() && data.size() - before != chunkSize)
            return unreadable("its " + which + " holds " + std::to_string(data.size() - before) +
                              " bytes, less than the chunk size");
    }
    // This catches chunks whose sum falls short of the header's total, or one byte past it.
    if (data.size() != totalSize)
        return unreadable("its RZIP chunks hold " + std::to_string(data.size()) +
                          " bytes, but its header says " + std::to_string(totalSize));
    return Inner::whole(std::move(data));
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> file, const Inner& data,
                                 std::span<const std::uint8_t> newData)
{
    // Read without checks, from a file Unpack accepted.
    const std::uint8_t version = file[VersionAt];
    const std::size_t chunkSize = readLittle(file, ChunkSizeAt, 4);
    const std::span<const std::uint8_t> oldData = data.data;
    std::vector<std::uint8_t> out(file.begin(), file.begin() + FirstChunk);
    writeLittle(out, TotalSizeAt, newData.size(), 8);
    // Reserves about a sixteenth more than the old file, for chunks that compress worse.
    out.reserve(file.size() + (file.size() >> 4));
    std::size_t at = FirstChunk;  // the old chunk of the same data, while there is one
    for (std::size_t start = 0; start < newData.size(); start += chunkSize) {
        const std::size_t count = std::min(chunkSize, newData.size() - start);
        const auto chunk = newData.subspan(start, count);
        // An old chunk can be reused only if it covers the same range: a full chunk, or a last
        // partial chunk when the total length is unchanged. With a chunk size of 8 and old data of
        // 20 bytes, new data of 21 bytes cannot reuse the old 4-byte last chunk.
        const bool old = at < file.size() && start + count <= oldData.size() &&
                         (count == chunkSize || oldData.size() == newData.size());
        const std::size_t length = old ? readLittle(file, at, LengthField) : 0;
        // The old compressed bytes are copied verbatim, length field included.
        if (old && std::ranges::equal(chunk, oldData.subspan(start, count))) {
            out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                       file.begin() + static_cast<std::ptrdiff_t>(at + LengthField + length));
        } else {
            const std::size_t field = out.size();
            appendLittle(out, 0, LengthField);
            packChunk(chunk, version, out);
            // Patches the length field with the size of what packChunk wrote.
            writeLittle(out, field, out.size() - field - LengthField, LengthField);
        }
        // The old walk advances for every matched range, copied or not, so the two walks stay
        // aligned.
        if (old)
            at += LengthField + length;
    }
    // An empty last chunk holds no data: it stays as it was.
    if (newData.size() == oldData.size() && at < file.size())
        out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    return out;
}

}  // namespace tessaril::formats::rzip
