// Loading and saving whole files: what a load shows, what a save changes, and the files
// that a load or a save must refuse without touching them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "fixture/state_files.h"

namespace tessaril {
namespace {

using namespace tessaril::testing;
namespace fs = std::filesystem;

// Files are made and read in the fixture's folder through stateFile, readFile and entries, so each
// test can check which names the folder holds afterwards.
class SaveStateFiles : public StateFolder {
protected:
    // The fixture as a load and an unedited save leave it: the expected file of every edit
    // below differs from it only in the edit's own bytes.
    Bytes savedWithoutEdit()
    {
        // The baseline is saved under its own name and removed at the end, so the folder keeps
        // only the files that the calling test makes.
        const std::string path = stateFile(MakeSaveStateBytes(), "baseline.zst");
        auto loaded = LoadSaveState(path);
        EXPECT_TRUE(loaded.ok());
        // The saved file, rather than the fixture, is the baseline: a save without an edit still
        // rewrites the hit point copy, so comparing with the raw fixture would count those bytes
        // as part of every edit.
        EXPECT_TRUE(WriteSaveState(path, requestFrom(loaded.value())).ok());
        Bytes bytes = readFile(path);
        fs::remove(path);
        return bytes;
    }
};

// Writes through operator[] with no bounds check, so offset plus the count of values must stay
// within the bytes.
void put(Bytes& bytes, std::size_t offset, std::initializer_list<std::uint8_t> values)
{
    for (std::uint8_t v : values)
        bytes[offset++] = v;
}

TEST_F(SaveStateFiles, LoadReadsEveryPartyValueAsANumber)
{
    Bytes bytes = MakeSaveStateBytes();
    // Little-endian, three bytes: 0x01FFFF is 131071. Steps below are 0x98967F, which is 9999999.
    put(bytes, 0x2473, {0xFF, 0xFF, 0x01});  // money
    put(bytes, 0x2479, {0x7F, 0x96, 0x98});  // steps
    put(bytes, 0x0E2E, {0, 59, 255});        // hours, minutes, seconds
    // Four 16-bit hit points read as signed: FF FF is -1, 00 80 is -32768, FF 7F is 32767 and 2C
    // 01 is 300.
    put(bytes, 0x3A8B, {0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F, 0x2C, 0x01});
    put(bytes, 0x481B, {0x01, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x10, 0x27});
    // Timers sit every second byte; the 0xEE between them must not show up among the values.
    put(bytes, 0x3E2A, {1, 0xEE, 2, 0xEE, 3, 0xEE, 255});
    // Five enemies' hit points (10 to 50), then FF 38 read as signed gives -200.
    put(bytes, 0x480F, {0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x28, 0x00, 0x32, 0x00, 0x38, 0xFF});
    put(bytes, 0x4B44, {7});
    put(bytes, 0x2BE3, {200});
    put(bytes, 0x2AB3, {0x28});
    put(bytes, 0x2265, {45});    // level of slot 3
    put(bytes, 0x2462, {0xE6});  // last byte of slot 16
    put(bytes, 0x2463, {0x99});  // the byte after it belongs to no slot
    const std::string path = stateFile(bytes);

    auto loaded = LoadSaveState(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // In the order of the party's fields: money, steps, the play time, battle hit points,
    // magic points and timers, the enemies' hit points, morph power, coarl, clothes.
    PartyValues expected;
    // The keys of Party are work-RAM addresses, and ZSNES puts work RAM at file offset 0xC13:
    // money at 0x1860 lies at 0x1860 + 0xC13 = 0x2473.
    expected.Values = {131071, 9999999, 0, 59,  255, -1, -32768, 32767, 300, 1,    -2, 0,   10000,
                       1,      2,       3, 255, 10,  20, 30,     40,    50,  -200, 7,  200, 0x28};
    EXPECT_EQ(loaded.value().Party, expected);
    EXPECT_EQ(loaded.value().Form, (formats::Form{formats::Emulator::Zsnes, false, formats::Packing::None}));
    EXPECT_EQ(loaded.value().Slots[2].Level, 45);
    EXPECT_EQ(loaded.value().Slots[15].Relic2, 0xE6);
    for (std::size_t slot = 0; slot < 16; ++slot) {
        SCOPED_TRACE(slot);
        // Records repeat every 37 bytes but are compared over 36. Slot 16 starts at 0x2214 + 37 ×
        // 15 = 0x243F, so its last compared byte is 0x2462, and 0x2463 must change no slot.
        const std::size_t at = 0x2214 + 37 * slot;
        std::span<const std::uint8_t, 36> record(bytes.data() + at, 36);
        EXPECT_EQ(loaded.value().Slots[slot], CharacterRecord::FromBytes(record));
    }
}

TEST(ReadState, KeepsTheClothesByteWhetherOrNotTheListHasIt)
{
    // 0x4B45 bytes is the shortest state a load accepts, which is enough for ReadState.
    Bytes bytes = MakeSaveStateBytes(0x4B45);
    // 0x20, 0x28 and 0x30 are the clothes an edit can choose (32, 40 and 48); the others must
    // still come back unchanged.
    for (const std::uint8_t byte : {0x20, 0x28, 0x30, 0x21, 0x00, 0xFF}) {
        SCOPED_TRACE(byte);
        bytes[0x2AB3] = byte;
        EXPECT_EQ(ReadState(WorkRamOf(bytes)).Party[0x1EA0], byte);
    }
}

TEST(ReadState, NeverReadsTheHitPointCopy)
{
    Bytes bytes = MakeSaveStateBytes(0x4B45);
    const GameState before = ReadState(WorkRamOf(bytes));
    // 0x4807 holds the copy of the eight battle hit point bytes at 0x3A8B. Scribbling on it must
    // leave every value as it was.
    put(bytes, 0x4807, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(ReadState(WorkRamOf(bytes)).Party, before.Party);
}

TEST_F(SaveStateFiles, LoadRefusesWhatCannotBeASaveState)
{
    fs::create_directory(m_folder / "folder.zst");
    // One byte short of the 0x4B45 minimum: 0x4B44 is the 19268 in the expected message.
    const std::string shortFile = stateFile(MakeSaveStateBytes(0x4B44), "short.zst");
    const std::string emptyFile = stateFile(Bytes{}, "empty.zst");
    // Zeros long enough to pass the length check, so the refusal comes from the missing ZSNES
    // header instead.
    const std::string zeros = stateFile(Bytes(0x4B45, 0), "zeros.zst");
    const std::string missing = (m_folder / "missing.zst").string();
    const std::string folder = (m_folder / "folder.zst").string();
    const std::pair<std::string, std::string> cases[] = {
        {missing, "\"" + missing + "\" cannot be opened: it does not exist"},
        {"", "\"\" cannot be opened: it does not exist"},
        {folder, "\"" + folder + "\" is a folder"},
        {shortFile, "\"" + shortFile + "\" is too short to be a save state (19268 bytes)"},
        {emptyFile, "\"" + emptyFile + "\" is not a save state of an emulator the editor knows"},
        {zeros, "\"" + zeros + "\" is not a save state of an emulator the editor knows"},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        auto loaded = LoadSaveState(path);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), message);
    }
    // One byte more is enough: a ZSNES header and the bytes up to the last value.
    EXPECT_TRUE(LoadSaveState(stateFile(MakeSaveStateBytes(0x4B45), "shortest.zst")).ok());
}

TEST_F(SaveStateFiles, SaveWithoutEditChangesOnlyTheHitPointCopy)
{
    const std::string path = stateFile();
    const Bytes before = readFile(path);
    auto loaded = LoadSaveState(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // Saving what the load read rewrites the battle hit points in place, and the save also copies
    // them into the bytes at 0x4807. Those eight bytes are the only expected change.
    ASSERT_TRUE(WriteSaveState(path, requestFrom(loaded.value())).ok());
    const Bytes after = readFile(path);

    ByteChanges expected;
    // Only bytes where the two copies differ count as changes, matching what changes() reports.
    for (std::size_t i = 0; i < 8; ++i)
        if (before[0x4807 + i] != before[0x3A8B + i])
            expected[0x4807 + i] = before[0x3A8B + i];
    // If the fixture's copies already matched, the test would pass without proving that the copy
    // is written.
    ASSERT_FALSE(expected.empty()) << "the fixture's two copies should differ";
    EXPECT_EQ(after.size(), FixtureSize);
    EXPECT_EQ(changes(before, after), expected);

    // The reload shows the same, and a second save changes nothing more.
    auto reloaded = LoadSaveState(path);
    ASSERT_TRUE(reloaded.ok());
    EXPECT_EQ(reloaded.value().Slots, loaded.value().Slots);
    EXPECT_EQ(reloaded.value().Party, loaded.value().Party);
    // A second save of the reloaded values must change nothing more, since the copy already
    // matches.
    ASSERT_TRUE(WriteSaveState(path, requestFrom(reloaded.value())).ok());
    EXPECT_EQ(readFile(path), after);
    // No backup or temporary file is left behind.
    EXPECT_EQ(entries(), std::vector<std::string>{"game.zst"});
}

TEST_F(SaveStateFiles, EachEditChangesExactlyItsOwnBytes)
{
    // Each case below loads a fresh fixture, applies one edit, and compares the saved file with
    // this baseline.
    const Bytes baseline = savedWithoutEdit();
    const struct {
        const char* what;
        std::function<void(SaveRequest&)> edit;
        // clang-format off
        ByteChanges bytes;
    } cases[] = {
        {"level of slot 3", [](SaveRequest& r) { r.Slots[2].Level = 45; }, {{0x2265, 45}}},
        {"HPL of slot 2", [](SaveRequest& r) { r.Slots[1].HPL = -1; }, {{0x2241, 0xFF}, {0x2242, 0xFF}}},
        {"name of slot 1", [](SaveRequest& r) { r.Slots[0].Name = {0x93, 0x9E, 0xAB, 0xAB, 0x9A, 0xFF}; },
         {{0x2215, 0x93}, {0x2216, 0x9E}, {0x2217, 0xAB}, {0x2218, 0xAB}, {0x2219, 0x9A}, {0x221A, 0xFF}}},
        {"hidden byte of slot 16", [](SaveRequest& r) { r.Slots[15].Unshown = 0xA5; }, {{0x245C, 0xA5}}},
        {"money", [](SaveRequest& r) { r.Party[0x1860] = 131071; }, {{0x2473, 0xFF}, {0x2474, 0xFF}, {0x2475, 0x01}}},
        {"no money", [](SaveRequest& r) { r.Party[0x1860] = 0; }, {{0x2473, 0}, {0x2474, 0}, {0x2475, 0}}},
        {"steps", [](SaveRequest& r) { r.Party[0x1866] = 9999999; }, {{0x2479, 0x7F}, {0x247A, 0x96}, {0x247B, 0x98}}},
        {"hours", [](SaveRequest& r) { r.Party[0x021B] = 12; }, {{0x0E2E, 12}}},
        {"minutes", [](SaveRequest& r) { r.Party[0x021C] = 2; }, {{0x0E2F, 2}}},
        {"seconds", [](SaveRequest& r) { r.Party[0x021D] = 4; }, {{0x0E30, 4}}},
        {"clothes 32", [](SaveRequest& r) { r.Party[0x1EA0] = 32; }, {{0x2AB3, 0x20}}},
        {"clothes 40", [](SaveRequest& r) { r.Party[0x1EA0] = 40; }, {{0x2AB3, 0x28}}},
        {"clothes 48", [](SaveRequest& r) { r.Party[0x1EA0] = 48; }, {{0x2AB3, 0x30}}},
        {"clothes kept as the file has them", [](SaveRequest& r) { r.Party[0x1EA0] = 48; r.KeepClothes = true; }, {}},
        {"morph power", [](SaveRequest& r) { r.Party[0x3F31] = 0; }, {{0x4B44, 0}}},
        {"coarl", [](SaveRequest& r) { r.Party[0x1FD0] = 200; }, {{0x2BE3, 200}}},
        {"battle HP 3 and its copy", [](SaveRequest& r) { r.Party[0x2E7C] = -1; },
         {{0x3A8F, 0xFF}, {0x3A90, 0xFF}, {0x480B, 0xFF}, {0x480C, 0xFF}}},
        {"battle MP 1", [](SaveRequest& r) { r.Party[0x3C08] = 300; }, {{0x481B, 0x2C}, {0x481C, 0x01}}},
        {"timer 4", [](SaveRequest& r) { r.Party[0x321D] = 9; }, {{0x3E30, 9}}},
        {"timer 1", [](SaveRequest& r) { r.Party[0x3217] = 255; }, {{0x3E2A, 255}}},
        {"enemy HP 6", [](SaveRequest& r) { r.Party[0x3C06] = -32768; }, {{0x4819, 0x00}, {0x481A, 0x80}}},
        {"enemy HP 1", [](SaveRequest& r) { r.Party[0x3BFC] = 1000; }, {{0x480F, 0xE8}, {0x4810, 0x03}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = stateFile();
        auto loaded = LoadSaveState(path);
        ASSERT_TRUE(loaded.ok());
        SaveRequest request = requestFrom(loaded.value());
        c.edit(request);
        ASSERT_TRUE(WriteSaveState(path, request).ok());
        const Bytes after = readFile(path);

        // Bytes that already hold the case's value are left out, because changes() would not
        // report them.
        ByteChanges expected;
        for (auto [offset, value] : c.bytes)
            if (baseline[offset] != value)
                expected[offset] = value;
        // A case with bytes must move at least one of them, and the KeepClothes case, which lists
        // none, must change nothing.
        ASSERT_EQ(expected.empty(), c.bytes.empty()) << "the edit should change the fixture";
        EXPECT_EQ(changes(baseline, after), expected);
        // Checks every listed byte, including any that already held its value.
        for (auto [offset, value] : c.bytes)
            EXPECT_EQ(after[offset], value) << offset;
    }
}

TEST_F(SaveStateFiles, RefusedValueLeavesTheFileAsItWas)
{
    // Money and steps take three unsigned bytes, hit points and magic points 16 signed bits, and
    // the single-byte values 0 to 255. Each value below is one past its range.
    const struct {
        std::size_t address;
        std::int32_t value;
        // clang-format off
        std::string complaint;
    } cases[] = {
        {0x1860, 16777216, "party.money: 16777216 does not fit (0 to 16777215)"},
        {0x1866, -1,       "party.steps: -1 does not fit (0 to 16777215)"},
        {0x021B, 256,      "party.play_time.hours: 256 does not fit (0 to 255)"},
        {0x021D, -1,       "party.play_time.seconds: -1 does not fit (0 to 255)"},
        {0x2E78, 32768,    "party.battle.hp.1: 32768 does not fit (-32768 to 32767)"},
        {0x3C0E, -32769,   "party.battle.mp.4: -32769 does not fit (-32768 to 32767)"},
        {0x3219, 256,      "party.battle.timer.2: 256 does not fit (0 to 255)"},
        {0x3C06, 40000,    "party.enemies.hp.6: 40000 does not fit (-32768 to 32767)"},
        {0x3F31, 300,      "party.morph_power: 300 does not fit (0 to 255)"},
        {0x1EA0, 256,      "party.locke_clothes: 256 does not fit (0 to 255)"},
    };
    // clang-format on
    const std::string path = stateFile();
    const Bytes before = readFile(path);
    auto loaded = LoadSaveState(path);
    ASSERT_TRUE(loaded.ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.complaint);
        // Each case starts again from the loaded values, so only that case's one bad value is in
        // the request.
        SaveRequest request = requestFrom(loaded.value());
        // Clearing out the items would change bytes, so an unchanged file shows that the check ran
        // before any write.
        request.Grants.Items = ItemChoice::ClearOut;  // would change the file if anything got through
        request.Party[c.address] = c.value;
        const SaveResult saved = WriteSaveState(path, request);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), "\"" + path + "\" cannot be saved: " + c.complaint);
        EXPECT_EQ(readFile(path), before);

        // ApplySave on bytes in memory must also check every value before it writes the first one.
        Bytes inMemory = before;
        EXPECT_FALSE(ApplySave(WorkRamOf(inMemory), request).ok());
        EXPECT_EQ(inMemory, before);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"game.zst"});
}

TEST_F(SaveStateFiles, SaveRefusesFilesItCannotReplace)
{
    // The request comes from the fixture's bytes, not from any of the files that will be refused.
    const SaveRequest request = requestFrom(ReadState(WorkRamOf(MakeSaveStateBytes())));
    const std::string missing = (m_folder / "missing.zst").string();
    const std::string folder = (m_folder / "folder.zst").string();
    fs::create_directory(folder);
    const std::string shortFile = stateFile(MakeSaveStateBytes(0x4B44), "short.zst");
    // Long enough, but with no known emulator's header.
    const std::string unknown = stateFile(Bytes(FixtureSize, 0x11), "unknown.zst");
    const std::string readOnly = stateFile(MakeSaveStateBytes(), "locked.zst");
    // A write-only-by-nobody mode: the save must report it as read-only and must not change its
    // mode to get through.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const std::string dangling = (m_folder / "dangling.zst").string();
    // The link points at a name that does not exist, so the save must not create the target by
    // writing through it.
    fs::create_symlink(m_folder / "gone.zst", dangling);

    const std::pair<std::string, std::string> cases[] = {
        {missing, "it does not exist"},
        {dangling, "it does not exist"},
        {"", "it does not exist"},
        {folder, "it is a folder"},
        {shortFile, "it is too short to be a save state (19268 bytes)"},
        {unknown, "it is not a save state of an emulator the editor knows"},
        {readOnly, "it is read-only"},
    };
    const auto before = entries();
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        // Only regular files have content to compare afterwards; the missing, dangling, empty and
        // folder paths have none.
        const Bytes content = fs::is_regular_file(path) ? readFile(path) : Bytes{};
        const SaveResult saved = WriteSaveState(path, request);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), "\"" + path + "\" cannot be saved: " + reason);
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(readFile(path), content);
        }
    }
    // Nothing was made: not the missing files, not a temporary file.
    EXPECT_EQ(entries(), before);
    // The dangling link's target was never created.
    EXPECT_FALSE(fs::exists(m_folder / "gone.zst"));
    struct stat info {};
    ASSERT_EQ(::stat(readOnly.c_str(), &info), 0);
    // Mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

