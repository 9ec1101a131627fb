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

}  // namespace tessaril::formats
