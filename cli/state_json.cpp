/*
 * Turns the bytes of a state's values into JSON and into single words, and converts names between
 * the code page of names and UTF-8. StateJson walks AllValues in order. For each value it builds
 * the nested node that the dotted name leads to, using nodeOf, and stores there what ValueJson
 * makes of the value's bytes. ValueWord gives the same values as words for a line of diff. Text
 * goes out through Utf8FromCodePage, and CodePageFromUtf8 takes a typed name back.
 */
#include "cli/state_json.h"

#include <cctype>

#include "document/code_page.h"

namespace tessaril::cli {

namespace {

bool isIndex(std::string_view part)
{
    return !part.empty() && std::isdigit(static_cast<unsigned char>(part.front()));
}

// The node of a dotted name below `root`, made as it is first reached: a numbered part is a
// place in an array (counted from 1), any other a member of an object.
nlohmann::ordered_json& nodeOf(nlohmann::ordered_json& root, std::string_view name)
{
    nlohmann::ordered_json* node = &root;
    while (!name.empty()) {
        const std::size_t dot = name.find('.');
        const std::string_view part = name.substr(0, dot);
        // operator[] turns a null node into an array or an object as needed, and fills an array
        // with nulls up to the index. So "characters.3.level" creates
        // root["characters"][2]["level"] the first time it is reached.
        node = isIndex(part) ? &(*node)[std::stoul(std::string(part)) - 1] : &(*node)[std::string(part)];
        name = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    }
    return *node;
}

void appendUtf8(std::string& out, char32_t c)
{
    // Writes one, two or three bytes. For example 0xE9 becomes 0xC3 0xA9, as 0xC0|(0xE9>>6) and
    // 0x80|(0xE9&0x3F).
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string Utf8FromCodePage(const std::string& text)
{
    std::string out;
    for (const char c : text)
        appendUtf8(out, CodePageToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

std::optional<std::string> CodePageFromUtf8(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The high bits of the lead byte give the length: 0xxxxxxx is one byte, 110xxxxx two,
        // 1110xxxx three and 11110xxx four. A continuation byte, or 0xF8 and above, in lead place
        // gives 0 and refuses the text. So does a sequence cut off by the end of the text.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > utf8.size())
            return std::nullopt;
        // 0x7F >> length keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = c << 6 | (next & 0x3F);
        }
        const std::uint8_t code = UnicodeToCodePage(c);
        // The round trip refuses any character the code page has no place for, whatever byte
        // UnicodeToCodePage returns for it.
        if (CodePageToUnicode(code) != c)
            return std::nullopt;
        out += static_cast<char>(code);
        i += length;
    }
    return out;
}

nlohmann::ordered_json ValueJson(std::span<const std::uint8_t> workRam, const ValueRef& value)
{
    if (value.field->width == layout::Width::Text)
        return Utf8FromCodePage(NameText(BytesOf(workRam, value)));
    const std::int32_t number = NumberOf(workRam, value);
    if (value.field->list == layout::List::None)
        return number;
    const std::string_view entry = EntryOf(value.field->list, number);
    return {{"id", number},
            {"text", entry.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(std::string(entry))}};
}

nlohmann::ordered_json StateJson(std::span<const std::uint8_t> workRam, const std::string& form)
{
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    // "form" goes in first and keeps its place, because ordered_json keeps keys in insertion
    // order. The values follow in the order AllValues gives them.
    root["form"] = form;
    for (const ValueRef& value : AllValues())
        nodeOf(root, value.name()) = ValueJson(workRam, value);
    return root;
}

std::string ValueWord(std::span<const std::uint8_t> workRam, const ValueRef& value)
{
    if (value.field->width == layout::Width::Text)
        return nlohmann::ordered_json(Utf8FromCodePage(NameText(BytesOf(workRam, value)))).dump();
    const std::int32_t number = NumberOf(workRam, value);
    const std::string_view entry = EntryOf(value.field->list, number);
    // A value for which EntryOf gives no text, whether it has a list or not, shows as its bare
    // number.
    return entry.empty() ? std::to_string(number) : std::string(entry);
}

}  // namespace tessaril::cli
