/*
 * Reads and writes bsnes slot files: a 12-byte header of signature and two lengths, then the
 * packed state and the packed preview. Unpack checks that the two lengths exactly cover the rest
 * and expands the state under the limit. Repack packs the new state, splices it over the old
 * packed state and rewrites its length, so the preview moves but its bytes stay as they were.
 */
#include "document/formats/bsnes_slot.h"

#include <algorithm>
#include <string>

#include "document/formats/bytes.h"
#include "document/formats/refusals.h"

namespace tessaril::formats::bsnes_slot {

namespace {

constexpr std::uint32_t Signature = 0x5A220000;
constexpr std::size_t Header = 12;
constexpr std::size_t SizeField = 8;
constexpr std::size_t LongestLiteral = 128;
constexpr std::size_t ShortestRun = 4;
// A run packet's count byte holds run - 4 in seven bits, so runs go from 4 to 131 bytes.
constexpr std::size_t LongestRun = 127 + ShortestRun;

}  // namespace

bool Recognise(std::span<const std::uint8_t> slot)
{
    return slot.size() >= Header && readLittle(slot, 0, 4) == Signature;
}

Unpacked Expand(std::span<const std::uint8_t> packed, std::size_t limit)
{
    Unpacked out;
    if (packed.size() < SizeField)
        return {{}, "ends within its size"};
    const std::uint64_t size = readLittle(packed, 0, SizeField);
    if (size > limit)
        return {{}, "says it unpacks to " + std::to_string(size) + " bytes, more than any save state"};
    out.bytes.reserve(size);
    std::size_t at = SizeField;
    // Each packet is checked against both the input left and the output still owed, so a bad count
    // stops before any copy.
    while (out.bytes.size() < size) {
        if (at == packed.size())
            return {{}, "ends before its size"};
        const std::uint8_t n = packed[at++];
        if (n < 128) {
            const std::size_t count = n + 1u;
            if (packed.size() - at < count)
                return {{}, "ends before its size"};
            if (size - out.bytes.size() < count)
                return {{}, "runs past its size"};
            out.bytes.insert(out.bytes.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                             packed.begin() + static_cast<std::ptrdiff_t>(at + count));
            at += count;
        } else {
            const std::size_t count = (n & 127u) + ShortestRun;
            if (at == packed.size())
                return {{}, "ends before its size"};
            if (size - out.bytes.size() < count)
                return {{}, "runs past its size"};
            out.bytes.insert(out.bytes.end(), count, packed[at++]);
        }
    }
    // A size of zero still needs the packing to end right after the size field.
    if (at != packed.size())
        return {{}, "has other data after its size"};
    return out;
}

// Greedy packing: a run of at least four equal bytes becomes a run packet, and anything shorter
// joins the pending literals, which flush writes in packets of up to 128 before the next run and
// at the end. E.g. AAAAAB packs to 0x81 A 0x00 B after the size.
std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> out;
    // Worst case: every byte a literal, with one count byte per 128 of them.
    out.reserve(SizeField + bytes.size() + bytes.size() / LongestLiteral + 1);
    appendLittle(out, bytes.size(), SizeField);
    std::size_t literals = 0;  // bytes not yet written, before `at`
    const auto flush = [&](std::size_t end) {
        while (literals > 0) {
            const std::size_t count = std::min(literals, LongestLiteral);
            out.push_back(static_cast<std::uint8_t>(count - 1));
            const std::size_t from = end - literals;
            out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from),
                       bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
            literals -= count;
        }
    };
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t run = 1;
        while (at + run < bytes.size() && run < LongestRun && bytes[at + run] == bytes[at])
            ++run;
        if (run >= ShortestRun) {
            flush(at);
            out.push_back(static_cast<std::uint8_t>(128 + run - ShortestRun));
            out.push_back(bytes[at]);
            at += run;
        } else {
            literals += run;
            at += run;
        }
    }
    flush(bytes.size());
    return out;
}

Expected<Inner> Unpack(std::span<const std::uint8_t> slot, const Unpacking& how)
{
    const std::size_t state = readLittle(slot, 4, 4);
    const std::size_t preview = readLittle(slot, 8, 4);
    // Recognise has assured at least 12 bytes, so the subtraction cannot wrap; the preview length
    // must take up exactly what follows the state.
    if (slot.size() - Header < state || slot.size() - Header - state != preview)
        return unreadable("its bsnes slot is " + std::to_string(slot.size()) +
                          " bytes long, which its header does not say");
    auto unpacked = Expand(slot.subspan(Header, state), how.limit);
    if (!unpacked.fault.empty())
        return unreadable("its bsnes slot's packed state " + unpacked.fault);
    return Inner::whole(std::move(unpacked.bytes));
}

std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> slot, const Inner&,
                                 std::span<const std::uint8_t> newState)
{
    const std::size_t packedState = readLittle(slot, 4, 4);
    const std::vector<std::uint8_t> packed = Pack(newState);
    std::vector<std::uint8_t> out = spliced(slot, Header, packedState, packed);
    // Only the state length changes; the preview length field stays right because the preview is
    // kept whole.
    writeLittle(out, 4, packed.size(), 4);
    return out;
}

}  // namespace tessaril::formats::bsnes_slot
