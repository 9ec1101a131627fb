#include "document/formats/mesen_s.h"

#include <optional>
#include <string>
#include <string_view>

#include "document/formats/bytes.h"
#include "document/formats/refusals.h"
#include "document/formats/state_formats.h"

namespace tessaril::formats::mesen_s {

namespace {

constexpr std::string_view Magic = "MSS";
constexpr std::size_t FormatAt = 7;
constexpr std::uint32_t Raw = 9;
constexpr std::uint32_t Compressed = 8;
constexpr std::size_t NameLengthAt = FormatAt + 4 + 40 + 1;
constexpr std::size_t LongestName = 4096;
constexpr std::size_t FirstInMemoryManager = 14;  // the block before work RAM's

// The bytes of the block at `at` of `bytes`, when it lies within them.
std::optional<std::span<const std::uint8_t>> block(std::span<const std::uint8_t> bytes, std::size_t at)
{
    if (bytes.size() < 4 || bytes.size() - 4 < at)
        return std::nullopt;
    const std::size_t length = readLittle(bytes, at, 4);
    if (bytes.size() - at - 4 < length)
        return std::nullopt;
    return bytes.subspan(at + 4, length);
}

}  // namespace

bool Recognise(std::span<const std::uint8_t> state)
{
    // Mesen2's own states (mesen2.h) have its format version, 3 or 4, where this has 8 or 9.
    if (!startsWith(state, Magic) || state.size() < FormatAt + 4)
        return false;
    const auto format = readLittle(state, FormatAt, 4);
    return format == Raw || format == Compressed;
}

Expected<Inner> Unpack(std::span<const std::uint8_t> state, const Unpacking&)
{
    if (readLittle(state, FormatAt, 4) == Compressed)
        return DocumentError{
            "is a compressed state of an older Mesen-S core, which the editor does not read: "
            "load it in RetroArch with a newer Mesen-S core and save the state again"};
    if (state.size() < NameLengthAt + 4)
        return unreadable("its Mesen-S state ends within its header");
    const std::size_t nameLength = readLittle(state, NameLengthAt, 4);
    if (nameLength > LongestName || state.size() - NameLengthAt - 4 < nameLength)
        return unreadable("its Mesen-S state has a damaged header");
    const std::size_t first = NameLengthAt + 4 + nameLength;
    const auto console = block(state, first);
    if (!console)
        return unreadable("its Mesen-S state ends within its first block");
    const std::size_t second = first + 4 + console->size();
    const auto memory = block(state, second);
    if (!memory)
        return unreadable("its Mesen-S state ends within its memory block");
    const auto firstPart = block(*memory, 0);
    if (!firstPart || firstPart->size() != FirstInMemoryManager)
        return unreadable("its Mesen-S memory block is not laid out as the editor knows it");
    const std::size_t ramField = 4 + FirstInMemoryManager;
    const auto ram = block(*memory, ramField);
    if (!ram || ram->size() != WorkRamSize)
        return unreadable("its Mesen-S memory block holds no work RAM of " + std::to_string(WorkRamSize) +
                          " bytes");
    return Inner::stretch(second + 4 + ramField + 4, WorkRamSize);
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> state, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam)
{
    return replacedStretch(state, workRam, newWorkRam);
}

}  // namespace tessaril::formats::mesen_s
