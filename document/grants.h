#pragma once
// The one-shot grants, split at the point where a save writes other values between them.
// Both expect bytes that hold every offset of the layout (a shorter span is left alone).

#include <cstdint>
#include <span>

#include "document/save_state.h"

namespace tessaril {

// Airship, skill sets, inventory fill and spell rows, in that order.
void SaveGrantsFirstGroup(std::span<std::uint8_t> bytes, const GrantChoices& grants);
// The rare items, which a save writes after the clothes, morph power and "Coarl".
void SaveRareItems(std::span<std::uint8_t> bytes, const GrantChoices& grants);

}  // namespace tessaril
