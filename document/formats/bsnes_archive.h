#pragma once
// The stand-alone bsnes's archive of a game's states (<game>.bsz): a ZIP of stored entries,
// "Quick/Slot 1.bst" to "Quick/Slot 9.bst", "Quick/Undo.bst", "Quick/Redo.bst" and
// "Managed/<name>.bst", each a slot file (bsnes_slot.h). One entry is read, the one asked
// for or else the newest; a save rewrites that entry, stored, with its time and a right
// CRC-32, and keeps every other entry's bytes. libzip reads and writes the archive.

#include <cstdint>
#include <span>
#include <vector>

#include "document/expected.h"
#include "document/formats/form.h"
#include "document/formats/state_formats.h"

namespace tessaril::formats::bsnes_archive {

bool Recognise(std::span<const std::uint8_t> archive);
// The chosen entry's bytes; refuses a damaged archive, and an entry that is compressed or
// encrypted (bsnes stores its entries as they are).
Expected<Inner> Unpack(std::span<const std::uint8_t> archive, const Unpacking& how);
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> archive, const Inner& entry,
                                 std::span<const std::uint8_t> newEntry);
// The slot files, in the archive's order; none when it cannot be read.
std::vector<StateEntry> Entries(std::span<const std::uint8_t> archive);

}  // namespace tessaril::formats::bsnes_archive
