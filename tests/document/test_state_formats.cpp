// The emulators' forms on the real states: each recognised by its content and read to the
// same values, each written back in its own form with only the changed work-RAM bytes
// different once unpacked, saved as a file in its own form, and every malformed file refused
// with its own message.
#include <gtest/gtest.h>

#include <functional>

#include "document/file/file_system.h"
#include "document/formats/state_formats.h"
#include "document/formats/zip_library.h"
#include "fixture/crash_edit.h"
#include "fixture/state_files.h"
#include "fixture/state_forms.h"

namespace tessaril {
namespace {

using namespace tessaril::testing;
using formats::Emulator;
using formats::Form;
using formats::Packing;

struct FormCase {
    const char* what;
    const char* file;                  // the real state it is made of
    Bytes (*made)(const Bytes& file);  // how, when it is not the file as it stands
    Form form;
    // The bytes `made` puts before the real state's data, or (when less than 0) takes away.
    std::ptrdiff_t container = 0;

    Bytes bytes() const { return made ? made(realState(file)) : realState(file); }
    // Where work RAM starts in the data the emulator reads, which packing does not move.
    std::size_t workRam() const { return std::size_t(std::ptrdiff_t(realForm(file).workRam) + container); }
};

// The real states, and the forms made from them that no fixture holds as a file: the raw
// RetroArch container (RetroArch with compression off), an RZIP around a bare core state
// (RetroArch before it had its container), and the Mesen-S core's format 8, of which no real
// state exists here: the tests' own packer makes it of format 9 as the emulator's public source
// lays it out, and the data the emulator reads of it are its blocks, without the header.
// clang-format off
const FormCase Forms[] = {
    {"ZSNES", "flat.zst", nullptr, {Emulator::Zsnes, false, Packing::None}},
    {"snes9x snapshot", "snes9x.state", nullptr, {Emulator::Snes9x, false, Packing::None}},
    {"snes9x slot", "snes9x.000", nullptr, {Emulator::Snes9x, false, Packing::Gzip}},
    {"snes9x in RetroArch, compressed", "snes9x-retroarch.state", nullptr, {Emulator::Snes9x, true, Packing::Rzip}},
    {"snes9x in RetroArch", "snes9x-retroarch.state", unrzipped, {Emulator::Snes9x, true, Packing::None}},
    {"snes9x compressed by RetroArch", "snes9x.state", [](const Bytes& file) { return rzipped(file); }, {Emulator::Snes9x, false, Packing::Rzip}},
    {"bsnes-mercury", "bsnes-mercury.state", nullptr, {Emulator::BsnesMercury, false, Packing::None}},
    {"bsnes-mercury saved by RetroArch", "bsnes-mercury-retroarch.state", nullptr, {Emulator::BsnesMercury, true, Packing::Rzip}},
    {"bsnes-mercury in RetroArch", "bsnes-mercury-retroarch.state", unrzipped, {Emulator::BsnesMercury, true, Packing::None}},
    {"snes9x in RetroArch, Zstandard", "snes9x-retroarch-zstd.state", nullptr, {Emulator::Snes9x, true, Packing::Rzip}},
    {"snes9x2002", "snes9x2002.state", nullptr, {Emulator::Snes9x2002, false, Packing::None}},
    {"bsnes 115.1 core", "bsnes.state", nullptr, {Emulator::Bsnes, false, Packing::None}},
    {"bsnes v115", "bsnes-v115.state", nullptr, {Emulator::Bsnes, false, Packing::None}},
    {"bsnes-jg", "bsnes-jg.state", nullptr, {Emulator::Bsnes, false, Packing::None}},
    {"bsnes saved by RetroArch", "bsnes-retroarch.state", nullptr, {Emulator::Bsnes, true, Packing::Rzip}},
    {"bsnes in RetroArch", "bsnes-retroarch.state", unrzipped, {Emulator::Bsnes, true, Packing::None}},
    {"bsnes in RetroArch, Zstandard", "bsnes-retroarch.state", [](const Bytes& file) { return rzipped2(unrzipped(file)); }, {Emulator::Bsnes, true, Packing::Rzip}},
    {"bsnes archive", "bsnes-standalone.bsz", nullptr, {Emulator::Bsnes, false, Packing::BsnesArchive}},
    {"Mesen-S core", "mesen-s.state", nullptr, {Emulator::MesenS, false, Packing::None}},
    {"Mesen-S in RetroArch", "mesen-s.state", [](const Bytes& file) { return inRetroArch(file); }, {Emulator::MesenS, true, Packing::None}, 16},
    {"Mesen-S core, format 8", "mesen-s.state", mesenSCompressed, {Emulator::MesenS, false, Packing::MesenS}, -std::ptrdiff_t(MesenSHeader)},
    {"Mesen2", "mesen2.mss", nullptr, {Emulator::Mesen2, false, Packing::Mesen2}},
};
// clang-format on

// The compressed chunks of an RZIP file, each as stored.
std::vector<Bytes> rzipChunks(const Bytes& file)
{
    std::vector<Bytes> chunks;
    for (std::size_t at = 20; at < file.size();) {
        const std::size_t length = getLittle(file, at, 4);
        chunks.emplace_back(file.begin() + std::ptrdiff_t(at),
                            file.begin() + std::ptrdiff_t(at + 4 + length));
        at += 4 + length;
    }
    return chunks;
}

class StateForms : public StateFolder {};

TEST_F(StateForms, EveryFormIsRecognisedAndShowsTheSameValues)
{
    const Bytes flat = realState("flat.zst");
    const auto expected = LoadSaveState(stateFile(flat, "flat.zst"));
    ASSERT_TRUE(expected.ok()) << expected.error();
    for (const FormCase& c : Forms) {
        SCOPED_TRACE(c.what);
        const Bytes file = c.bytes();
        const auto where = formats::Locate(file);
        ASSERT_TRUE(where.ok()) << where.error();
        EXPECT_EQ(where.value().form, c.form);
        EXPECT_EQ(where.value().offset, c.workRam());
        ASSERT_EQ(where.value().length, formats::WorkRamSize);
        // The cartridge copied the first 16 KiB of the ZSNES state's work RAM.
        const auto workRam = where.value().workRam(file);
        EXPECT_TRUE(std::equal(workRam.begin(), workRam.begin() + 0x4000, WorkRamOf(flat).begin()));

        const auto loaded = LoadSaveState(stateFile(file, "state"));
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_EQ(loaded.value().Slots, expected.value().Slots);
        EXPECT_EQ(loaded.value().Party, expected.value().Party);
    }
}

// libzip is loaded when an archive is first read: a library that is missing, or is not
// libzip, is named in the refusal; the one the build found loads with every function. (On
// Windows it is linked in, and only the last holds.)
TEST(StateFormBytes, ArchiveLibraryThatCannotBeLoadedIsNamed)
{
#ifndef _WIN32
    const struct {
        const char* soname;
        const char* why;
    } cases[] = {
        {"libzip-not-installed.so.0", "libzip (libzip-not-installed.so.0) is not installed"},
        {"libz.so.1", "the installed libzip (libz.so.1) lacks functions the editor needs"},
    };
    for (const auto& c : cases) {
        const auto opened = formats::ziplib::Open(c.soname);
        ASSERT_FALSE(opened.ok()) << c.soname;
        EXPECT_EQ(opened.error(), c.why);
    }
#endif
    std::string why;
    EXPECT_NE(formats::ziplib::Load(&why), nullptr) << why;
}

TEST(StateFormBytes, ZsnesIsKnownByEitherHeader)
{
    // clang-format off
    const std::pair<std::string_view, bool> headers[] = {
        {"ZSNES Save State File V143", true},
        {"ZSNES Save State File V0.6", true},
        {"ZSNES Save State File V142", false},
        {"zsnes save state file v143", false},
    };
    // clang-format on
    for (auto [header, known] : headers) {
        SCOPED_TRACE(header);
        Bytes bytes = MakeSaveStateBytes(0x4B45);
        std::copy(header.begin(), header.end(), bytes.begin());
        const auto where = formats::Locate(bytes);
        ASSERT_EQ(where.ok(), known);
        if (!known)
            continue;
        EXPECT_EQ(where.value().offset, 0xC13u);
        EXPECT_EQ(where.value().length, 0x4B45u - 0xC13u);  // what the bytes hold of it
    }
}

TEST(StateFormBytes, RewriteChangesOnlyTheChangedWorkRamBytes)
{
    // The first byte, the money and the last byte: the ends of work RAM and of RZIP's chunks.
    const std::size_t edits[] = {0, 0x1860, formats::WorkRamSize - 1};
    for (const FormCase& c : Forms) {
        SCOPED_TRACE(c.what);
        const Bytes file = c.bytes();
        const auto where = formats::Locate(file);
        ASSERT_TRUE(where.ok()) << where.error();
        const auto old = where.value().workRam(file);
        Bytes workRam(old.begin(), old.end());
        for (std::size_t at : edits)
            workRam[at] ^= 0x5A;

        const Bytes saved = formats::Rewrite(file, where.value(), workRam);
        const auto again = formats::Locate(saved);
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(again.value().form, c.form);
        const auto reread = again.value().workRam(saved);
        EXPECT_TRUE(std::equal(reread.begin(), reread.end(), workRam.begin(), workRam.end()));

        const Bytes before = unpacked(file, c.form.packing);
        const Bytes after = unpacked(saved, c.form.packing);
        ByteChanges expected;
        for (std::size_t at : edits)
            expected[where.value().offset + at] = workRam[at];
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(changes(before, after), expected);

        if (c.form.packing == Packing::Gzip) {  // the header as snes9x wrote it
            EXPECT_TRUE(std::equal(file.begin(), file.begin() + 10, saved.begin()));
        }
        if (c.form.packing == Packing::Rzip) {
            EXPECT_TRUE(std::equal(file.begin(), file.begin() + 20, saved.begin())) << "the version kept";
            // Chunks without a changed byte are kept as they were compressed.
            const auto oldChunks = rzipChunks(file), newChunks = rzipChunks(saved);
            ASSERT_EQ(newChunks.size(), oldChunks.size());
            std::size_t kept = 0;
            for (std::size_t i = 0; i < oldChunks.size(); ++i) {
                const std::size_t first = i * 0x20000, last = first + 0x20000;
                bool changed = false;
                for (std::size_t at : edits)
                    changed |= where.value().offset + at >= first && where.value().offset + at < last;
                if (!changed) {
                    EXPECT_EQ(newChunks[i], oldChunks[i]) << "chunk " << i + 1;
                    ++kept;
                }
            }
            EXPECT_GT(kept, 0u);
        }
    }
}

// The archive of three slots: the program rewrote "Quick/Slot 1.bst" with two bytes of work RAM
// changed (7E:0123 and 7F:FFFF), loaded it, which wrote "Quick/Undo.bst", and saved it to
// "Quick/Slot 2.bst". The newest is read unless another is asked for; a save rewrites that
// one alone, with its time, and every other entry keeps its bytes.
TEST_F(StateForms, ArchiveOfSeveralStatesReadsAndSavesTheOneChosen)
{
    const Bytes archive = realState("bsnes-standalone-3slots.bsz");
    const Bytes flat = realState("flat.zst");
    const std::string path = stateFile(archive, "game.bsz");
    const auto entries = SaveStateEntries(path);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Quick/Slot 1.bst");
    EXPECT_EQ(entries[1].name, "Quick/Undo.bst");
    EXPECT_EQ(entries[2].name, "Quick/Slot 2.bst");
    EXPECT_LT(entries[0].time, entries[1].time);
    EXPECT_LT(entries[1].time, entries[2].time);
    EXPECT_TRUE(SaveStateEntries(stateFile(realState("bsnes-standalone.bsz"), "one.bsz")).size() == 1);
    EXPECT_TRUE(SaveStateEntries(stateFile(flat, "flat.zst")).empty());

    const struct {
        std::string entry;
        std::string taken;
        bool changed;  // holds the program's two changed bytes
    } choices[] = {
        {"", "Quick/Slot 2.bst", true},
        {"Quick/Undo.bst", "Quick/Undo.bst", false},
        {"Quick/Slot 1.bst", "Quick/Slot 1.bst", true},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.taken);
        const auto where = formats::Locate(archive, c.entry);
        ASSERT_TRUE(where.ok()) << where.error();
        EXPECT_EQ(where.value().entry, c.taken);
        const auto workRam = where.value().workRam(archive);
        Bytes expected(flat.begin() + 0xC13, flat.begin() + 0xC13 + 0x4000);
        if (c.changed)
            expected[0x123] = workRam[0x123];
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), workRam.begin()));
        EXPECT_EQ(workRam[0x123] != flat[0xC13 + 0x123], c.changed);
    }
    const auto missing = LoadSaveState(path, "Quick/Slot 7.bst");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "\"" + path + "\" holds no state \"Quick/Slot 7.bst\" any more");

    // The save of the entry chosen.
    const auto loaded = LoadSaveState(path, "Quick/Undo.bst");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const SaveResult saved = SaveAndReload(path, crash::Edit(loaded.value()),
                                           {.Loaded = loaded.value().Snapshot, .Entry = "Quick/Undo.bst"});
    ASSERT_TRUE(saved.ok()) << saved.error();
    ASSERT_TRUE(saved.Reloaded.has_value());
    EXPECT_EQ(saved.Reloaded->Party[0x021B], 77);  // the hours of play
    const Bytes after = readFile(path);
    const auto before = zipEntries(archive), now = zipEntries(after);  // CRC-32s checked
    ASSERT_EQ(now.size(), before.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(now[i].first, before[i].first);
        if (now[i].first != "Quick/Undo.bst") {
            EXPECT_EQ(now[i].second, before[i].second) << now[i].first;
        }
    }
    const auto times = SaveStateEntries(path);
    ASSERT_EQ(times.size(), 3u);
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(times[i].time, entries[i].time) << "the newest stays the newest";
    // Only the values changed in the entry's state; its preview as it was.
    Bytes expected = slotState(before[1].second);
    ASSERT_TRUE(ApplySave(std::span(expected).subspan(0x2284, 0x3F32), crash::Edit(loaded.value())).ok());
    EXPECT_EQ(changes(expected, slotState(now[1].second)), ByteChanges{});
    const auto preview = [](const Bytes& slot) {
        return Bytes(slot.begin() + 12 + std::ptrdiff_t(getLittle(slot, 4, 4)), slot.end());
    };
    EXPECT_EQ(preview(now[1].second), preview(before[1].second));
}

