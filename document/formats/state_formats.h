#pragma once
// The save states the editor knows, told apart by their content (never by the file's name):
// where each keeps the console's work RAM, and how a changed work RAM goes back into the file
// in the file's own form. Everything here works on bytes in memory; the file layer reads and
// writes them.
//
//   ZSNES                      work RAM at a fixed offset of the file
//   snes9x snapshot            raw, or gzip-compressed as the stand-alone program keeps slots
//   bsnes-mercury (BST1)       raw
//   RetroArch's container      around a snes9x snapshot or a bsnes-mercury state, raw or in
//                              RetroArch's own compression (RZIP)

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/expected.h"

namespace tessaril::formats {

// The console's work RAM: 128 KiB, bank 7E first.
inline constexpr std::size_t WorkRamSize = 0x20000;
// No real state comes near these (the largest, a raw snes9x snapshot, is under 1 MiB): a
// longer file, or one that would unpack to more, is refused before it can fill the memory.
inline constexpr std::size_t FileLimit = std::size_t{4} << 20;
inline constexpr std::size_t UnpackedLimit = std::size_t{4} << 20;

enum class Emulator { Zsnes, Snes9x, BsnesMercury };
enum class Packing { None, Gzip, Rzip };  // the compression of the whole file

struct Form {
    Emulator emulator = Emulator::Zsnes;
    bool retroArch = false;  // the core's state sits in RetroArch's container
    Packing packing = Packing::None;
    friend bool operator==(const Form&, const Form&) = default;
};

// "a snes9x snapshot in a compressed RetroArch state", for messages.
std::string Describe(const Form& form);

struct Located {
    Form form;
    // Where work RAM starts: an offset of the file itself when the form is not compressed,
    // else an offset of `unpacked`.
    std::size_t offset = 0;
    // WorkRamSize, or less for the first bytes of a ZSNES state (what a load reads of one).
    std::size_t length = 0;
    std::vector<std::uint8_t> unpacked;  // the decompressed file; empty when not compressed

    std::span<const std::uint8_t> workRam(std::span<const std::uint8_t> file) const;
};

// Recognises the file and finds its work RAM. A refusal is a sentence to follow the file's
// name: "is not a save state of an emulator the editor knows", "cannot be read as a save
// state: its gzip data ends too early", "is a bsnes-mercury state of serializer version ...".
Expected<Located> Locate(std::span<const std::uint8_t> file);

// The file's new bytes with `workRam` in place of the first bytes of its work RAM, in the
// file's own form: the same container and compression, and, once unpacked, every other byte
// (the rest of work RAM too) as it was. `workRam` may be shorter than `where.length` (a save
// gives only the part that holds the values), never longer. `where` is what Locate gave for
// these same bytes.
std::vector<std::uint8_t> Rewrite(std::span<const std::uint8_t> file, const Located& where,
                                  std::span<const std::uint8_t> workRam);

}  // namespace tessaril::formats
