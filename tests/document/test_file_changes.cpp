// A save over a file that changed on disk since it was loaded: it writes nothing and says so
// when the bytes it would write over are not the ones loaded, and only then, whatever the
// form of the state that took the file's place; and of two processes saving one file at
// once, one saves and the other sees the change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    request.Party.Coarl = "9";
    const SaveResult second = WriteSaveState(path, request, {.Loaded = first.Reloaded->Snapshot});
    EXPECT_EQ(second.Result, Outcome::Saved) << second.error();
    EXPECT_FALSE(second.Report.backupKept);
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
                request.Party.Coarl = who == 0 ? "11" : "22";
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
        request.Party.Coarl = winner == '0' ? "11" : "22";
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
        EXPECT_EQ(reloaded.value().Party.Hours, "77") << "the edit is in the file";
    }
}

}  // namespace
}  // namespace tessaril