Bytes cut(Bytes bytes, std::size_t length)
{
    bytes.resize(length);
    return bytes;
}

Bytes with(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> values)
{
    for (std::uint8_t v : values)
        bytes.at(at++) = v;
    return bytes;
}

Bytes joined(Bytes bytes, std::string_view more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

Bytes withLittle(Bytes bytes, std::size_t at, std::uint64_t value, int width)
{
    Bytes field;
    putLittle(field, value, width);
    std::copy(field.begin(), field.end(), bytes.begin() + std::ptrdiff_t(at));
    return bytes;
}

Bytes text(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

TEST_F(StateForms, MalformedFilesAreRefusedAndLeftAsTheyWere)
{
    const Bytes snapshot = realState("snes9x.state");
    const Bytes slot = realState("snes9x.000");
    const Bytes compressed = realState("snes9x-retroarch.state");
    const Bytes bsnes = realState("bsnes-mercury.state");
    const std::string notAState = "is not a save state of an emulator the editor knows";
    const std::string unreadable =
        "is damaged or cut short: save the state again in the emulator. In detail: ";
    const std::size_t ramBlock =
        realForm("snes9x.state").workRam - 11;  // the head of the snapshot's RAM block
    const Bytes bsnesState = realState("bsnes.state");
    const Bytes slotFile = zipEntries(realState("bsnes-standalone.bsz")).front().second;
    const auto archiveOf = [](Bytes slot, std::uint16_t method = 0, std::uint16_t flags = 0) {
        return zipOf({{"Quick/Slot 1.bst", std::move(slot), method, flags}});
    };
    Bytes damagedDirectory = realState("bsnes-standalone.bsz");
    damagedDirectory[damagedDirectory.size() - 22 + 16] ^= 0x40;  // where the directory starts
    // An RLE packet of 4 literal bytes where 2 remain of the size.
    const Bytes overrun{2, 0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 'd'};
    const Bytes chunkData(1000, 0x11);
    Bytes damagedFrame = zstdFrame(chunkData);
    damagedFrame[0] ^= 0xFF;
    Bytes cutFrame = zstdFrame(Bytes(1000, 0x11));
    cutFrame.resize(cutFrame.size() - 3);
    const Bytes workRamKey = mesenKey("memoryManager.workRam", 0x20000, Bytes(0x20000, 0));
    Bytes zstd{0x28, 0xB5, 0x2F, 0xFD};
    for (std::size_t i = 0; zstd.size() < 300000; ++i)
        zstd.push_back(FillerByte(i));

    const struct {
        const char* what;
        Bytes bytes;
        std::string refusal;  // after the file's name
        // clang-format off
    } cases[] = {
        {"a Zstandard archive", zstd, notAState},
        {"zeros as long as a ZSNES state", Bytes(FixtureSize, 0), notAState},
        {"a ZSNES header of no release", with(MakeSaveStateBytes(), 24, {'4', '2'}), notAState},
        {"gzip cut short", cut(slot, slot.size() / 2), unreadable + "its gzip data ends too early"},
        {"gzip with a damaged stream", with(slot, 10, {0xFF}), unreadable + "its gzip data is damaged (invalid block type)"},
        {"gzip with a wrong checksum", with(slot, slot.size() - 8, {0x00, 0x00}), unreadable + "its gzip checksum does not match its data"},
        {"gzip with more after it", joined(slot, "more"), unreadable + "it has other data after its gzip data"},
        {"a gzip bomb", gzipped(Bytes(5 << 20, 0)), unreadable + "it would unpack to more than 4 MiB, more than any save state"},
        {"gzip in gzip", gzipped(slot), unreadable + "it is gzip-compressed twice"},
        {"a gzip-compressed ZSNES state", gzipped(realState("flat.zst")), notAState},
        {"a snapshot without RAM", with(snapshot, ramBlock, {'R', 'A', 'X'}), unreadable + "its snes9x snapshot has no RAM block"},
        {"a slot without RAM", gzipped(with(snapshot, ramBlock, {'R', 'A', 'X'})), unreadable + "its snes9x snapshot has no RAM block"},
        {"a snapshot with a short RAM", joined(text("#!s9xsnp:0012\nRAM:001000:"), std::string(1000, 'r')),
         unreadable + "the RAM block of its snes9x snapshot holds 1000 bytes, not 131072"},
        {"a snapshot cut within RAM", cut(snapshot, 100000), unreadable + "its snes9x snapshot ends within its block RAM"},
        {"a snapshot with a damaged block head", with(snapshot, ramBlock + 3, {'-'}), unreadable + "its snes9x snapshot has a damaged block head at byte 68492"},
        {"RZIP whose header says more than its chunks hold", withLittle(compressed, 12, 823433, 8),
         unreadable + "its RZIP chunks hold 823432 bytes, but its header says 823433"},
        {"RZIP whose header says less than its chunks hold", withLittle(compressed, 12, 823431, 8),
         unreadable + "its RZIP chunks hold 823432 bytes, but its header says 823431"},
        {"RZIP whose header says more than any state", withLittle(compressed, 12, 5 << 20, 8),
         unreadable + "its RZIP header says it unpacks to 5242880 bytes, more than any save state"},
        {"RZIP bomb in a chunk", withLittle(rzipped(Bytes(5 << 20, 0), 8 << 20), 12, 1000, 8),
         unreadable + "it would unpack to more than 4 MiB, more than any save state"},
        {"RZIP cut short", cut(compressed, 1000), unreadable + "its RZIP chunk 1 ends too early"},
        {"RZIP with a damaged chunk", with(compressed, 24, {0x00}), unreadable + "its RZIP chunk 1 is damaged (incorrect header check)"},
        {"RZIP in RZIP", rzipped(compressed), unreadable + "it is a compressed RetroArch state inside another one"},
        {"RZIP of another version", with(compressed, 6, {3}),
         "is a state compressed by a RetroArch newer than the editor (its compression is of version 3; the editor knows versions 1 and 2): save the state again with RetroArch's state compression off"},
        {"RetroArch in RetroArch", inRetroArch(inRetroArch(bsnes)), unreadable + "it is a RetroArch state inside a RetroArch state"},
        {"RZIP in RetroArch", inRetroArch(compressed), unreadable + "it is a RetroArch state inside a RetroArch state"},
        {"RetroArch without a core state", text(std::string_view("RASTATE\x01" "END \0\0\0\0", 16)),
         unreadable + "its RetroArch container holds no core state (no MEM block)"},
        {"RetroArch cut within its core state", cut(inRetroArch(bsnes), 100000), unreadable + "its RetroArch container ends within a block"},
        {"RetroArch of another version", with(inRetroArch(bsnes), 7, {2}), "is a RetroArch state of version 2; the editor knows version 1 only"},
        {"RetroArch around a ZSNES state", inRetroArch(realState("flat.zst")), notAState},
        {"bsnes-mercury of another serializer", with(bsnes, 4, {0x1c}), "is a bsnes-mercury state of serializer version 0x1c; the editor knows version 0x1b only"},
        {"bsnes-mercury one byte short", cut(bsnes, bsnes.size() - 1),
         unreadable + "its bsnes-mercury state (profile Accuracy) is 297875 bytes long, which fits no cartridge"},
        {"bsnes-mercury of an unknown profile", with(bsnes, 584, {'X'}), unreadable + "its bsnes-mercury state is of a profile the editor does not know"},
        {"more than any state", cut(snapshot, (4 << 20) + 1), "is larger than 4 MiB, more than any save state"},
        {"a ZSNES state past the limit", joined(realState("flat.zst"), std::string(4 << 20, 'z')),
         "is larger than 4 MiB, more than any save state"},
        {"Zstandard chunk cut short", rzip2Of(1000, 1000, {cutFrame}), unreadable + "its RZIP chunk 1 ends too early"},
        {"Zstandard chunk damaged", rzip2Of(1000, 1000, {damagedFrame}), unreadable + "its RZIP chunk 1 is damaged (Unknown frame descriptor)"},
        {"Zstandard chunk past its chunk size", rzip2Of(500, 1000, {zstdFrame(chunkData)}),
         unreadable + "its RZIP chunk 1 unpacks to more than the chunk size"},
        {"Zstandard chunk with more after its frame", rzip2Of(1000, 1000, {joined(zstdFrame(chunkData), "more")}),
         unreadable + "its RZIP chunk 1 has other data after its Zstandard frame"},
        {"a bsnes state of another version", with(bsnesState, 8, {'1', '1', '6'}),
         "is a state of bsnes 116.1, which the editor does not know (it knows bsnes 114 and 115): load it in that bsnes and save it again with bsnes 115, or keep an older state"},
        {"a bsnes state too short for work RAM", withLittle(cut(bsnesState, 0x3000), 4, 0x3000, 4),
         unreadable + "its bsnes state is 12288 bytes long, too short to hold work RAM"},
        {"a bsnes archive with a damaged directory", damagedDirectory, unreadable + "its bsnes archive is damaged (Not a zip archive)"},
        {"a bsnes archive of a compressed entry", archiveOf(slotFile, 8), unreadable + "its bsnes archive's state \"Quick/Slot 1.bst\" is compressed, which bsnes never does"},
        {"a bsnes archive of an encrypted entry", archiveOf(slotFile, 0, 1), unreadable + "its bsnes archive's state \"Quick/Slot 1.bst\" is encrypted"},
        {"a bsnes archive of no state", zipOf({{"readme.txt", text("hello")}}), unreadable + "its bsnes archive holds no state"},
        {"a bsnes archive in itself", archiveOf(realState("bsnes-standalone.bsz")), unreadable + "it is a bsnes archive inside a bsnes archive"},
        {"a slot whose packing runs past its size", archiveOf(slotOf(overrun, {})), unreadable + "its bsnes slot's packed state runs past its size"},
        {"a slot whose packing ends early", archiveOf(slotOf(cut(overrun, 11), {})), unreadable + "its bsnes slot's packed state ends before its size"},
        {"a slot of another length than its header says", archiveOf(cut(slotFile, slotFile.size() - 1)),
         unreadable + "its bsnes slot is 50370 bytes long, which its header does not say"},
        {"a Mesen2 state of another console", mesen2Of(1, workRamKey),
         "is a Mesen2 state of another console than the Super Nintendo (console type 1); the editor reads this game's states only"},
        {"a Mesen2 key whose size runs past the end", mesen2Of(0, mesenKey("ppu.frame", 1000, Bytes(10, 0))),
         unreadable + "its Mesen2 state's value of ppu.frame runs past its end"},
        {"a Mesen2 key without its end", mesen2Of(0, text("memoryManager.wo")), unreadable + "its Mesen2 state has a damaged key at byte 0"},
        {"a Mesen2 state without work RAM", mesen2Of(0, mesenKey("ppu.frame", 4, Bytes(4, 0))), unreadable + "its Mesen2 state holds no work RAM"},
        {"a Mesen2 state of a newer format", with(realState("mesen2.mss"), 7, {5}),
         "is a state of a Mesen2 newer than the editor knows (its format 5): save the state again with Mesen2 2.1, or keep an older state"},
        {"a Mesen2 state of format 3 cut within its hash", cut(with(realState("mesen2.mss"), 7, {3}), 30),
         unreadable + "its Mesen2 state ends within its header"},
        {"a Mesen2 state cut short", cut(realState("mesen2.mss"), 200000), unreadable + "its Mesen2 state's data is 199803 bytes long, but its header says 280855"},
        {"a Mesen-S state cut within work RAM", cut(realState("mesen-s.state"), 0x1000), unreadable + "its Mesen-S state ends within its memory block"},
        {"a Mesen-S state of format 8 with more than zeros after its data", with(mesenSCompressed(realState("mesen-s.state")), 550000, {1}),
         unreadable + "its Mesen-S state has bytes after its data that the editor does not know"},
        {"a Mesen-S state of format 8 whose packed length runs past the file", with(mesenSCompressed(realState("mesen-s.state")), MesenSHeader + 6, {0x7F}),
         unreadable + "its Mesen-S state's data ends too early"},
        {"a Mesen-S state of format 8 that unpacks to less than it says", with(mesenSCompressed(realState("mesen-s.state")), MesenSHeader, {0xFF, 0xFF, 0x07}),
         unreadable + "its Mesen-S state's data does not hold what its header says"},
        {"a Mesen-S state of format 8 whose data say more than a state holds", with(mesenSCompressed(realState("mesen-s.state")), MesenSHeader + 3, {0x7F}),
         unreadable + "its Mesen-S state says it unpacks to " + std::to_string(getLittle(with(mesenSCompressed(realState("mesen-s.state")), MesenSHeader + 3, {0x7F}), MesenSHeader, 4)) + " bytes, more than any save state"},
        {"a snes9x2002 state without RAM", with(realState("snes9x2002.state"), 68708 - 11, {'R', 'A', 'X'}), unreadable + "its snes9x2002 state has no RAM block"},
    };
    // clang-format on
    const SaveRequest request = requestFrom(ReadState(WorkRamOf(MakeSaveStateBytes())));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = stateFile(c.bytes, "refused.state");
        const std::string name = "\"" + path + "\" ";
        const auto loaded = LoadSaveState(path);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), name + c.refusal);

        // A save refuses the same file for the same reason, and writes nothing.
        const SaveResult saved = WriteSaveState(path, request);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), name + "cannot be saved: it " + c.refusal);
        EXPECT_EQ(readFile(path), c.bytes);
        EXPECT_EQ(entries(), std::vector<std::string>{"refused.state"});
    }
}

