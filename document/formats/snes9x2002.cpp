/*
 * Recognises snes9x2002 states by their own first line. Unpack reads them with snes9x's block
 * walk, starting at the byte after that line. Repack hands the saved bytes to replacedStretch, as
 * snes9x does.
 */
#include "document/formats/snes9x2002.h"

#include <string_view>

#include "document/formats/bytes.h"
#include "document/formats/snes9x.h"
#include "document/formats/state_formats.h"

namespace tessaril::formats::snes9x2002 {

namespace {

constexpr std::string_view Magic = "#!snes9x:";
constexpr std::size_t FirstBlock = Magic.size() + 4 + 1;  // after the version and the line feed

}  // namespace

bool Recognise(std::span<const std::uint8_t> state)
{
    if (!startsWith(state, Magic) || state.size() < FirstBlock || state[FirstBlock - 1] != '\n')
        return false;
    // Each of the four bytes between the magic and the line feed must be a decimal digit. The size
    // is checked first, so these reads stay inside the state.
    for (std::size_t at = Magic.size(); at < FirstBlock - 1; ++at)
        if (state[at] < '0' || state[at] > '9')
            return false;
    return true;
}

Expected<Inner> Unpack(std::span<const std::uint8_t> state, const Unpacking&)
{
    const auto at = snes9x::RamBlock(state, FirstBlock, "its snes9x2002 state");
    if (!at)
        return at.failure();
    return Inner::stretch(at.value(), WorkRamSize);
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> state, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam)
{
    return replacedStretch(state, workRam, newWorkRam);
}

}  // namespace tessaril::formats::snes9x2002
