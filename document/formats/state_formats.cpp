/*
 * Tells a save state's form from its bytes with one table of rows, and carries edits back through
 * the same rows. Locate tries the rows in table order and unpacks what the first recognising row
 * takes. It then tries the inner bytes against only the rows that row may hold, until a core's row
 * is reached, and each step becomes a Layer. Rewrite walks those layers from the innermost out,
 * and each row repacks its own bytes around the new inner bytes. Table's index must equal each
 * row's Id, because a Layer's row is stored as the Id and used as the index.
 */
#include "document/formats/state_formats.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "document/formats/bsnes.h"
#include "document/formats/bsnes_archive.h"
#include "document/formats/bsnes_mercury.h"
#include "document/formats/bsnes_slot.h"
#include "document/formats/gzip.h"
#include "document/formats/mesen2.h"
#include "document/formats/mesen_s.h"
#include "document/formats/refusals.h"
#include "document/formats/retroarch.h"
#include "document/formats/rzip.h"
#include "document/formats/snes9x.h"
#include "document/formats/snes9x2002.h"
#include "document/formats/zsnes.h"

namespace tessaril::formats {

namespace {

// What a row is: a core's own state (its inner bytes are work RAM), or a container or a
// packing around another row's bytes.
enum class Kind { Core, Around };

// The rows' ids, the bits of what a row may hold.
enum Id : unsigned {
    ZsnesRow,
    Snes9xRow,
    Snes9x2002Row,
    BsnesMercuryRow,
    BsnesRow,
    MesenSRow,
    MesenSCompressedRow,
    Mesen2Row,
    GzipRow,
    RzipRow,
    RetroArchRow,
    BsnesSlotRow,
    BsnesArchiveRow,
    // RowCount is 13, so every row's bit fits in an unsigned and AllRows is 0x1FFF.
    RowCount
};

constexpr unsigned bit(Id id)
{
    return 1u << id;
}
// Every core state RetroArch keeps.
constexpr unsigned CoresOfRetroArch = bit(Snes9xRow) | bit(Snes9x2002Row) | bit(BsnesMercuryRow) |
                                      bit(BsnesRow) | bit(MesenSRow) | bit(MesenSCompressedRow);

struct Row {
    Id id;
    Kind kind;
    bool packs;  // its bytes are not its inner bytes as they are
    // These are the bits of the rows whose bytes may sit inside this row. A core has 0, because
    // its inner bytes are work RAM.
    unsigned holds;
    Emulator emulator;  // of a core
    Packing packing;    // of a packing, when it is the outermost
    bool retroArch;
    // What a refusal says of a form of this row found inside another form of the same kind.
    std::string_view nested;
    bool (*recognise)(std::span<const std::uint8_t>);
    Expected<Inner> (*unpack)(std::span<const std::uint8_t>, const Unpacking&);
    std::vector<std::uint8_t> (*repack)(std::span<const std::uint8_t>, const Inner&,
                                        std::span<const std::uint8_t>);
};

// The table, in the order the rows are tried: the first that recognises the bytes takes them.
// clang-format off
const std::array<Row, RowCount> Table{{
    {ZsnesRow, Kind::Core, false, 0, Emulator::Zsnes, Packing::None, false, "",
     zsnes::Recognise, zsnes::Unpack, zsnes::Repack},
    {Snes9xRow, Kind::Core, false, 0, Emulator::Snes9x, Packing::None, false, "",
     snes9x::Recognise, snes9x::Unpack, snes9x::Repack},
    {Snes9x2002Row, Kind::Core, false, 0, Emulator::Snes9x2002, Packing::None, false, "",
     snes9x2002::Recognise, snes9x2002::Unpack, snes9x2002::Repack},
    {BsnesMercuryRow, Kind::Core, false, 0, Emulator::BsnesMercury, Packing::None, false, "",
     bsnes_mercury::Recognise, bsnes_mercury::Unpack, bsnes_mercury::Repack},
    {BsnesRow, Kind::Core, false, 0, Emulator::Bsnes, Packing::None, false, "",
     bsnes::Recognise, bsnes::Unpack, bsnes::Repack},
    {MesenSRow, Kind::Core, false, 0, Emulator::MesenS, Packing::None, false, "",
     mesen_s::Recognise, mesen_s::Unpack, mesen_s::Repack},
    {MesenSCompressedRow, Kind::Core, true, 0, Emulator::MesenS, Packing::MesenS, false, "",
     mesen_s::RecogniseCompressed, mesen_s::UnpackCompressed, mesen_s::RepackCompressed},
    {Mesen2Row, Kind::Core, true, 0, Emulator::Mesen2, Packing::Mesen2, false, "",
     mesen2::Recognise, mesen2::Unpack, mesen2::Repack},
    {GzipRow, Kind::Around, true, bit(Snes9xRow), Emulator::Zsnes, Packing::Gzip, false,
     "it is gzip-compressed twice", gzip::Recognise, gzip::Unpack, gzip::Repack},
    {RzipRow, Kind::Around, true, bit(RetroArchRow) | CoresOfRetroArch, Emulator::Zsnes, Packing::Rzip, false,
     "it is a compressed RetroArch state inside another one", rzip::Recognise, rzip::Unpack, rzip::Repack},
    {RetroArchRow, Kind::Around, false, CoresOfRetroArch, Emulator::Zsnes, Packing::None, true,
     "it is a RetroArch state inside a RetroArch state", retroarch::Recognise, retroarch::Unpack, retroarch::Repack},
    {BsnesSlotRow, Kind::Around, true, bit(BsnesRow), Emulator::Zsnes, Packing::BsnesSlot, false,
     "it is a bsnes slot inside a bsnes slot", bsnes_slot::Recognise, bsnes_slot::Unpack, bsnes_slot::Repack},
    {BsnesArchiveRow, Kind::Around, true, bit(BsnesSlotRow), Emulator::Zsnes, Packing::BsnesArchive, false,
     "it is a bsnes archive inside a bsnes archive", bsnes_archive::Recognise, bsnes_archive::Unpack,
     bsnes_archive::Repack},
}};
// clang-format on

// Containers within containers go no deeper than the forms that exist: a compressed
// RetroArch state around its container around a core's state, an archive of slots of a state.
constexpr std::size_t DeepestLayers = 3;

// Only rows whose bit is in `among` are tried, in table order. The result is null when none of
// them takes the bytes.
const Row* recognised(std::span<const std::uint8_t> bytes, unsigned among)
{
    for (const Row& row : Table)
        if ((among & bit(row.id)) && row.recognise(bytes))
            return &row;
    return nullptr;
}

constexpr unsigned AllRows = (1u << RowCount) - 1;

// The bytes of layer `depth`: the file, or the inner bytes of the layer before.
std::span<const std::uint8_t> levelBytes(std::span<const std::uint8_t> file, const std::vector<Layer>& layers,
                                         std::size_t depth)
{
    std::span<const std::uint8_t> bytes = file;
    for (std::size_t i = 0; i < depth; ++i)
        bytes = layers[i].inner.of(bytes);
    return bytes;
}

}  // namespace

std::string Describe(const Form& form)
{
    std::string core;
    switch (form.emulator) {
    case Emulator::Zsnes: core = "ZSNES state"; break;
    case Emulator::Snes9x: core = "snes9x snapshot"; break;
    case Emulator::BsnesMercury: core = "bsnes-mercury state"; break;
    case Emulator::Bsnes: core = "bsnes state"; break;
    case Emulator::Snes9x2002: core = "snes9x2002 state"; break;
    case Emulator::MesenS: core = "Mesen-S state"; break;
    case Emulator::Mesen2: core = "Mesen2 state"; break;
    }
    switch (form.packing) {
    case Packing::Gzip: return "a gzip-compressed " + core;
    case Packing::MesenS: return "a compressed " + core + (form.retroArch ? " in a RetroArch state" : "");
    case Packing::BsnesSlot: return "a " + core + " in a bsnes slot file";
    case Packing::BsnesArchive: return "a " + core + " in a bsnes archive";
    // With retroArch set, a snes9x state gives "a snes9x snapshot in a compressed RetroArch
    // state". Without the container, as when rzip holds a core's state directly, it gives "a
    // snes9x snapshot compressed by RetroArch".
    case Packing::Rzip:
        return "a " + core +
               (form.retroArch ? " in a compressed RetroArch state" : " compressed by RetroArch");
    case Packing::None:
    // Mesen2's packing belongs to its own core row, so it gets the same wording as an unpacked
    // state.
    case Packing::Mesen2: break;
    }
    return "a " + core + (form.retroArch ? " in a RetroArch state" : "");
}

std::span<const std::uint8_t> Located::workRam(std::span<const std::uint8_t> file) const
{
    return levelBytes(file, layers, layers.size());
}

std::span<const std::uint8_t> Located::data(std::span<const std::uint8_t> file) const
{
    // The last layer that unpacked wins, which matches how Locate restarts `offset` at each
    // unpacking layer.
    std::span<const std::uint8_t> data = file;
    for (const Layer& layer : layers)
        if (layer.inner.unpacked)
            data = layer.inner.data;
    return data;
}

Expected<Located> Locate(std::span<const std::uint8_t> file, const std::string& entry)
{
    // The size is checked before any row reads the bytes.
    if (file.size() > FileLimit)
        return DocumentError{"is larger than " + mebibytes(FileLimit) + ", more than any save state"};
    Located where;
    std::optional<Packing> packing;
    std::span<const std::uint8_t> bytes = file;
    const Row* outer = nullptr;
    // After each container, `among` narrows to the rows that container may hold. Each pass either
    // returns or goes one layer deeper.
    for (unsigned among = AllRows;;) {
        const Row* row = recognised(bytes, among);
        if (!row) {
            // A container or a packing where its outer one takes a core's state only.
            const Row* any = outer ? recognised(bytes, AllRows) : nullptr;
            if (any && any->kind == Kind::Around)
                return unreadable(std::string(outer->nested));
            return notAState();
        }
        // A fourth layer is refused with the outer row's message. `outer` is set by then, because
        // layers are only added before a container row sets it.
        if (where.layers.size() == DeepestLayers)
            return unreadable(std::string(outer->nested));
        auto inner = row->unpack(bytes, {UnpackedLimit, entry});
        if (!inner)
            return inner.failure();
        // Only the first packing row, the outermost one, sets `packing`. `packed` and `retroArch`
        // gather over all layers.
        if (row->packs && !packing)
            packing = row->packing;
        where.packed |= row->packs;
        where.form.retroArch |= row->retroArch;
        where.offset = (inner.value().unpacked ? 0 : where.offset) + inner.value().offset;
        // The deepest layer that names an entry gives it.
        if (!inner.value().entry.empty())
            where.entry = inner.value().entry;
        where.layers.push_back({static_cast<std::size_t>(row->id), std::move(inner).value()});
        bytes = where.layers.back().inner.of(bytes);
        if (row->kind == Kind::Core) {
            where.form.emulator = row->emulator;
            where.form.packing = packing.value_or(Packing::None);
            where.length = bytes.size();
            return where;
        }
        outer = row;
        among = row->holds;
    }
}

std::vector<std::uint8_t> Rewrite(std::span<const std::uint8_t> file, const Located& where,
                                  std::span<const std::uint8_t> workRam)
{
    // Refuses more bytes than Locate found, and a `where` with no layers, which Locate never
    // returns.
    if (workRam.size() > where.length || where.layers.empty())
        throw std::invalid_argument("more bytes than the file's work RAM");
    const auto old = where.workRam(file);
    std::vector<std::uint8_t> inner(old.begin(), old.end());
    // Only the prefix is replaced, and the rest of work RAM keeps its old bytes.
    std::copy(workRam.begin(), workRam.end(), inner.begin());
    // Goes from the innermost layer out. Each repack takes its own old bytes, its Inner and the
    // new inner bytes, and its result becomes the new inner bytes of the layer outside. For rzip,
    // RetroArch and snes9x, the snapshot is rebuilt first, then the container around it, then the
    // compressed file.
    for (std::size_t depth = where.layers.size(); depth-- > 0;) {
        const Layer& layer = where.layers[depth];
        inner = Table[layer.row].repack(levelBytes(file, where.layers, depth), layer.inner, inner);
    }
    return inner;
}

std::vector<StateEntry> Entries(std::span<const std::uint8_t> file)
{
    // Only a bsnes archive lists states. Any other file, or one over FileLimit, lists none.
    if (file.size() > FileLimit || !bsnes_archive::Recognise(file))
        return {};
    return bsnes_archive::Entries(file);
}

}  // namespace tessaril::formats