TEST_F(SaveStateFiles, SaveKeepsModeAndWritesThroughLinks)
{
    const std::string path = stateFile();
    // A mode other than the fixture's default, so that keeping it is visible after the save.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string link = (m_folder / "link.zst").string();
    fs::create_symlink(path, link);
    const Bytes before = readFile(path);

    SaveRequest request = requestFrom(ReadState(WorkRamOf(before)));
    // Coarl at work-RAM 0x1FD0 lies at file offset 0x1FD0 + 0xC13 = 0x2BE3.
    request.Party[0x1FD0] = 1;
    // Saving through the link must write the target's bytes without replacing the link with a
    // plain file.
    ASSERT_TRUE(WriteSaveState(link, request).ok());

    EXPECT_TRUE(fs::is_symlink(link));
    const Bytes after = readFile(path);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0x2BE3], 1);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"game.zst", "link.zst"}));
}

TEST(ApplySave, RefusesWorkRamTooShortForEveryValue)
{
    // Values reach up to address 0x3F31, so work RAM needs 0x3F32 bytes. One fewer, 0x3F31, is the
    // 16177 in the message.
    Bytes workRam(0x3F31, 0x11);  // up to the last value but one byte
    Status applied = ApplySave(workRam, SaveRequest{});
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error(), "the bytes are too short to be a save state (16177 bytes)");
    // A refused apply leaves every byte as it was.
    EXPECT_EQ(workRam, Bytes(0x3F31, 0x11));
}

}  // namespace
}  // namespace tessaril
