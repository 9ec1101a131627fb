#pragma once
// States of the bsnes v115 line (the bsnes core, bsnes-hd, bsnes-jg; the stand-alone bsnes
// packs the same state in its slot files, bsnes_slot.h): "BST1", the state's own length as
// a 32-bit number (where bsnes-mercury has its serializer version), 16 bytes of version text
// padded with NULs ("115.1", "115", "114.2"), then 512 zero bytes of description. The
// console's state follows, the cartridge's battery RAM first and work RAM as it is, 644
// bytes past the battery RAM's start: nothing in the state is summed, so a save changes work
// RAM's bytes alone.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/expected.h"
#include "document/formats/form.h"

namespace tessaril::formats::bsnes {

bool Recognise(std::span<const std::uint8_t> state);
// Work RAM; refuses a version text of another line, and a state too short to hold it.
Expected<Inner> Unpack(std::span<const std::uint8_t> state, const Unpacking& how);
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> state, const Inner& workRam,
                                 std::span<const std::uint8_t> newWorkRam);

}  // namespace tessaril::formats::bsnes