// A damaged state beside the backup of the editor's last save: the refusal says what to do and
// names the backup, before any detail of the damage.
TEST_F(StateForms, DamagedStateNamesTheBackupBesideIt)
{
    const Bytes slot = realState("snes9x.000");
    const std::string path = stateFile(cut(slot, slot.size() / 2), "game.000");
    writeFile(m_folder / "game.000.bak", slot);
    const std::string refusal = "is damaged or cut short: save the state again in the emulator; \"" + path +
                                ".bak\" holds the earlier state. In detail: its gzip data ends too early";
    const auto loaded = LoadSaveState(path);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), "\"" + path + "\" " + refusal);
    const SaveResult saved = WriteSaveState(path, crash::Edit(ReadState(WorkRamOf(MakeSaveStateBytes()))));
    EXPECT_EQ(saved.error(), "\"" + path + "\" cannot be saved: it " + refusal);
    // A version the editor does not know is no damage: no backup is offered for it.
    writeFile(path, with(realState("snes9x-retroarch.state"), 6, {3}));
    EXPECT_EQ(LoadSaveState(path).error().find(".bak"), std::string::npos);
}

// The bytes a save compares with what the load saw: the values' part of work RAM.
Bytes remembered(const Bytes& file, const FormCase& c)
{
    const Bytes data = unpacked(file, c.form.packing);
    const std::size_t from = c.workRam();
    return Bytes(data.begin() + std::ptrdiff_t(from), data.begin() + std::ptrdiff_t(c.workRam() + 0x3F32));
}

