/*
 * Reads Mesen-S libretro states, whose header ends with the ROM's name and whose console parts
 * follow as unnamed, length-prefixed blocks. Both formats share headerLength and workRamAt: the
 * second block is the memory manager's, and work RAM is the block after its 14-byte first part.
 * Format 9 is edited in place, as a stretch of the file itself. Format 8's blocks sit in one zlib
 * stream followed by zero padding, so Unpack inflates them and Repack deflates them anew after the
 * unchanged header. The Repack functions read the header without checks and need a state their
 * Unpack accepted.
 */
#include "document/formats/mesen_s.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "document/formats/bytes.h"
#include "document/formats/refusals.h"
#include "document/formats/state_formats.h"
#include "document/formats/zlib_stream.h"

namespace tessaril::formats::mesen_s {

namespace {

constexpr std::string_view Magic = "MSS";
constexpr std::size_t FormatAt = 7;
constexpr std::uint32_t Raw = 9;
constexpr std::uint32_t Compressed = 8;
// The name's length follows the 4-byte format, the 40 hash bytes and the mode byte: 7 + 4 + 40 + 1
// = 52.
constexpr std::size_t NameLengthAt = FormatAt + 4 + 40 + 1;
constexpr std::size_t LongestName = 4096;
constexpr std::size_t FirstInMemoryManager = 14;  // the block before work RAM's
constexpr int Level = 6;                          // the zlib level the core compresses with

// The bytes of the block at `at` of `bytes`, when it lies within them.
std::optional<std::span<const std::uint8_t>> block(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // Written as subtractions, so neither at + 4 nor at + 4 + length can wrap.
    if (bytes.size() < 4 || bytes.size() - 4 < at)
        return std::nullopt;
    const std::size_t length = readLittle(bytes, at, 4);
    if (bytes.size() - at - 4 < length)
        return std::nullopt;
    // The block's bytes, past its 4-byte length field.
    return bytes.subspan(at + 4, length);
}

// The length of the header, up to the end of the ROM's name.
Expected<std::size_t> headerLength(std::span<const std::uint8_t> state)
{
    if (state.size() < NameLengthAt + 4)
        return unreadable("its Mesen-S state ends within its header");
    const std::size_t nameLength = readLittle(state, NameLengthAt, 4);
    // A name longer than LongestName, or one running past the end, is refused.
    if (nameLength > LongestName || state.size() - NameLengthAt - 4 < nameLength)
        return unreadable("its Mesen-S state has a damaged header");
    return NameLengthAt + 4 + nameLength;
}

// Where work RAM starts among the console's blocks, which start at `first` of `data`.
Expected<std::size_t> workRamAt(std::span<const std::uint8_t> data, std::size_t first)
{
    const auto console = block(data, first);
    if (!console)
        return unreadable("its Mesen-S state ends within its first block");
    // The second block begins after the first block's length field and bytes.
    const std::size_t second = first + 4 + console->size();
    const auto memory = block(data, second);
    if (!memory)
        return unreadable("its Mesen-S state ends within its memory block");
    const auto firstPart = block(*memory, 0);
    if (!firstPart || firstPart->size() != FirstInMemoryManager)
        return unreadable("its Mesen-S memory block is not laid out as the editor knows it");
    // Work RAM's length field follows the first part's 4-byte length and 14 bytes, so it sits at
    // 18 within the memory block's bytes.
    const std::size_t ramField = 4 + FirstInMemoryManager;
    const auto ram = block(*memory, ramField);
    if (!ram || ram->size() != WorkRamSize)
        return unreadable("its Mesen-S memory block holds no work RAM of " + std::to_string(WorkRamSize) +
                          " bytes");
    // The memory block's bytes start at second + 4, and work RAM's bytes start 4 past its length
    // field: a first block at 100 of 500 bytes puts second at 604 and work RAM at 604 + 4 + 18 + 4
    // = 630.
    return second + 4 + ramField + 4;
}

bool hasFormat(std::span<const std::uint8_t> state, std::uint32_t format)
{
    // Mesen2's own states (mesen2.h) have its format version, 3 or 4, where this has 8 or 9.
    return startsWith(state, Magic) && state.size() >= FormatAt + 4 &&
           readLittle(state, FormatAt, 4) == format;
}

}  // namespace

bool Recognise(std::span<const std::uint8_t> state)
{
    return hasFormat(state, Raw);
}

Expected<Inner> Unpack(std::span<const std::uint8_t> state, const Unpacking&)
{
    const auto header = headerLength(state);
    if (!header)
        return header.failure();
    const auto ram = workRamAt(state, header.value());
    if (!ram)
        return ram.failure();
    // In format 9 the blocks are stored unpacked, so work RAM's offset lies in the file itself.
    return Inner::stretch(ram.value(), WorkRamSize);
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> state, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam)
{
    // Keeps the file's length and replaces work RAM's bytes only.
    return replacedStretch(state, workRam, newWorkRam);
}

bool RecogniseCompressed(std::span<const std::uint8_t> state)
{
    return hasFormat(state, Compressed);
}

Expected<Inner> UnpackCompressed(std::span<const std::uint8_t> state, const Unpacking& how)
{
    const auto header = headerLength(state);
    if (!header)
        return header.failure();
    const std::size_t at = header.value();
    // Room for the unpacked and packed lengths, 32 bits each.
    if (state.size() - at < 8)
        return unreadable("its Mesen-S state ends within its header");
    const std::size_t size = readLittle(state, at, 4);
    const std::size_t packed = readLittle(state, at + 4, 4);
    if (size > how.limit)
        return unreadable("its Mesen-S state says it unpacks to " + std::to_string(size) +
                          " bytes, more than any save state");
    // Compared as a subtraction, so a huge packed length cannot wrap.
    if (state.size() - at - 8 < packed)
        return unreadable("its Mesen-S state's data ends too early");
    // The core fills its state up to a fixed size with zeros.
    const auto rest = state.subspan(at + 8 + packed);
    // Any nonzero byte after the stream is refused, since the padding is known to be zeros only.
    if (std::any_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b != 0; }))
        return unreadable("its Mesen-S state has bytes after its data that the editor does not know");
    auto data = inflateExactly(state.subspan(at + 8, packed), size, "its Mesen-S state's data");
    if (!data)
        return data.failure();
    // The blocks start at 0 of the unpacked data, because the header stays outside the stream.
    const auto ram = workRamAt(data.value(), 0);
    if (!ram)
        return ram.failure();
    Inner inner = Inner::whole(std::move(data).value());
    inner.offset = ram.value();
    inner.length = WorkRamSize;
    return inner;
}

std::vector<std::uint8_t> RepackCompressed(std::span<const std::uint8_t> state, const Inner& data,
                                           std::span<const std::uint8_t> newWorkRam)
{
    // Taken without a check: the state must be one UnpackCompressed accepted.
    const std::size_t at = headerLength(state).value();
    std::vector<std::uint8_t> out(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(at));
    const Spliced newData{data.data, data.offset, newWorkRam};
    // The unpacked size, then a zero placeholder for the packed size, which is patched after
    // deflating.
    appendLittle(out, newData.size(), 4);
    const std::size_t packedField = out.size();
    appendLittle(out, 0, 4);
    deflateStream(newData.runs(0, newData.size()), Wrapping::Zlib, Level, out);
    writeLittle(out, packedField, out.size() - packedField - 4, 4);
    // As long as it was, where the new data leave room.
    if (out.size() < state.size())
        out.resize(state.size(), 0);
    return out;
}

}  // namespace tessaril::formats::mesen_s
