#pragma once
// The game's values as JSON: one object with the state's form, the sixteen characters and the
// party, every value under the dotted name that `set` and `copy` take.

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "document/game_state.h"

namespace tessaril::cli {

// One value as the dump shows it: a number, a name's text, or a list value {"id", "text"}
// (text null when the list has no entry for the id).
nlohmann::ordered_json ValueJson(std::span<const std::uint8_t> workRam, const ValueRef& value);
// Every value of the values' bytes (ValueBytes), and `form` as the messages word it.
nlohmann::ordered_json StateJson(std::span<const std::uint8_t> workRam, const std::string& form);
// A value as one word of a line of `diff`: a number, a name in JSON quotes, a list entry's
// text ("176-Goggles"), or a bare id when the list has no entry for it.
std::string ValueWord(std::span<const std::uint8_t> workRam, const ValueRef& value);

// UTF-8 from the code page of names, and back; nothing when a character has no place in it
// or the UTF-8 is broken.
std::string Utf8FromCodePage(const std::string& codePageText);
std::optional<std::string> CodePageFromUtf8(const std::string& utf8);

}  // namespace tessaril::cli
