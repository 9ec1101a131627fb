#pragma once
// The save states the editor knows, told apart by their content (never by the file's name):
// one table of forms (state_formats.cpp), each form a file pair of this folder that
// recognises its bytes, unpacks them and packs them again (form.h). A container or a packing
// holds another form of the table, which goes through the same table in turn; a form within
// itself is refused. Everything here works on bytes in memory; the file layer reads and
// writes them.
//
//   ZSNES                      work RAM at a fixed offset of the file
//   snes9x snapshot            raw, or gzip-compressed as the stand-alone program keeps slots
//   snes9x2002                 the handheld core's snapshot, raw
//   bsnes-mercury (BST1)       raw
//   bsnes v115 line (BST1)     raw; the stand-alone bsnes packs it in slot files (.bst)
//                              that it keeps in one ZIP archive per game (.bsz)
//   Mesen-S core               raw; cores before 2021 zlib-compressed
//   Mesen2 (.mss)              a header and a screenshot, then the state, compressed
//   RetroArch's container      around a core's state, raw or in RetroArch's own compression
//                              (RZIP, zlib or Zstandard chunks)

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "document/expected.h"
#include "document/formats/form.h"

namespace tessaril::formats {

// The console's work RAM: 128 KiB, bank 7E first.
inline constexpr std::size_t WorkRamSize = 0x20000;
// No real state comes near these (the largest, a raw snes9x snapshot, is under 1 MiB): a
// longer file, or one that would unpack to more, is refused before it can fill the memory.
inline constexpr std::size_t FileLimit = std::size_t{4} << 20;
inline constexpr std::size_t UnpackedLimit = std::size_t{4} << 20;

enum class Emulator { Zsnes, Snes9x, BsnesMercury, Bsnes, Snes9x2002, MesenS, Mesen2 };
// The outermost packing of the file.
enum class Packing { None, Gzip, Rzip, BsnesSlot, BsnesArchive, Mesen2, MesenS };

struct Form {
    Emulator emulator = Emulator::Zsnes;
    bool retroArch = false;  // the core's state sits in RetroArch's container
    Packing packing = Packing::None;
    friend bool operator==(const Form&, const Form&) = default;
};

// "a snes9x snapshot in a compressed RetroArch state", for messages.
std::string Describe(const Form& form);

// One step from the file inwards: the row of the table and what it unpacked.
struct Layer {
    std::size_t row = 0;
    Inner inner;
};

struct Located {
    Form form;
    // Outermost first; the last one's inner bytes are work RAM.
    std::vector<Layer> layers;
    // Where work RAM starts: an offset of the file itself when no layer unpacks, else an
    // offset of the innermost data a layer unpacked.
    std::size_t offset = 0;
    // WorkRamSize, or less for a ZSNES state shorter than its work RAM.
    std::size_t length = 0;
    // Whether any layer packs its bytes: a save then writes the whole file anew, else the
    // file keeps its length and its changed bytes can be written where they lie.
    bool packed = false;
    std::string entry;  // of a container of several states, the one taken

    std::span<const std::uint8_t> workRam(std::span<const std::uint8_t> file) const;
    // The bytes `offset` counts in: the innermost data a layer unpacked, or the file.
    std::span<const std::uint8_t> data(std::span<const std::uint8_t> file) const;
};

// Recognises the file and finds its work RAM. Of an archive of several states, `entry` is
// the one to take, or the newest when empty. A refusal is a sentence to follow the file's
// name: "is not a save state of an emulator the editor knows", "cannot be read as a save
// state: its gzip data ends too early", "is a bsnes-mercury state of serializer version ...".
Expected<Located> Locate(std::span<const std::uint8_t> file, const std::string& entry = {});

// The file's new bytes with `workRam` in place of the first bytes of its work RAM, in the
// file's own form: the same containers and compression, and, once unpacked, every other
// byte (the rest of work RAM too) as it was. `workRam` may be shorter than `where.length` (a
// save gives only the part that holds the values), never longer. `where` is what Locate
// gave for these same bytes.
std::vector<std::uint8_t> Rewrite(std::span<const std::uint8_t> file, const Located& where,
                                  std::span<const std::uint8_t> workRam);

// The states an archive holds, to choose from; empty for a file that holds one state.
struct StateEntry {
    std::string name;
    std::time_t time = 0;  // when the emulator wrote it
};
std::vector<StateEntry> Entries(std::span<const std::uint8_t> file);

}  // namespace tessaril::formats