// The file's number on its volume: the same while a save writes it in place.
std::uint64_t fileIndexOf(const std::string& path)
{
    sys::Info info;
    return sys::statAt(sys::CurrentFolder, path.c_str(), &info, true) == 0 ? info.index : 0;
}

// Every form saved as a file: the same form (header and compression), once unpacked exactly
// the edit's bytes changed, the file as it stood kept as the backup; then a save with
// nothing new writes nothing, compressed or not.
TEST_F(StateForms, EveryFormIsSavedInItsOwnForm)
{
    for (const FormCase& c : Forms) {
        SCOPED_TRACE(c.what);
        const Bytes before = c.bytes();
        const std::string path = stateFile(before, "state");
        std::filesystem::remove(m_folder / "state.bak");
        const auto loaded = LoadSaveState(path);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_EQ(loaded.value().Snapshot.Bytes, remembered(before, c));

        const SaveRequest request = crash::Edit(loaded.value());
        const SaveResult saved =
            WriteSaveState(path, request, {.KeepBackup = true, .Loaded = loaded.value().Snapshot});
        ASSERT_TRUE(saved.ok()) << saved.error();
        EXPECT_EQ(saved.Report.way, fileio::SaveReport::Way::Replaced);
        EXPECT_TRUE(saved.Report.backupKept);
        EXPECT_EQ(readFile(m_folder / "state.bak"), before);

        const Bytes after = readFile(path);
        Bytes expected = unpacked(before, c.form.packing);
        ASSERT_TRUE(ApplySave(std::span(expected).subspan(c.workRam(), 0x3F32), request).ok());
        ASSERT_NE(expected, unpacked(before, c.form.packing));
        const Bytes data = unpacked(after, c.form.packing);
        ASSERT_EQ(data.size(), expected.size());
        EXPECT_EQ(changes(expected, data), ByteChanges{}) << "not the edit, or more than the edit";
        switch (c.form.packing) {
        case Packing::None: EXPECT_EQ(after.size(), before.size()); break;
        case Packing::Gzip:
            EXPECT_TRUE(std::equal(before.begin(), before.begin() + 10, after.begin()));
            break;
        case Packing::Rzip:
            EXPECT_TRUE(std::equal(before.begin(), before.begin() + 20, after.begin()));
            break;
        case Packing::BsnesSlot: break;
        case Packing::BsnesArchive: {
            // The slot file's preview as it was; the entry's CRC-32 is checked as it is read.
            const Bytes oldSlot = zipEntries(before).back().second, newSlot = zipEntries(after).back().second;
            const std::size_t oldState = getLittle(oldSlot, 4, 4), newState = getLittle(newSlot, 4, 4);
            EXPECT_TRUE(std::equal(oldSlot.begin() + 12 + std::ptrdiff_t(oldState), oldSlot.end(),
                                   newSlot.begin() + 12 + std::ptrdiff_t(newState), newSlot.end()));
            break;
        }
        case Packing::MesenS:
            // The header as it was, and the length: the core's fixed size.
            EXPECT_TRUE(
                std::equal(before.begin(), before.begin() + std::ptrdiff_t(MesenSHeader), after.begin()));
            EXPECT_EQ(after.size(), before.size());
            break;
        case Packing::Mesen2: {
            // The header, screenshot and name as they were, up to the flag byte.
            const std::size_t header = 3 + 4 + 4 + 4 + 16 + 4 + getLittle(before, 31, 4);
            const std::size_t name = header + 4 + getLittle(before, header, 4);
            EXPECT_TRUE(std::equal(before.begin(), before.begin() + std::ptrdiff_t(name + 1), after.begin()));
            EXPECT_EQ(getLittle(after, name + 1 + 4, 4), after.size() - name - 1 - 8) << "the packed size";
            break;
        }
        }

        // The read-back is what the next save compares with; the same values write nothing.
        const auto reloaded = LoadSaveState(path);
        ASSERT_TRUE(reloaded.ok()) << reloaded.error();
        EXPECT_EQ(reloaded.value().Snapshot.Bytes, remembered(after, c));
        const std::uint64_t index = fileIndexOf(path);
        const SaveResult again =
            WriteSaveState(path, request, {.KeepBackup = true, .Loaded = reloaded.value().Snapshot});
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(again.Report.way, fileio::SaveReport::Way::Unchanged);
        EXPECT_EQ(readFile(path), after);
        EXPECT_EQ(fileIndexOf(path), index);
        EXPECT_EQ(readFile(m_folder / "state.bak"), before) << "a save that wrote nothing kept no backup";
    }
}

