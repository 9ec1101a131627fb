// Any text through the numeric reading, the clamp and the field conversions, checked
// against what each promises: results within range, clamps that stay put, no UB.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/numeric.h"
#include "fuzz_check.h"

using namespace tessaril;

namespace {

// A field conversion: the rounded reading when it fits, else nothing; the clamped form
// is the same value when it fits and the nearer end of the range when it does not.
template <class T, class U>
void checkField(double rounded, std::optional<T> exact, U clamped, double low, double high)
{
    const bool fits = rounded >= low && rounded <= high;
    FUZZ_CHECK(exact.has_value() == fits);
    if (exact) {
        FUZZ_CHECK(static_cast<double>(*exact) == rounded);
        FUZZ_CHECK(static_cast<double>(clamped) == rounded);
    } else {
        FUZZ_CHECK(static_cast<double>(clamped) == (rounded < low ? low : high));
    }
}

void checkClamp(std::string_view text, int limit)
{
    const auto shown = ClampText(text, limit);
    const std::string now = shown ? *shown : std::string(text);
    const double reading = ReadNumber(now);
    FUZZ_CHECK(reading >= 0 && reading <= limit);
    // A replaced text is one of the two fixed answers, and the clamp then stays put.
    if (shown)
        FUZZ_CHECK(*shown == "0" || *shown == std::to_string(limit));
    FUZZ_CHECK(!ClampText(now, limit).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = ReadNumber(text);
    FUZZ_CHECK(!std::isnan(value));
    // Blanks, tabs and line feeds count for nothing, wherever they are added.
    const double padded = ReadNumber(" \t" + std::string(text) + "\n ");
    FUZZ_CHECK(padded == value && std::signbit(padded) == std::signbit(value));

    const double rounded = RoundHalfEven(value);
    if (std::isfinite(value)) {
        FUZZ_CHECK(std::floor(rounded) == rounded);
        const double distance = std::fabs(rounded - value);
        FUZZ_CHECK(distance <= 0.5);
        if (distance == 0.5)
            FUZZ_CHECK(std::fmod(rounded, 2.0) == 0);
    } else {
        FUZZ_CHECK(rounded == value);
    }

    checkField(rounded, TextToByte(text), TextToByteClamped(text), 0, 255);
    checkField(rounded, TextToWord(text), TextToWordClamped(text), -32768, 32767);
    checkField(rounded, TextToValue24(text), TextToValue24Clamped(text), 0, 16777215);

    // The loader's texts read back as the values they show.
    if (auto byte = TextToByte(text))
        FUZZ_CHECK(TextToByte(ByteToText(*byte)) == byte);
    if (auto word = TextToWord(text))
        FUZZ_CHECK(TextToWord(WordToText(*word)) == word);
    if (auto v24 = TextToValue24(text))
        FUZZ_CHECK(TextToValue24(Value24ToText(static_cast<std::int32_t>(*v24))) == v24);

    checkClamp(text, 59);
    checkClamp(text, 255);
    if (size >= 2)
        checkClamp(text.substr(2), data[0] | (data[1] << 8));  // any limit 0..65535

    // An id of one character is that digit, or 0.
    const bool digit = size > 0 && data[0] >= '0' && data[0] <= '9';
    FUZZ_CHECK(EntryId(text, 1) == (digit ? data[0] - '0' : 0));
    return 0;
}
