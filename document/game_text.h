#pragma once
// The game's one-byte text encoding of character names.
// Text on this side is single-byte code-page text: one char per character code 0..255.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaril {

inline constexpr std::uint8_t GameTextBlank = 0xFF;  // fills and ends a name

// One character per byte, same length and order.
std::string DecodeGameText(const std::vector<std::uint8_t>& bytes);
// One byte per character; filled with GameTextBlank up to six bytes, never cut.
std::vector<std::uint8_t> EncodeGameText(std::string_view text);

}  // namespace tessaril
