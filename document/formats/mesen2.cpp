/*
 * Reads a Mesen2 state by walking its header with a bounds-checked cursor up to the flag byte. It
 * then inflates the state that follows when the flag says it is packed, and scans the state's flat
 * list of keyed values for the single work RAM value. Unpack returns the whole unpacked state,
 * with work RAM's offset and length marked in it. Repack walks the same header again without
 * checks, so it needs a file Unpack has accepted. It copies the file up to the flag byte and
 * writes the state with the new work RAM spliced in, raw or packed as the flag says, with its
 * sizes computed anew.
 */
#include "document/formats/mesen2.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "document/formats/bytes.h"
#include "document/formats/refusals.h"
#include "document/formats/state_formats.h"
#include "document/formats/zlib_stream.h"

namespace tessaril::formats::mesen2 {

namespace {

constexpr std::string_view Magic = "MSS";
// "MSS" is 3 bytes and the 32-bit emulator version 4 more, so the format version starts at byte 7.
constexpr std::size_t FormatAt = 7;
constexpr std::size_t HashLength = 40;  // format 3
constexpr std::uint32_t Snes = 0;
// A name longer than this is refused as damage rather than skipped.
constexpr std::size_t LongestName = 4096;
constexpr std::string_view WorkRamKey = "memoryManager.workRam";
constexpr int Level = 6;

// A reader that refuses what runs past the end.
struct Cursor {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    // The first comparison keeps size - at from wrapping when a skip has moved at past the end.
    bool has(std::size_t count) const { return at <= bytes.size() && bytes.size() - at >= count; }
    // Reads a little-endian 32-bit number and moves past it without checking room, so callers test
    // has(4) first or rely on a check made earlier.
    std::uint32_t number()
    {
        const auto value = static_cast<std::uint32_t>(readLittle(bytes, at, 4));
        at += 4;
        return value;
    }
};

}  // namespace

bool Recognise(std::span<const std::uint8_t> file)
{
    if (!startsWith(file, Magic) || file.size() < FormatAt + 4)
        return false;
    const auto format = readLittle(file, FormatAt, 4);
    // Refuses only formats 0 to 2 and Mesen-S's 8 and 9; formats above 4 are still taken here, so
    // that Unpack turns them away with a message naming their format.
    return format == 3 || format == 4 || (format > 4 && format < 8) || format > 9;
}

Expected<Inner> Unpack(std::span<const std::uint8_t> file, const Unpacking& how)
{
    Cursor in{file, FormatAt};
    // Reading here needs FormatAt + 4 bytes, which Recognise requires.
    const std::uint32_t format = in.number();
    if (format != 3 && format != 4)
        return DocumentError{"is a state of a Mesen2 newer than the editor knows (its format " +
                             std::to_string(format) +
                             "): save the state again with Mesen2 2.1, or keep an older state"};
    if (format == 3)
        in.at += HashLength;
    // Four bytes of console type, then the five 32-bit screenshot numbers.
    if (!in.has(4 + 5 * 4))
        return unreadable("its Mesen2 state ends within its header");
    const std::uint32_t console = in.number();
    if (console != Snes)
        return DocumentError{"is a Mesen2 state of another console than the Super Nintendo (console type " +
                             std::to_string(console) + "); the editor reads this game's states only"};
    // Skips the first four screenshot numbers; the fifth is the length of the screenshot's stream.
    in.at += 4 * 4;
    const std::size_t screenshot = in.number();
    if (!in.has(screenshot))
        return unreadable("its Mesen2 state ends within its screenshot");
    in.at += screenshot;
    if (!in.has(4))
        return unreadable("its Mesen2 state ends within its header");
    const std::size_t name = in.number();
    // The extra byte is the flag byte that is read right after the name.
    if (name > LongestName || !in.has(name + 1))
        return unreadable("its Mesen2 state ends within its header");
    in.at += name;
    const std::uint8_t flag = file[in.at++];
    std::vector<std::uint8_t> data;
    if (flag == 0) {
        data.assign(file.begin() + static_cast<std::ptrdiff_t>(in.at), file.end());
    } else if (flag == 1) {
        if (!in.has(8))
            return unreadable("its Mesen2 state ends within its header");
        const std::size_t size = in.number();
        const std::size_t packed = in.number();
        if (size > how.limit)
            return unreadable("its Mesen2 state says it unpacks to " + std::to_string(size) +
                              " bytes, more than any save state");
        // The packed length must equal exactly what remains of the file, so no trailing bytes go
        // unread.
        if (in.bytes.size() - in.at != packed)
            return unreadable("its Mesen2 state's data is " + std::to_string(in.bytes.size() - in.at) +
                              " bytes long, but its header says " + std::to_string(packed));
        auto inflated = inflateExactly(file.subspan(in.at), size, "its Mesen2 state's data");
        if (!inflated)
            return inflated.failure();
        data = std::move(inflated).value();
    } else {
        return unreadable("its Mesen2 state has a damaged header");
    }
    // The keys, to the end of the data.
    std::optional<std::size_t> ram;
    for (std::size_t at = 0; at < data.size();) {
        const auto* start = data.data() + at;
        const std::uint8_t* end =
            std::find(start, static_cast<const std::uint8_t*>(data.data() + data.size()), std::uint8_t{0});
        // A key needs its terminating zero and four size bytes after it: with 10 bytes of data and
        // the zero at index 6, only 3 bytes follow, and the key is refused.
        if (end == data.data() + data.size() || data.data() + data.size() - end - 1 < 4)
            return unreadable("its Mesen2 state has a damaged key at byte " + std::to_string(at));
        const std::string_view key(reinterpret_cast<const char*>(start),
                                   static_cast<std::size_t>(end - start));
        at += key.size() + 1;
        const std::size_t size = readLittle(data, at, 4);
        at += 4;
        // Compared as a subtraction, so a huge size cannot make at + size wrap.
        if (data.size() - at < size)
            return unreadable("its Mesen2 state's value of " + std::string(key) + " runs past its end");
        if (key == WorkRamKey) {
            // A second work RAM key is refused as well as one of the wrong size, so the recorded
            // offset is unambiguous.
            if (size != WorkRamSize || ram)
                return unreadable("its Mesen2 state's work RAM is not of " + std::to_string(WorkRamSize) +
                                  " bytes");
            // The offset of the value's bytes within the unpacked data, which Repack's splice
            // uses.
            ram = at;
        }
        at += size;
    }
    if (!ram)
        return unreadable("its Mesen2 state holds no work RAM");
    Inner inner = Inner::whole(std::move(data));
    inner.offset = *ram;
    inner.length = WorkRamSize;
    return inner;
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> file, const Inner& state,
                                 std::span<const std::uint8_t> newWorkRam)
{
    // The header is as Unpack read it: find the flag byte again.
    Cursor in{file, FormatAt};
    // Format 3 puts its 40-character hash after the format number.
    if (in.number() == 3)
        in.at += HashLength;
    // Skips the console type and the first four screenshot numbers.
    in.at += 5 * 4;
    // The number is read before the addition, so this skips both the length field and the
    // screenshot stream: with format 4, at goes from 31 to 35 plus the stream's length.
    in.at += in.number();
    in.at += in.number();
    const std::uint8_t flag = file[in.at++];
    std::vector<std::uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(in.at));
    const Spliced data{state.data, state.offset, newWorkRam};
    if (flag == 0) {
        // With the flag 0, the state is written raw: the spliced runs are concatenated.
        for (auto run : data.runs(0, data.size()))
            out.insert(out.end(), run.begin(), run.end());
        return out;
    }
    // The unpacked size, then a zero placeholder for the packed size, which is patched once the
    // stream's length is known.
    appendLittle(out, data.size(), 4);
    const std::size_t packedField = out.size();
    appendLittle(out, 0, 4);
    deflateStream(data.runs(0, data.size()), Wrapping::Zlib, Level, out);
    // The packed length is every byte written after the placeholder field.
    writeLittle(out, packedField, out.size() - packedField - 4, 4);
    return out;
}

}  // namespace tessaril::formats::mesen2
