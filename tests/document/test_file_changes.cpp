// A save over a file that changed on disk since it was loaded: it writes nothing and says so
// when the bytes it would write over are not the ones loaded, and only then, whatever the
// form of the state that took the file's place; and of two processes saving one file at
// once, one saves and the other sees the change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "fixture/crash_edit.h"
#include "fixture/state_files.h"
#include "fixture/state_forms.h"

namespace tessaril {
namespace {

using namespace tessaril::testing;
namespace fs = std::filesystem;
using Outcome = SaveResult::Outcome;

// The fixture with one value of its own, as the emulator would leave a newer state.
Bytes newerState(Bytes bytes)
{
    WorkRamOf(bytes)[layout::Coarl] = static_cast<std::uint8_t>(WorkRamOf(bytes)[layout::Coarl] + 1);
    return bytes;
}

void putBackTimes(const fs::path& path, const struct stat& info)
{
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct ChangeRow {
    const char* what;
    std::function<void(const fs::path& path, const Bytes& bytes)> change;
    Outcome outcome;
    bool backupKept;  // when saved: a file that is not the one loaded gets a backup
};

void PrintTo(const ChangeRow& row, std::ostream* out)
{
    *out << row.what;
}

const ChangeRow ChangeRows[] = {
    {"nothing", [](const fs::path&, const Bytes&) {}, Outcome::Saved, false},
    {"replaced by a rename",
     [](const fs::path& path, const Bytes& bytes) {
         writeFile(path.string() + ".new", newerState(bytes));
         fs::rename(path.string() + ".new", path);
     },
     Outcome::Changed, false},
    {"rewritten in place with the same length and its time put back",
     [](const fs::path& path, const Bytes& bytes) {
         struct stat info {};
         ASSERT_EQ(::stat(path.c_str(), &info), 0);
         writeFile(path, newerState(bytes));
         putBackTimes(path, info);
     },
     Outcome::Changed, false},
    {"appended to",
     [](const fs::path& path, const Bytes& bytes) { fs::resize_file(path, bytes.size() + 4096); },
     Outcome::Saved, true},
    {"truncated after the values",
     [](const fs::path& path, const Bytes&) {
         fs::resize_file(path, ZsnesOffset(layout::RequiredLength) + 100);
     },
     Outcome::Saved, true},
    {"truncated into the values",
     [](const fs::path& path, const Bytes&) {
         fs::resize_file(path, ZsnesOffset(layout::RequiredLength) - 1);
     },
     Outcome::Failed, false},
    {"touched",
     [](const fs::path& path, const Bytes&) {
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
     },
     Outcome::Saved, true},
    {"chmod-ed", [](const fs::path& path, const Bytes&) { ASSERT_EQ(::chmod(path.c_str(), 0600), 0); },
     Outcome::Saved, false},
    {"deleted and put back with the same bytes",
     [](const fs::path& path, const Bytes& bytes) {
         fs::remove(path);
         writeFile(path, bytes);
     },
     Outcome::Saved, true},
};

class ChangedFiles : public StateFolder, public ::testing::WithParamInterface<ChangeRow> {};

TEST_P(ChangedFiles, SaveAsksOnlyWhenTheBytesItWritesOverAreNotTheOnesLoaded)
{
    const Bytes old = MakeSaveStateBytes();
    const std::string path = stateFile(old);
    auto loaded = LoadSaveState(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value().Snapshot.Bytes,
              Bytes(old.begin() + ZsnesOffset(0), old.begin() + ZsnesOffset(layout::RequiredLength)));
    const SaveRequest request = crash::Edit(loaded.value());

    GetParam().change(path, old);
    const Bytes changed = readFile(path);
    const SaveResult saved = WriteSaveState(path, request, {.Loaded = loaded.value().Snapshot});
    ASSERT_EQ(saved.Result, GetParam().outcome) << saved.error();
    if (saved.Result != Outcome::Saved) {
        EXPECT_EQ(readFile(path), changed) << "a save that did not save wrote something";
        EXPECT_FALSE(fs::exists(m_folder / "game.zst.bak"));
    }
    if (saved.Result == Outcome::Saved) {
        EXPECT_EQ(saved.Report.backupKept, GetParam().backupKept);
        EXPECT_EQ(fs::exists(m_folder / "game.zst.bak"), GetParam().backupKept);
    }
    if (saved.Result != Outcome::Changed)
        return;
    // What the question was about, and the save over it once the user said so.
    EXPECT_EQ(saved.Found.Bytes,
              Bytes(changed.begin() + ZsnesOffset(0), changed.begin() + ZsnesOffset(layout::RequiredLength)));
    const SaveResult over = WriteSaveState(path, request, {.KeepBackup = true, .Loaded = saved.Found});
    ASSERT_TRUE(over.ok()) << over.error();
    Bytes expected = changed;
    ASSERT_TRUE(ApplySave(WorkRamOf(expected).first(layout::RequiredLength), request).ok());
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(readFile(m_folder / "game.zst.bak"), changed) << "the state written over is kept";
}

INSTANTIATE_TEST_SUITE_P(Saves, ChangedFiles, ::testing::ValuesIn(ChangeRows),
                         [](const auto& info) { return NameOf(info.param.what); });

// After the editor's own save the read-back is what it remembers: the next save asks nothing.
TEST_F(StateFolder, OwnSaveIsNotAChange)
{
    const std::string path = stateFile();
    auto loaded = LoadSaveState(path);
    ASSERT_TRUE(loaded.ok());
    SaveRequest request = crash::Edit(loaded.value());
    const SaveResult first = SaveAndReload(path, request, {.Loaded = loaded.value().Snapshot});
    ASSERT_TRUE(first.ok() && first.Reloaded) << first.error();
    request.Party[0x1FD0] = 9;
    const SaveResult second = WriteSaveState(path, request, {.Loaded = first.Reloaded->Snapshot});
    EXPECT_EQ(second.Result, Outcome::Saved) << second.error();
    EXPECT_FALSE(second.Report.backupKept);
}

// The run's first backup holds the state from before any edit, through later saves over files
// the emulator changed: each is asked about and saved over with a backup of its own, NAME.1.bak,
// the newest emulator state; NAME.bak stays.
TEST_F(StateFolder, StateBeforeAnyEditSurvivesTwoSavesOverChangedFiles)
{
    const Bytes original = MakeSaveStateBytes();
    const std::string path = stateFile(original);
    auto loaded = LoadSaveState(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    SaveRequest request = crash::Edit(loaded.value());
    SaveResult saved = SaveAndReload(path, request, {.KeepBackup = true, .Loaded = loaded.value().Snapshot});
    ASSERT_TRUE(saved.ok()) << saved.error();
    ASSERT_FALSE(saved.ChangedAfterSave);
    EXPECT_EQ(readFile(m_folder / "game.zst.bak"), original);
    for (const int money : {1000, 2000}) {
        SCOPED_TRACE(money);
        const Bytes emulators = newerState(readFile(path));
        writeFile(path, emulators);
        request.Party[0x1860] = money;
        // As the window does: the question, then the save over what the file holds now.
        SaveResult asked = SaveAndReload(path, request, {.FirstBackupMade = true, .Loaded = saved.Written});
        ASSERT_EQ(asked.Result, Outcome::Changed) << asked.error();
        saved = SaveAndReload(
            path, request, {.KeepBackup = true, .FirstBackupMade = true, .Loaded = std::move(asked.Found)});
        ASSERT_TRUE(saved.ok()) << saved.error();
        EXPECT_EQ(saved.Report.backupName, "game.zst.1.bak");
        EXPECT_EQ(readFile(m_folder / "game.zst.1.bak"), emulators);
        EXPECT_EQ(readFile(m_folder / "game.zst.bak"), original) << "the state from before any edit is gone";
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"game.zst", "game.zst.1.bak", "game.zst.bak"}));
}

// A name swapped for a symbolic link since the load, or a link that reaches another file, asks
// even when the bytes match, and names the file the link reaches; nothing is written until
// the answer. A link that was there at the load and reaches the same file asks nothing.
TEST_F(StateFolder, NameThatBecameALinkOrReachesAnotherFileAsksNamingTheTarget)
{
    const Bytes bytes = MakeSaveStateBytes();
    const std::string path = stateFile(bytes);
    const std::string privateFile = stateFile(bytes, "private.zst");
    const std::string otherFile = stateFile(bytes, "other.zst");
    auto loaded = LoadSaveState(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_FALSE(loaded.value().Snapshot.ThroughLink);
    const SaveRequest request = crash::Edit(loaded.value());

    fs::remove(path);
    fs::create_symlink("private.zst", path);
    SaveResult saved = WriteSaveState(path, request, {.Loaded = loaded.value().Snapshot});
    ASSERT_EQ(saved.Result, Outcome::Changed) << saved.error();
    EXPECT_EQ(saved.LinkTarget, (m_folder / "private.zst").string());
    EXPECT_EQ(readFile(privateFile), bytes);

    // Answered: written through the link; a later save through the same link asks nothing.
    saved = WriteSaveState(path, request, {.Loaded = saved.Found});
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(readFile(privateFile), crash::Saved(bytes));
    auto throughLink = LoadSaveState(path);
    ASSERT_TRUE(throughLink.ok());
    EXPECT_TRUE(throughLink.value().Snapshot.ThroughLink);
    saved = WriteSaveState(path, request, {.Loaded = throughLink.value().Snapshot});
    EXPECT_TRUE(saved.ok()) << saved.error();

    // The link now reaches another file with the same bytes.
    writeFile(otherFile, crash::Saved(bytes));
    fs::remove(path);
    fs::create_symlink("other.zst", path);
    saved = WriteSaveState(path, request, {.Loaded = throughLink.value().Snapshot});
    ASSERT_EQ(saved.Result, Outcome::Changed) << saved.error();
    EXPECT_EQ(saved.LinkTarget, (m_folder / "other.zst").string());
}

// An emulator in another process saves at a random instant of each of 100 saves, as emulators
// do (truncate, write, no lock), for a ZSNES state, a raw snapshot and a compressed RetroArch
// state. Its state must end in the file, or in a backup with the save saying so; a loss is
// its state nowhere, or only in a backup with nothing said.
TEST_F(StateFolder, EmulatorSavingDuringOrRightAfterASaveLosesNothing)
{
    struct Form {
        const char* what;
        Bytes bytes;
        std::size_t workRam;  // in the unpacked data
        formats::Packing packing;
    };
    const Form forms[] = {
        {"ZSNES", MakeSaveStateBytes(), formats::zsnes::WorkRamOffset, formats::Packing::None},
        {"raw snapshot", realState(crash::RawSnapshot), crash::SnapshotWorkRam, formats::Packing::None},
        {"compressed RetroArch", realState("snes9x-retroarch.state"),
         realForm("snes9x-retroarch.state").workRam, formats::Packing::Rzip},
    };
    std::uint64_t seed = 0x9E3779B97F4A7C15u;
    auto random = [&seed](std::uint64_t below) {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        return seed % below;
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        const std::string path = stateFile(form.bytes);
        // How long one save takes here: the emulator's instant falls within twice that.
        auto loaded = LoadSaveState(path);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(
            SaveAndReload(path, crash::Edit(loaded.value()), {.Loaded = loaded.value().Snapshot}).ok());
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        int losses = 0, asked = 0, keptAsBackup = 0, afterSave = 0, stopped = 0;
        for (int round = 0; round < 100; ++round) {
            fs::remove_all(m_folder);
            fs::create_directories(m_folder);
            stateFile(form.bytes);
            auto state = LoadSaveState(path);
            ASSERT_TRUE(state.ok()) << state.error();
            SaveRequest request = crash::Edit(state.value());
            // The emulator's state: a value of its own in this round.
            Bytes data = unpacked(form.bytes, form.packing);
            data[form.workRam + layout::Steps] = static_cast<std::uint8_t>(round + 1);
            const Bytes newer = packed(data, form.packing);
            const auto delay =
                static_cast<useconds_t>(random(static_cast<std::uint64_t>(took.count()) * 2 + 1));
            const pid_t emulator = ::fork();
            ASSERT_GE(emulator, 0);
            if (emulator == 0) {
                ::usleep(delay);
                const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
                const bool written =
                    fd >= 0 && ::write(fd, newer.data(), newer.size()) == static_cast<ssize_t>(newer.size());
                ::_exit(written && ::close(fd) == 0 ? 0 : 1);
            }
            const SaveResult saved =
                SaveAndReload(path, request, {.KeepBackup = true, .Loaded = state.value().Snapshot});
            int status = 0;
            ASSERT_EQ(::waitpid(emulator, &status, 0), emulator);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            // A save that stopped (it read, or would have read back, the file while the
            // emulator was writing it) wrote nothing: the emulator's state must be the file's.
            if (!saved.ok() && saved.Result != Outcome::Changed) {
                losses += readFile(path) != newer;
                ++stopped;
                continue;
            }
            if (readFile(path) == newer) {
                asked += saved.Result == Outcome::Changed;
                afterSave += saved.ChangedAfterSave;
                continue;
            }
            const bool inBackup =
                !saved.Report.backupName.empty() && readFile(m_folder / saved.Report.backupName) == newer;
            if (inBackup && saved.Report.newerKept)
                ++keptAsBackup;
            else
                ++losses;
        }
        std::printf("%s: %d asked, %d stopped, %d kept as the backup, %d shown after the save, %d lost\n",
                    form.what, asked, stopped, keptAsBackup, afterSave, losses);
        EXPECT_EQ(losses, 0);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
}

// Two processes load one file and save their own edits at the same moment, 100 times: one
// saves, the other finds the file changed. An update that is lost without a word fails.
TEST_F(StateFolder, TwoProcessesSavingOneFileNeverLoseAnUpdate)
{
    const Bytes old = MakeSaveStateBytes();
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        const std::string path = stateFile(old);
        if (round % 2 == 1)  // every other round written in place
            fs::create_hard_link(path, m_folder / "link.zst");
        int ready[2], go[2], told[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(told), 0);
        pid_t children[2];
        for (int who = 0; who < 2; ++who) {
            children[who] = ::fork();
            if (children[who] == 0) {
                auto loaded = LoadSaveState(path);
                SaveRequest request = crash::Edit(loaded.value());
                request.Party[0x1FD0] = who == 0 ? 11 : 22;
                char byte = 'r';
                (void)!::write(ready[1], &byte, 1);
                (void)!::read(go[0], &byte, 1);
                const SaveResult saved = WriteSaveState(path, request, {.Loaded = loaded.value().Snapshot});
                const char result[2] = {static_cast<char>('0' + who), saved.Result == Outcome::Saved ? 'S'
                                                                      : saved.Result == Outcome::Changed
                                                                          ? 'C'
                                                                          : 'F'};
                (void)!::write(told[1], result, 2);
                ::_exit(0);
            }
        }
        char byte = 0;
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ASSERT_EQ(::write(go[1], "gg", 2), 2);
        std::string results;
        for (int i = 0; i < 2; ++i) {
            char result[2];
            ASSERT_EQ(::read(told[0], result, 2), 2);
            results.append(result, 2);
            ::waitpid(children[i], nullptr, 0);
        }
        for (int fd : {ready[0], ready[1], go[0], go[1], told[0], told[1]})
            ::close(fd);
        ASSERT_EQ(std::count(results.begin(), results.end(), 'S'), 1) << results;
        ASSERT_EQ(std::count(results.begin(), results.end(), 'C'), 1) << results;
        const char winner = results[results.find('S') - 1];
        SaveRequest request = crash::Edit(ReadState(WorkRamOf(old)));
        request.Party[0x1FD0] = winner == '0' ? 11 : 22;
        Bytes expected = old;
        ASSERT_TRUE(ApplySave(WorkRamOf(expected).first(layout::RequiredLength), request).ok());
        ASSERT_EQ(readFile(path), expected) << "the file is not what the save that succeeded wrote";
    }
}

// A state of another form put in the file's place: a change when the bytes a save compares
// differ (the values' part of work RAM, in every form), and saved in the form the file has now.
TEST_F(StateFolder, StateOfAnotherFormInTheFilesPlaceIsAChangeWhenItsValuesDiffer)
{
    const Bytes snapshot = realState("snes9x.state");
    Bytes newer = snapshot;
    newer.at(realForm("snes9x.state").workRam + 0x1FD0) ^= 0x01;  // the Coarl byte of its work RAM
    const struct {
        const char* what;
        Bytes loaded, found;
        Outcome outcome;
        std::uint8_t magic;  // the first byte of the form found, which the save keeps
    } rows[] = {
        {"a raw snapshot, then the same snapshot gzip-compressed", snapshot, gzipped(snapshot),
         Outcome::Saved, 0x1F},
        {"a raw snapshot, then a newer one gzip-compressed", snapshot, gzipped(newer), Outcome::Changed,
         0x1F},
        {"a ZSNES state, then a snes9x slot of the same data", realState("flat.zst"), realState("snes9x.000"),
         Outcome::Saved, 0x1F},
        {"a snes9x slot, then a ZSNES state of the same data", realState("snes9x.000"), realState("flat.zst"),
         Outcome::Saved, 'Z'},
        {"a ZSNES state, then a newer snes9x slot", realState("flat.zst"), gzipped(newer), Outcome::Changed,
         0x1F},
        {"a bsnes-mercury state, then the same in RetroArch's compressed container",
         realState("bsnes-mercury.state"), realState("bsnes-mercury-retroarch.state"), Outcome::Saved, '#'},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        const std::string path = stateFile(row.loaded, "state");
        const auto loaded = LoadSaveState(path);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        const SaveRequest request = crash::Edit(loaded.value());
        writeFile(m_folder / "emulator.tmp", row.found);
        fs::rename(m_folder / "emulator.tmp", path);

        SaveResult saved = WriteSaveState(path, request, {.Loaded = loaded.value().Snapshot});
        ASSERT_EQ(saved.Result, row.outcome) << saved.error();
        if (saved.Result == Outcome::Changed) {
            EXPECT_EQ(readFile(path), row.found) << "a save that did not save wrote something";
            saved = WriteSaveState(path, request, {.KeepBackup = true, .Loaded = saved.Found});
            ASSERT_TRUE(saved.ok()) << saved.error();
        }
        EXPECT_TRUE(saved.Report.backupKept) << "the state written over is kept";
        EXPECT_EQ(readFile(m_folder / "state.bak"), row.found);
        const Bytes now = readFile(path);
        ASSERT_FALSE(now.empty());
        EXPECT_EQ(now[0], row.magic);
        const auto reloaded = LoadSaveState(path);
        ASSERT_TRUE(reloaded.ok()) << reloaded.error();
        EXPECT_EQ(reloaded.value().Party[0x021B], 77) << "the edit is in the file";
    }
}

}  // namespace
}  // namespace tessaril
