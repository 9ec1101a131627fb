#pragma once
// Numbers as the editor's text fields hold them, and the multi-byte values of the file.
// Texts here are UTF-8 (or plain ASCII); only ASCII characters take part in a number.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaril {

// The numeric reading of a text: blanks, tabs and line feeds are ignored anywhere;
// then a sign, digits with at most one decimal point and an optional exponent (E or D),
// or "&H" hexadecimal digits, or "&O" octal digits, read as far as they fit.
// No leading number reads as 0. A number too large for a double reads as +/-infinity.
double ReadNumber(std::string_view text);

// Nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Decimal display: no blank, no leading zeros, no separators.
std::string ByteToText(std::uint8_t value);     // unsigned
std::string WordToText(std::int16_t value);     // signed: 0xFFFF shows as -1
std::string Value24ToText(std::int32_t value);  // unsigned 0..16777215

std::int32_t WordToUnsigned(std::int16_t word);
// word may be given signed (-32768..32767) or unsigned (0..65535).
std::int32_t JoinValue24(std::int32_t word, std::uint8_t high);
// The two fields of a 24-bit value (0..16777215): the low word, kept signed as the character
// record keeps it, and the high byte. JoinValue24 of the two gives the value back.
struct Value24Parts {
    std::int16_t word;
    std::uint8_t high;
};
Value24Parts SplitValue24(std::uint32_t value);
// Stores value (0..16777215) as three little-endian bytes at offset.
void PutValue24(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value);

// The clamp rule of the clamped text fields: the text that the field must show instead,
// or nothing when the text stays as typed. Above limit -> the limit's digits; below 0 -> "0".
std::optional<std::string> ClampText(std::string_view text, int limit);

// The numbers a field of each width holds, stated once for the readings, the clamps and the
// messages that name a range.
struct FieldRange {
    std::int32_t low;
    std::int32_t high;
};
inline constexpr FieldRange ByteRange{0, 255};
inline constexpr FieldRange WordRange{-32768, 32767};
inline constexpr FieldRange Value24Range{0, 16777215};

// A field text read as a whole number of the field's width; nothing when it does not fit.
std::optional<std::uint8_t> TextToByte(std::string_view text);
std::optional<std::int16_t> TextToWord(std::string_view text);
std::optional<std::uint32_t> TextToValue24(std::string_view text);

// The same, with a number outside the field's range stored as the nearest value that fits.
std::uint8_t TextToByteClamped(std::string_view text);
std::int16_t TextToWordClamped(std::string_view text);
std::uint32_t TextToValue24Clamped(std::string_view text);

// Id of a list entry ("176-Goggles" -> 176) from its first `chars` characters.
std::uint8_t EntryId(std::string_view entryText, std::size_t chars);

}  // namespace tessaril
