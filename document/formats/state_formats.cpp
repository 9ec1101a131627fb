#include "document/formats/state_formats.h"

#include <algorithm>
#include <stdexcept>

#include "document/formats/bsnes_mercury.h"
#include "document/formats/gzip.h"
#include "document/formats/refusals.h"
#include "document/formats/retroarch.h"
#include "document/formats/rzip.h"
#include "document/formats/snes9x.h"
#include "document/formats/zsnes.h"

namespace tessaril::formats {

namespace {

// A core's own state, wherever it lies.
Expected<std::size_t> inCoreState(std::span<const std::uint8_t> state, Form& form)
{
    if (snes9x::Recognise(state)) {
        form.emulator = Emulator::Snes9x;
        return snes9x::WorkRamAt(state);
    }
    if (bsnes_mercury::Recognise(state)) {
        form.emulator = Emulator::BsnesMercury;
        return bsnes_mercury::WorkRamAt(state);
    }
    return notAState();
}

Expected<std::size_t> inContainer(std::span<const std::uint8_t> container, Form& form)
{
    form.retroArch = true;
    const auto block = retroarch::CoreState(container);
    if (!block)
        return DocumentError{block.error()};
    const auto state = container.subspan(block.value().offset, block.value().length);
    if (retroarch::Recognise(state) || rzip::Recognise(state))
        return unreadable("it is a RetroArch state inside a RetroArch state");
    const auto at = inCoreState(state, form);
    if (!at)
        return at;
    return block.value().offset + at.value();
}

// What RetroArch compresses: its container, or (as it did before it had one) the core's state.
Expected<std::size_t> inRzipData(std::span<const std::uint8_t> data, Form& form)
{
    if (rzip::Recognise(data))
        return unreadable("it is a compressed RetroArch state inside another one");
    if (retroarch::Recognise(data))
        return inContainer(data, form);
    return inCoreState(data, form);
}

// The stand-alone snes9x compresses its snapshots.
Expected<std::size_t> inGzipData(std::span<const std::uint8_t> data, Form& form)
{
    if (gzip::Recognise(data))
        return unreadable("it is gzip-compressed twice");
    if (!snes9x::Recognise(data))
        return notAState();
    form.emulator = Emulator::Snes9x;
    return snes9x::WorkRamAt(data);
}

Expected<Located> located(Located where, const Expected<std::size_t>& at)
{
    if (!at)
        return DocumentError{at.error()};
    where.offset = at.value();
    where.length = WorkRamSize;
    return where;
}

Expected<Located> unpacked(Located where, Expected<std::vector<std::uint8_t>> data,
                           Expected<std::size_t> (*inData)(std::span<const std::uint8_t>, Form&))
{
    if (!data)
        return DocumentError{data.error()};
    where.unpacked = std::move(data).value();
    const auto at = inData(where.unpacked, where.form);
    return located(std::move(where), at);
}

}  // namespace

std::string Describe(const Form& form)
{
    std::string core = form.emulator == Emulator::Zsnes    ? "ZSNES state"
                       : form.emulator == Emulator::Snes9x ? "snes9x snapshot"
                                                           : "bsnes-mercury state";
    if (form.packing == Packing::Gzip)
        return "a gzip-compressed " + core;
    if (form.retroArch)
        return "a " + core +
               (form.packing == Packing::Rzip ? " in a compressed RetroArch state" : " in a RetroArch state");
    return "a " + core + (form.packing == Packing::Rzip ? " compressed by RetroArch" : "");
}

std::span<const std::uint8_t> Located::workRam(std::span<const std::uint8_t> file) const
{
    return (form.packing == Packing::None ? file : std::span<const std::uint8_t>(unpacked))
        .subspan(offset, length);
}

Expected<Located> Locate(std::span<const std::uint8_t> file)
{
    if (file.size() > FileLimit)
        return DocumentError{"is larger than " + mebibytes(FileLimit) + ", more than any save state"};
    Located where;
    if (zsnes::Recognise(file)) {
        where.offset = zsnes::WorkRamOffset;
        where.length = std::min(WorkRamSize, file.size() - std::min(file.size(), zsnes::WorkRamOffset));
        return where;
    }
    if (gzip::Recognise(file)) {
        where.form.packing = Packing::Gzip;
        return unpacked(std::move(where), gzip::Unpack(file, UnpackedLimit), inGzipData);
    }
    if (rzip::Recognise(file)) {
        where.form.packing = Packing::Rzip;
        return unpacked(std::move(where), rzip::Unpack(file, UnpackedLimit), inRzipData);
    }
    const auto at =
        retroarch::Recognise(file) ? inContainer(file, where.form) : inCoreState(file, where.form);
    return located(std::move(where), at);
}

std::vector<std::uint8_t> Rewrite(std::span<const std::uint8_t> file, const Located& where,
                                  std::span<const std::uint8_t> workRam)
{
    if (workRam.size() > where.length)
        throw std::invalid_argument("more bytes than the file's work RAM");
    const Spliced data{where.unpacked, where.offset, workRam};
    switch (where.form.packing) {
    case Packing::None: {
        std::vector<std::uint8_t> out(file.begin(), file.end());
        std::copy(workRam.begin(), workRam.end(), out.begin() + static_cast<std::ptrdiff_t>(where.offset));
        return out;
    }
    case Packing::Gzip: return gzip::Repack(file, data);
    case Packing::Rzip: return rzip::Repack(file, data);
    }
    throw std::invalid_argument("unknown packing");
}

}  // namespace tessaril::formats
