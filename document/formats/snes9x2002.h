#pragma once
// States of the snes9x2002 core (handhelds): "#!snes9x:" and a four-digit version on a line
// of their own, then the same named blocks as a snes9x snapshot (snes9x.h), work RAM the
// block RAM, stored as it is.

#include <cstdint>
#include <span>
#include <vector>

#include "document/expected.h"
#include "document/formats/form.h"

namespace tessaril::formats::snes9x2002 {

bool Recognise(std::span<const std::uint8_t> state);
Expected<Inner> Unpack(std::span<const std::uint8_t> state, const Unpacking& how);
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> state, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam);

}  // namespace tessaril::formats::snes9x2002
