#include "document/numeric.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "document/layout.h"

namespace tessaril {

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Hexadecimal digits (no prefix) as an unsigned value; too many of them reach infinity.
double hexDigitsValue(std::string_view digits)
{
    if (digits.empty())
        return 0;
    double value = 0;
    auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::hex);
    if (ec == std::errc::result_out_of_range)
        return Infinity;  // a whole number cannot underflow
    return value;
}

// Octal digits regrouped as hexadecimal ones, three bits at a time, so that long runs
// are converted with one correct rounding instead of a rounding per digit.
double octalDigitsValue(std::string_view digits)
{
    static constexpr char HexDigits[] = "0123456789ABCDEF";
    std::string hex;
    unsigned bits = 0;
    int held = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        bits |= static_cast<unsigned>(*it - '0') << held;
        held += 3;
        while (held >= 4) {
            hex.push_back(HexDigits[bits & 0xF]);
            bits >>= 4;
            held -= 4;
        }
    }
    if (held > 0)
        hex.push_back(HexDigits[bits & 0xF]);
    std::reverse(hex.begin(), hex.end());
    return hexDigitsValue(hex);
}

std::string_view leading(std::string_view s, bool (*accept)(char))
{
    std::size_t n = 0;
    while (n < s.size() && accept(s[n]))
        ++n;
    return s.substr(0, n);
}

// Sign, digits, one decimal point and an exponent (E or D), as far as they form a number.
double readDecimal(std::string_view s)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    std::string_view whole = leading(s.substr(i), isDigit);
    i += whole.size();
    std::string_view fraction;
    if (i < s.size() && s[i] == '.') {
        fraction = leading(s.substr(i + 1), isDigit);
        i += 1 + fraction.size();
    }
    if (whole.empty() && fraction.empty())
        return 0;  // a sign or a point alone is no number

    // The exponent counts only when at least one digit follows the letter and its sign.
    long long exponent = 0;
    if (i < s.size() && (lower(s[i]) == 'e' || lower(s[i]) == 'd')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            negativeExponent = s[j++] == '-';
        // Saturates far beyond any double; the texts are far shorter than the cap.
        constexpr long long Cap = 999'999'999;
        for (char c : leading(s.substr(j), isDigit))
            exponent = std::min(Cap, exponent * 10 + (c - '0'));
        if (negativeExponent)
            exponent = -exponent;
    }

    // Rebuilt in the one form that from_chars reads the same under every locale.
    std::string number(whole.empty() ? "0" : whole);
    if (!fraction.empty())
        number.append(".").append(fraction);
    if (exponent != 0)
        number.append("e").append(std::to_string(exponent));

    double value = 0;
    auto [end, ec] =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: tell them apart by the decimal magnitude.
        std::size_t firstWhole = whole.find_first_not_of('0');
        long long magnitude;
        if (firstWhole != std::string_view::npos)
            magnitude = static_cast<long long>(whole.size() - firstWhole);
        else
            magnitude = -static_cast<long long>(std::min(fraction.find_first_not_of('0'), fraction.size()));
        value = magnitude + exponent > 0 ? Infinity : 0.0;
    }
    return negative ? -value : value;
}

double fitting(std::string_view text)
{
    return RoundHalfEven(ReadNumber(text));
}

}  // namespace

double ReadNumber(std::string_view text)
{
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            compact.push_back(c);
    std::string_view s = compact;
    // "&H" and "&O" prefixes give unsigned whole numbers; "&" before anything else is no number.
    if (!s.empty() && s[0] == '&') {
        if (s.size() >= 2 && lower(s[1]) == 'h')
            return hexDigitsValue(leading(s.substr(2), isHexDigit));
        if (s.size() >= 2 && lower(s[1]) == 'o')
            return octalDigitsValue(leading(s.substr(2), isOctalDigit));
        return 0;
    }
    return readDecimal(s);
}

double RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    double below = std::floor(value);
    double rest = value - below;  // exact for doubles
    if (rest > 0.5)
        return below + 1;
    if (rest < 0.5)
        return below;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

std::string ByteToText(std::uint8_t value)
{
    return std::to_string(value);
}
std::string WordToText(std::int16_t value)
{
    return std::to_string(value);
}
std::string Value24ToText(std::int32_t value)
{
    return std::to_string(value);
}

std::int32_t WordToUnsigned(std::int16_t word)
{
    return static_cast<std::uint16_t>(word);
}

std::int32_t JoinValue24(std::int32_t word, std::uint8_t high)
{
    // The word counts modulo 65536 whether it came signed or unsigned.
    return high * 65536 + (word & 0xFFFF);
}

Value24Parts SplitValue24(std::uint32_t value)
{
    return {static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF)),
            static_cast<std::uint8_t>((value >> 16) & 0xFF)};
}

void PutValue24(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    // A word and then the high byte, as the file keeps money and steps. Callers check
    // that the value fits and the offset lies inside; nothing outside the span is touched.
    if (offset > bytes.size() || bytes.size() - offset < 3)
        return;
    const Value24Parts parts = SplitValue24(value);
    layout::writeWord(bytes, offset, static_cast<std::uint16_t>(parts.word));
    bytes[offset + 2] = parts.high;
}

std::optional<std::string> ClampText(std::string_view text, int limit)
{
    std::string shown(text);
    if (ReadNumber(shown) > limit)
        shown = std::to_string(limit);
    if (ReadNumber(shown) < 0)
        shown.assign(1, '0');  // assign(): dodges a false GCC 12 -Wrestrict warning
    if (shown == text)
        return std::nullopt;
    return shown;
}

namespace {

template <class T>
std::optional<T> within(std::string_view text, FieldRange range)
{
    const double v = fitting(text);
    if (!(v >= range.low && v <= range.high))
        return std::nullopt;
    return static_cast<T>(v);
}

// ReadNumber never yields NaN, so the nearest value that fits is a plain clamp; infinity
// lies beyond either end.
template <class T>
T clampedTo(std::string_view text, FieldRange range)
{
    return static_cast<T>(std::clamp(fitting(text), double(range.low), double(range.high)));
}

}  // namespace

std::optional<std::uint8_t> TextToByte(std::string_view text)
{
    return within<std::uint8_t>(text, ByteRange);
}

std::optional<std::int16_t> TextToWord(std::string_view text)
{
    return within<std::int16_t>(text, WordRange);
}

std::optional<std::uint32_t> TextToValue24(std::string_view text)
{
    return within<std::uint32_t>(text, Value24Range);
}

std::uint8_t TextToByteClamped(std::string_view text)
{
    return clampedTo<std::uint8_t>(text, ByteRange);
}

std::int16_t TextToWordClamped(std::string_view text)
{
    return clampedTo<std::int16_t>(text, WordRange);
}

std::uint32_t TextToValue24Clamped(std::string_view text)
{
    return clampedTo<std::uint32_t>(text, Value24Range);
}

std::uint8_t EntryId(std::string_view entryText, std::size_t chars)
{
    // List entries start with their id in decimal ("176-Goggles"); ids are bytes, so a
    // longer run of digits stops growing at 255.
    unsigned id = 0;
    for (char c : leading(entryText.substr(0, std::min(chars, entryText.size())), isDigit))
        id = std::min(255u, id * 10 + static_cast<unsigned>(c - '0'));
    return static_cast<std::uint8_t>(id);
}

}  // namespace tessaril
