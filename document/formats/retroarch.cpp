/*
 * Finds the MEM block in a RetroArch state container by stepping over tagged, length-prefixed
 * blocks, each padded to 8 bytes, until END. It offers the core's state as a stretch of the
 * container. Repack overwrites that stretch in place when the new state has the same length.
 * Otherwise it replaces the MEM block's padded bytes and rewrites its length field, leaving every
 * other block's bytes as they were.
 */
#include "document/formats/retroarch.h"

#include <optional>
#include <string>
#include <string_view>

#include "document/formats/bytes.h"
#include "document/formats/refusals.h"

namespace tessaril::formats::retroarch {

namespace {

constexpr std::string_view Magic = "RASTATE";
constexpr std::uint8_t Version = 1;
// The first block follows the magic and the version byte, at byte 8.
constexpr std::size_t FirstBlock = Magic.size() + 1;
constexpr std::size_t BlockHeader = 8;
constexpr std::size_t Alignment = 8;

}  // namespace

bool Recognise(std::span<const std::uint8_t> container)
{
    return startsWith(container, Magic);
}

Expected<Block> CoreState(std::span<const std::uint8_t> container)
{
    if (container.size() < FirstBlock)
        return unreadable("its RetroArch container ends within its header");
    if (container[Magic.size()] != Version)
        return otherVersion("a RetroArch state", "version " + std::to_string(container[Magic.size()]),
                            "version " + std::to_string(Version));
    std::optional<Block> core;
    for (std::size_t at = FirstBlock;;) {
        // Written as a subtraction: at never exceeds the size here, since each step was
        // bounds-checked before it was taken.
        if (container.size() - at < BlockHeader)
            return unreadable("its RetroArch container ends without an END block");
        const std::size_t length = readLittle(container, at + 4, 4);
        // Rounds up to a multiple of 8: a length of 13 takes 16 bytes.
        const std::size_t padded = (length + Alignment - 1) / Alignment * Alignment;
        // END is recognised before its padded length is checked; reading its length needs only the
        // 8 header bytes checked above.
        if (startsWith(container, "END ", at))
            break;
        if (container.size() - at - BlockHeader < padded)
            return unreadable("its RetroArch container ends within a block");
        if (startsWith(container, "MEM ", at)) {
            if (core)
                return unreadable("its RetroArch container has two MEM blocks");
            // The block's bytes start after its 4-byte tag and 4-byte length.
            core = Block{at + BlockHeader, length};
        }
        at += BlockHeader + padded;
    }
    if (!core)
        return unreadable("its RetroArch container holds no core state (no MEM block)");
    return *core;
}

Expected<Inner> Unpack(std::span<const std::uint8_t> container, const Unpacking&)
{
    const auto block = CoreState(container);
    if (!block)
        return block.failure();
    return Inner::stretch(block.value().offset, block.value().length);
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> container, const Inner& coreState,
                                 std::span<const std::uint8_t> newCoreState)
{
    if (newCoreState.size() == coreState.length)
        return replacedStretch(container, coreState, newCoreState);
    const auto padded = [](std::size_t length) { return (length + Alignment - 1) / Alignment * Alignment; };
    std::vector<std::uint8_t> block(newCoreState.begin(), newCoreState.end());
    // The new state is padded with zeros to a multiple of 8, as every block is.
    block.resize(padded(block.size()), 0);
    auto out = spliced(container, coreState.offset, padded(coreState.length), block);
    // The length field sits in the 4 bytes just before the block's bytes: replacing 13 bytes (16
    // padded) by 20 (24 padded) grows the file by 8.
    writeLittle(out, coreState.offset - 4, newCoreState.size(), 4);
    return out;
}

}  // namespace tessaril::formats::retroarch
