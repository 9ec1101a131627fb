#pragma once
// Reading the emulators' containers: magic texts, and numbers stored low byte first.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tessaril::formats {

inline bool startsWith(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t at = 0)
{
    return bytes.size() >= at && bytes.size() - at >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

// An unsigned number of `width` bytes (at most 8), low byte first.
inline std::uint64_t readLittle(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | bytes[offset + i];
    return value;
}

inline void writeLittle(std::span<std::uint8_t> bytes, std::size_t offset, std::uint64_t value,
                        std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void appendLittle(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width)
{
    out.resize(out.size() + width);
    writeLittle(out, out.size() - width, value, width);
}

// Bytes with one stretch replaced, without copying them: `base` with `patch` at `offset`. The
// compressed forms deflate their new data from it straight away.
struct Spliced {
    std::span<const std::uint8_t> base;
    std::size_t offset;
    std::span<const std::uint8_t> patch;

    std::size_t size() const { return base.size(); }
    // The runs of bytes that make up [first, first + count), in order.
    std::vector<std::span<const std::uint8_t>> runs(std::size_t first, std::size_t count) const
    {
        const std::size_t end = first + count, patchEnd = offset + patch.size();
        std::vector<std::span<const std::uint8_t>> out;
        if (first < offset)
            out.push_back(base.subspan(first, std::min(end, offset) - first));
        if (first < patchEnd && end > offset) {
            const std::size_t from = std::max(first, offset);
            out.push_back(patch.subspan(from - offset, std::min(end, patchEnd) - from));
        }
        if (end > patchEnd) {
            const std::size_t from = std::max(first, patchEnd);
            out.push_back(base.subspan(from, end - from));
        }
        return out;
    }
    // Whether [first, first + count) holds other bytes than `base` does there.
    bool changes(std::size_t first, std::size_t count) const
    {
        const std::size_t from = std::max(first, offset), to = std::min(first + count, offset + patch.size());
        return from < to && !std::equal(patch.begin() + static_cast<std::ptrdiff_t>(from - offset),
                                        patch.begin() + static_cast<std::ptrdiff_t>(to - offset),
                                        base.begin() + static_cast<std::ptrdiff_t>(from));
    }
};

}  // namespace tessaril::formats
