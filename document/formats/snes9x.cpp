/*
 * Recognises snes9x snapshots by their first line and finds work RAM among the named blocks that
 * follow. Recognise checks only the magic, the four version digits and the line feed. Unpack goes
 * through WorkRamAt to RamBlock, which walks every block to the end and gives the offset of the
 * RAM block's bytes. Repack hands the saved bytes to the shared replacedStretch, and snes9x2002
 * states reuse RamBlock from their own first block.
 */
#include "document/formats/snes9x.h"

#include <optional>
#include <string>
#include <string_view>

#include "document/formats/bytes.h"
#include "document/formats/refusals.h"
#include "document/formats/state_formats.h"

namespace tessaril::formats::snes9x {

namespace {

constexpr std::string_view Magic = "#!s9xsnp:";
constexpr std::size_t VersionDigits = 4;
// FirstBlock is 9 + 4 + 1 = 14, so byte 13 of a snapshot must be the line feed.
constexpr std::size_t FirstBlock = Magic.size() + VersionDigits + 1;  // after the line feed
constexpr std::size_t NameLength = 3;
constexpr std::size_t LengthDigits = 6;
constexpr std::size_t BlockHeader = NameLength + 1 + LengthDigits + 1;  // "RAM:131072:"

bool digits(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count)
{
    for (std::size_t i = at; i < at + count; ++i)
        if (bytes[i] < '0' || bytes[i] > '9')
            return false;
    return true;
}

// Six digits reach at most 999999, so the value cannot overflow; RamBlock checks the digits with
// digits() before reading them here.
std::size_t decimal(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count)
{
    std::size_t value = 0;
    for (std::size_t i = at; i < at + count; ++i)
        value = value * 10 + (bytes[i] - '0');
    return value;
}

}  // namespace

bool Recognise(std::span<const std::uint8_t> snapshot)
{
    // The size is checked before the digits and the line feed are read, and all of those bytes lie
    // below FirstBlock.
    return startsWith(snapshot, Magic) && snapshot.size() >= FirstBlock &&
           digits(snapshot, Magic.size(), VersionDigits) && snapshot[FirstBlock - 1] == '\n';
}

Expected<std::size_t> WorkRamAt(std::span<const std::uint8_t> snapshot)
{
    return RamBlock(snapshot, FirstBlock, "its snes9x snapshot");
}

Expected<Inner> Unpack(std::span<const std::uint8_t> snapshot, const Unpacking&)
{
    const auto at = WorkRamAt(snapshot);
    if (!at)
        return at.failure();
    return Inner::stretch(at.value(), WorkRamSize);
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> snapshot, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam)
{
    return replacedStretch(snapshot, workRam, newWorkRam);
}

Expected<std::size_t> RamBlock(std::span<const std::uint8_t> snapshot, std::size_t firstBlock,
                               const std::string& what)
{
    std::optional<std::size_t> ram;
    // Each pass reads one block head and skips that block's bytes. The loop ends only when `at`
    // lands exactly on the end, so trailing bytes shorter than a head are refused.
    for (std::size_t at = firstBlock; at < snapshot.size();) {
        if (snapshot.size() - at < BlockHeader)
            return unreadable(what + " ends within the head of a block");
        if (snapshot[at + NameLength] != ':' || !digits(snapshot, at + NameLength + 1, LengthDigits) ||
            snapshot[at + BlockHeader - 1] != ':')
            return unreadable(what + " has a damaged block head at byte " + std::to_string(at));
        const std::string_view name(reinterpret_cast<const char*>(snapshot.data() + at), NameLength);
        const std::size_t length = decimal(snapshot, at + NameLength + 1, LengthDigits);
        at += BlockHeader;
        // The bytes left are compared against the length, so a length running past the end is
        // refused. For example, the head "RAM:131072:" needs 131072 bytes after it.
        if (snapshot.size() - at < length)
            return unreadable(what + " ends within its block " + std::string(name));
        if (name == "RAM") {
            if (length != WorkRamSize)
                return unreadable("the RAM block of " + what + " holds " + std::to_string(length) +
                                  " bytes, not " + std::to_string(WorkRamSize));
            if (ram)
                return unreadable(what + " has two RAM blocks");
            // The kept offset is that of the block's bytes, past its head. The walk goes on, so
            // later blocks are still checked and a second RAM block is caught.
            ram = at;
        }
        at += length;
    }
    if (!ram)
        return unreadable(what + " has no RAM block");
    return *ram;
}

}  // namespace tessaril::formats::snes9x