// A compressed state needs a new file for its new bytes; where that new file would lose
// something, the save is refused and the file left as it was.
TEST_F(StateForms, CompressedStateThatANewFileCannotReplaceIsRefused)
{
    const Bytes slot = realState("snes9x.000");
    const std::string prefix =
        "cannot be saved: it is a gzip-compressed snes9x snapshot, which a save writes as a "
        "new file: no new file can take its place without a loss (";
    const struct {
        const char* what;
        std::function<std::string(const std::string& path)> make;  // the name the save is given
        const char* reason;
    } cases[] = {
        {"a second hard link",
         [&](const std::string& path) {
             std::filesystem::create_hard_link(path, m_folder / "other.000");
             return path;
         },
         "it has more than one hard link"},
#ifndef _WIN32  // Windows makes symbolic links only for administrators; Wine, none that it sees
        {"a symbolic link",
         [&](const std::string& path) {
             std::filesystem::create_symlink(path, m_folder / "link.000");
             return (m_folder / "link.000").string();
         },
         "it is reached through a symbolic link"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const std::string path = stateFile(slot, "snes9x.000");
        const std::uint64_t index = fileIndexOf(path);
        const std::string name = c.make(path);
        const auto loaded = LoadSaveState(name);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        const auto names = entries();

        const SaveResult saved = WriteSaveState(name, crash::Edit(loaded.value()),
                                                {.KeepBackup = true, .Loaded = loaded.value().Snapshot});
        EXPECT_EQ(saved.Result, SaveResult::Outcome::Failed);
        EXPECT_EQ(saved.error(), "\"" + name + "\" " + prefix + c.reason + "); nothing was written");
        EXPECT_EQ(readFile(path), slot);
        EXPECT_EQ(fileIndexOf(path), index);
        EXPECT_EQ(entries(), names) << "no backup and no temporary";
    }
}

}  // namespace
}  // namespace tessaril
