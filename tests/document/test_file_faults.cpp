// Every system call of a save failed in turn, through the file layer's seam: whatever fails,
// the state is the old bytes or the new bytes whole, with its length, mode, owner, links and
// attributes; no temporary is left; a failure names the file and says why in plain words;
// an interrupted call is made again and never fails the save. Then one table of the faults
// that decide the way: a disk error at each step of a replace, each failure after which a
// save writes in place, and a file that changes between the calls.
//
// On Windows (under Wine) the calls are Windows' own, and only the length and the links of the
// file are its to keep: the owner, mode and attributes, the table's calls (which name the Linux
// way of saving) and a folder moved while files in it are open are Linux's.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "document/file/file_io.h"
#include "document/file/file_save.h"
#include "document/file/file_system.h"
#include "document/file/file_temporary.h"
#include "fault_plans.h"
#include "fixture/crash_edit.h"
#include "fixture/state_files.h"
#include "fixture/state_forms.h"

namespace tessaril {
namespace {

using namespace tessaril::testing;
namespace fs = std::filesystem;
using Way = fileio::SaveReport::Way;

constexpr std::uint32_t StateMode = 0640;
const char* const Attribute = "user.tessaril-origin";
const std::string AttributeValue = "kept through every save";
const Bytes OlderBackup(64, 0x42);  // a backup from an earlier run

// The state saved: the generated ZSNES state (its head read and written), a real snes9x
// snapshot (read whole, its changed bytes among the others written from memory), or the same
// gzip-compressed as a slot (written whole as a new file).
enum class StateKind { Zsnes, Snapshot, Slot };

struct Situation {
    const char* what;
    bool secondLink;  // the save then writes in place
    bool noTmpfile;   // the file system has no unnamed temporaries
    StateKind kind;
};

void PrintTo(const Situation& situation, std::ostream* out)
{
    *out << situation.what;
}

// A state file with a mode, an owner, an attribute and an older backup, saved with a backup.
class FaultFolder : public StateFolder {
protected:
    void SetUp() override
    {
        StateFolder::SetUp();
#ifndef _WIN32
        // Run as root, the state belongs to another user: a new file must be given its owner.
        m_owner = ::geteuid() == 0 ? 65534 : ::geteuid();
        m_group = ::geteuid() == 0 ? 65534 : ::getegid();
#endif
    }

    // The state of that kind (under the same name whatever its kind: the editor knows a state
    // by its content), with its attributes, links and an older backup; and the file as the
    // save must leave it.
    void reset(bool secondLink, StateKind kind = StateKind::Zsnes)
    {
        switch (kind) {
        case StateKind::Zsnes:
            m_old = MakeSaveStateBytes();
            m_new = crash::Saved(m_old);
            break;
        case StateKind::Snapshot:
            m_old = realState(crash::RawSnapshot);
            m_new = crash::Saved(m_old, crash::SnapshotWorkRam);
            break;
        case StateKind::Slot:
            m_old = realState(crash::CompressedSlot);
            if (m_slotSaved.empty())
                m_slotSaved = slotSaved();
            m_new = m_slotSaved;
            break;
        }
        ASSERT_FALSE(m_new.empty());
        ASSERT_NE(m_new, m_old);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "links");
        m_path = stateFile(m_old);
#ifndef _WIN32
        ASSERT_EQ(::chmod(m_path.c_str(), StateMode), 0);
        ASSERT_EQ(::chown(m_path.c_str(), m_owner, m_group), 0);
        m_hasAttribute =
            ::setxattr(m_path.c_str(), Attribute, AttributeValue.data(), AttributeValue.size(), 0) == 0;
#endif
        if (secondLink)
            fs::create_hard_link(m_path, m_folder / "links" / "game.zst");
        writeFile(m_folder / "game.zst.bak", OlderBackup);
        auto loaded = LoadSaveState(m_path);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        m_request = crash::Edit(loaded.value());
    }

    // The slot after a save that fails nothing: its bytes, once checked to unpack to the
    // snapshot with exactly the edit.
    Bytes slotSaved()
    {
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        const std::string path = stateFile(m_old);
        auto loaded = LoadSaveState(path);
        if (!loaded.ok() || !WriteSaveState(path, crash::Edit(loaded.value())).ok())
            return {};
        const Bytes saved = readFile(path);
        if (gunzipped(saved) != crash::Saved(gunzipped(m_old), crash::SnapshotWorkRam))
            return {};
        return saved;
    }

    SaveResult save(sys::FaultPlan& plan)
    {
        PlanInstalled installed(plan);
        return WriteSaveState(m_path, m_request, {.KeepBackup = true, .Loaded = std::nullopt});
    }

    // What is left of the file's attributes, for a check that they all stayed.
    void checkKept(bool secondLink)
    {
        const auto size = fs::file_size(m_path);
        EXPECT_TRUE(size == m_old.size() || size == m_new.size());
        // Through the file layer: the C library of Windows says 1 link for every file.
        sys::Info links;
        ASSERT_EQ(sys::statAt(sys::CurrentFolder, m_path.c_str(), &links, true), 0);
        EXPECT_EQ(links.links, secondLink ? 2u : 1u);
#ifndef _WIN32
        struct stat info {};
        ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, StateMode);
        EXPECT_EQ(info.st_uid, m_owner);
        EXPECT_EQ(info.st_gid, m_group);
#endif
        if (secondLink) {
            EXPECT_EQ(readFile(m_folder / "links" / "game.zst"), readFile(m_path));
        }
        if (m_hasAttribute) {
            char value[64] = {};
#ifndef _WIN32
            const ssize_t got = ::getxattr(m_path.c_str(), Attribute, value, sizeof value);
            EXPECT_EQ(std::string(value, static_cast<std::size_t>(std::max<ssize_t>(got, 0))),
                      AttributeValue);
#endif
        }
        for (const std::string& name : entries())
            EXPECT_TRUE(name == "game.zst" || name == "game.zst.bak" || name == "links")
                << "left behind: " << name;
    }

    // The calls of a save that fails nothing.
    std::vector<sys::Call> recordedCalls(bool noTmpfile = false)
    {
        FailNth counted(0, 0, noTmpfile);
        const SaveResult saved = save(counted);
        EXPECT_TRUE(saved.ok()) << saved.error();
        return counted.calls;
    }

    Bytes m_old, m_new;
    Bytes m_slotSaved;
    std::string m_path;
    SaveRequest m_request;
    std::uint32_t m_owner = 0;
    std::uint32_t m_group = 0;
    bool m_hasAttribute = false;
};

class SaveFaults : public FaultFolder, public ::testing::WithParamInterface<Situation> {};

TEST_P(SaveFaults, EachFailingCallLeavesTheOldOrTheNewFileWhole)
{
    reset(GetParam().secondLink, GetParam().kind);
    const std::vector<sys::Call> calls = recordedCalls(GetParam().noTmpfile);
    ASSERT_GT(calls.size(), 10u);

    const int errors[] = {ENOSPC, EIO, EACCES, EROFS, EINTR};
    for (int error : errors) {
        for (std::size_t n = 1; n <= calls.size(); ++n) {
            SCOPED_TRACE(std::string(std::strerror(error)) + " at call " + std::to_string(n) + " of " +
                         std::to_string(calls.size()) + ", " + sys::callName(calls[n - 1]));
            reset(GetParam().secondLink, GetParam().kind);
            FailNth plan(n, error, GetParam().noTmpfile);
            const SaveResult saved = save(plan);
            const Bytes now = readFile(m_path);
            if (saved.ok()) {
                EXPECT_EQ(now, m_new) << "a save that succeeded must leave the new bytes";
            } else if (saved.error().find(
                           "it may hold part of the changes, and the state from before is in") !=
                       std::string::npos) {
                // A write in place that fails after a part of it landed says so, with the
                // backup that holds the file as it stood.
                EXPECT_TRUE(GetParam().secondLink) << saved.error();
                EXPECT_EQ(readFile(m_folder / "game.zst.bak"), m_old);
            } else {
                EXPECT_TRUE(now == m_old || now == m_new) << "neither the old nor the new bytes";
                EXPECT_EQ(saved.error().rfind("\"" + m_path + "\" cannot be saved: ", 0), 0u)
                    << saved.error();
                // A compressed state where a new file would lose something (a folder that
                // cannot be read) is refused for that reason.
                const bool refusedReplace =
                    GetParam().kind == StateKind::Slot &&
                    saved.error().find("no new file can take its place without a loss (") !=
                        std::string::npos;
                EXPECT_TRUE(refusedReplace || saved.error().find(fileio::reason(error)) != std::string::npos)
                    << saved.error();
            }
            if (GetParam().kind == StateKind::Slot) {
                EXPECT_EQ(saved.ok(), now == m_new) << "a compressed state saved only when whole and new";
            }
            // An older backup that cannot be removed at the end stays under a temporary name;
            // the next save removes it.
            if (saved.ok() && calls[n - 1] == sys::Call::Unlink) {
                auto next = fileio::openForSave(m_path);
                ASSERT_TRUE(next.ok()) << next.error();
                fileio::removeLeftovers(next.value());
            }
            checkKept(GetParam().secondLink);
            const Bytes backup = readFile(m_folder / "game.zst.bak");
            if (saved.ok() && saved.Report.backupKept) {
                EXPECT_EQ(backup, m_old) << "a backup is the file as it stood";
            } else if (saved.ok()) {
                EXPECT_FALSE(saved.Report.backupTrouble.empty()) << "no backup, and no reason given";
            }
            if (!saved.ok()) {
                EXPECT_TRUE(backup == OlderBackup || backup == m_old)
                    << "a failed save cost the older backup";
            }
            if (error == EINTR) {
                EXPECT_TRUE(saved.ok()) << "an interrupted call is made again: " << saved.error();
            }
            if (::testing::Test::HasFailure())
                return;  // one failing call is enough to see the fault
        }
    }
}

// The order that makes a save durable: the new bytes are flushed before the rename makes
// them the file, and the folder after it; in place, the write is followed by its flush.
TEST_P(SaveFaults, BytesAreFlushedBeforeTheyCountAsSaved)
{
    reset(GetParam().secondLink, GetParam().kind);
    const std::vector<sys::Call> calls = recordedCalls(GetParam().noTmpfile);
    // Where the first and the last such call was made; a call that was not made fails.
    auto first = [&](sys::Call call) {
        const auto found = std::find(calls.begin(), calls.end(), call);
        EXPECT_NE(found, calls.end()) << "no " << sys::callName(call);
        return found - calls.begin();
    };
    auto last = [&](sys::Call call) {
        const auto found = std::find(calls.rbegin(), calls.rend(), call);
        EXPECT_NE(found, calls.rend()) << "no " << sys::callName(call);
        return calls.rend() - found - 1;
    };
    auto count = [&](sys::Call call) { return std::count(calls.begin(), calls.end(), call); };
    EXPECT_EQ(count(sys::Call::ReadFolder), 0) << "a save with no leftover reads no folder";
    if (GetParam().secondLink) {
        // The backup copy is flushed before it takes its name (exchanged with the older
        // backup's), and its folder after; both before the file is written.
        EXPECT_EQ(count(sys::Call::Exchange), 1);
        EXPECT_EQ(count(sys::Call::Rename), 0);
        EXPECT_EQ(count(sys::Call::Fsync), 2) << "the copy and its folder";
        EXPECT_LT(first(sys::Call::Fsync), last(sys::Call::Exchange));
        EXPECT_GT(last(sys::Call::Fsync), last(sys::Call::Exchange));
        EXPECT_LT(last(sys::Call::Fsync), last(sys::Call::Pwrite));
        EXPECT_GT(last(sys::Call::Fdatasync), last(sys::Call::Pwrite));
        EXPECT_GT(count(sys::Call::CopyRange), 0) << "the backup is copied without reading it into memory";
    } else {
        // The new file, then the backup's name, then the state's name: two exchanges (the
        // older backup and the old file keep the temporaries' names until the end).
        EXPECT_EQ(count(sys::Call::Exchange), 2);
        EXPECT_EQ(count(sys::Call::Rename), 0);
        EXPECT_LT(first(sys::Call::Fsync), first(sys::Call::Exchange));
        EXPECT_GT(last(sys::Call::Fsync), last(sys::Call::Exchange));
        EXPECT_EQ(count(sys::Call::Fdatasync), 0);
        EXPECT_EQ(count(sys::Call::OpenTemporary), 1);
    }
}

// An emulator saving its state at one call of the save, as emulators do: it truncates the
// file and writes it again (the same inode and length), or renames a file of its own over it.
enum class EmulatorSave { Rewrite, RenameOver };

class EmulatorAt : public sys::FaultPlan {
public:
    EmulatorAt(std::size_t at, bool noTmpfile, std::function<void()> save)
        : m_at(at),
          m_noTmpfile(noTmpfile),
          m_save(std::move(save))
    {
    }
    int failure(sys::Call call) override
    {
        if (++m_seen == m_at) {
            sys::setFaultPlan(nullptr);
            m_save();
            sys::setFaultPlan(this);
        }
        return m_noTmpfile && call == sys::Call::OpenTemporary ? EOPNOTSUPP : 0;
    }

private:
    std::size_t m_at;
    std::size_t m_seen = 0;
    bool m_noTmpfile;
    std::function<void()> m_save;
};

// Whenever the emulator saves, the file ends holding its state, or the edit with its state
// kept as the backup the report names; never the edit with the emulator's state gone.
TEST_P(SaveFaults, EmulatorSavingAtAnyCallLosesNothing)
{
    reset(GetParam().secondLink, GetParam().kind);
    const std::vector<sys::Call> calls = recordedCalls(GetParam().noTmpfile);
    for (EmulatorSave how : {EmulatorSave::Rewrite, EmulatorSave::RenameOver}) {
        for (std::size_t n = 1; n <= calls.size(); ++n) {
            SCOPED_TRACE(std::string(how == EmulatorSave::Rewrite ? "rewritten" : "renamed over") +
                         " at call " + std::to_string(n) + " of " + std::to_string(calls.size()) + ", " +
                         sys::callName(calls[n - 1]));
            // Written in place, the save's write itself cannot be kept apart from one that
            // lands between its last look and its write: no lock binds an emulator.
            if (GetParam().secondLink && how == EmulatorSave::Rewrite && calls[n - 1] == sys::Call::Pwrite)
                continue;
            reset(GetParam().secondLink, GetParam().kind);
            auto loaded = LoadSaveState(m_path);
            ASSERT_TRUE(loaded.ok()) << loaded.error();
            // The emulator's state: one byte of the values the save reads is another.
            Bytes newer = GetParam().kind == StateKind::Slot ? gunzipped(m_old) : m_old;
            const std::size_t workRam =
                GetParam().kind == StateKind::Zsnes ? formats::zsnes::WorkRamOffset : crash::SnapshotWorkRam;
            newer[workRam + layout::Steps] ^= 0x5A;
            if (GetParam().kind == StateKind::Slot)
                newer = gzipped(newer);
            bool emulatorSaved = true;
            EmulatorAt plan(n, GetParam().noTmpfile, [&] {
                if (how == EmulatorSave::Rewrite) {
                    writeFile(m_path, newer);
                } else {
                    writeFile(m_folder / "emulator.tmp", newer);
                    // Windows renames over no file that is open (the save holds the state):
                    // the emulator's save fails then, and the editor's goes on alone.
                    std::error_code refused;
                    fs::rename(m_folder / "emulator.tmp", m_path, refused);
                    if (refused) {
                        emulatorSaved = false;
                        fs::remove(m_folder / "emulator.tmp");
                    }
                }
            });
            SaveResult saved;
            {
                PlanInstalled installed(plan);
                saved = WriteSaveState(m_path, m_request,
                                       {.KeepBackup = true, .Loaded = std::move(loaded.value().Snapshot)});
            }
            const Bytes now = readFile(m_path);
#ifdef _WIN32
            if (!emulatorSaved) {
                EXPECT_TRUE(saved.ok()) << saved.error();
                EXPECT_EQ(now, m_new);
                continue;
            }
#else
            EXPECT_TRUE(emulatorSaved) << "Linux renames over an open file";
#endif
            if (saved.Result == SaveResult::Outcome::Changed) {
                EXPECT_EQ(now, newer) << "answered Changed, but the emulator's state is not the file";
            } else {
                ASSERT_TRUE(saved.ok()) << saved.error();
                if (now != newer) {
                    EXPECT_EQ(now, m_new);
                    EXPECT_TRUE(saved.Report.newerKept) << "the emulator's state was overwritten unsaid";
                    ASSERT_FALSE(saved.Report.backupName.empty());
                    EXPECT_EQ(readFile(m_folder / saved.Report.backupName), newer)
                        << "the emulator's state is not in " << saved.Report.backupName;
                }
            }
            for (const std::string& name : entries())
                EXPECT_TRUE(name == "game.zst" || name == "game.zst.bak" || name == "links")
                    << "left behind: " << name;
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveFaults,
    ::testing::Values(Situation{"a plain file, replaced", false, false, StateKind::Zsnes},
                      Situation{"without unnamed temporaries", false, true, StateKind::Zsnes},
                      Situation{"a file with two links, written in place", true, false, StateKind::Zsnes},
                      Situation{"a raw snapshot, replaced from memory", false, false, StateKind::Snapshot},
                      Situation{"a compressed slot, replaced whole", false, false, StateKind::Slot}),
    [](const auto& info) {
        return std::string(info.param.kind == StateKind::Slot       ? "Slot"
                           : info.param.kind == StateKind::Snapshot ? "Snapshot"
                           : info.param.secondLink                  ? "InPlace"
                           : info.param.noTmpfile                   ? "NamedTemporary"
                                                                    : "Replaced");
    });

#ifndef _WIN32
// ---- The table -------------------------------------------------------------------------

// Fails the `occurrence`th call of one kind (negative: counted from the last) with `error`,
// or, with no error, runs `meanwhile` just before that call: another program at work.
class FailOne : public sys::FaultPlan {
public:
    FailOne(std::size_t index, int error, std::function<void()> meanwhile)
        : m_index(index),
          m_error(error),
          m_meanwhile(std::move(meanwhile))
    {
    }
    int failure(sys::Call) override
    {
        if (++m_seen != m_index)
            return 0;
        if (m_meanwhile) {
            sys::setFaultPlan(nullptr);  // its own calls are not counted
            m_meanwhile();
            sys::setFaultPlan(this);
        }
        return m_error;
    }

private:
    std::size_t m_index;
    std::size_t m_seen = 0;
    int m_error;
    std::function<void()> m_meanwhile;
};

// The bytes a save changes at the head of a ZSNES state (replaced, or written in place), a whole
// new content given to the file layer, a raw snapshot replaced from memory, or a compressed
// state saved as a whole new file. Part: the changed bytes of a ZSNES state given to the file
// layer by a caller that read only them, the rest of the file copied by the file layer.
enum class Form { Head, Whole, HeadInPlace, Snapshot, Compressed, Part };
// What another program does meanwhile. CutAfterWorkRam leaves a snapshot that is whole and
// shorter: its blocks up to work RAM's.
enum class Meanwhile { Nothing, Appended, Truncated, CutAfterWorkRam, NameTaken };
enum class Left { Old, New };

struct FaultRow {
    const char* what;
    Form form;
    sys::Call call;
    int occurrence;  // 1: the first such call; -1: the last
    int error;       // 0 with an action meanwhile
    Meanwhile meanwhile;
    bool saved;
    Left left;
    Way way;              // when saved
    const char* message;  // within the error, the way's reason or the trouble
    bool backupKept;
};

void PrintTo(const FaultRow& row, std::ostream* out)
{
    *out << row.what;
}

const char* const DiskError = "the disk reported an error";
// A save stopped because another program changed the file: nothing written, the question asked.
const char* const Changed = "it changed while it was being saved";

// clang-format off
const FaultRow FaultRows[] = {
    // A disk error at each step of a replace stops the save before the file changes...
    {"EIO making the new file", Form::Head, sys::Call::OpenTemporary, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"EIO reading the attributes", Form::Head, sys::Call::ListXattr, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"EIO giving the mode", Form::Head, sys::Call::Fchmod, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"EIO copying the rest", Form::Part, sys::Call::CopyRange, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"EIO writing the new bytes", Form::Head, sys::Call::Pwrite, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"EIO flushing the new file", Form::Head, sys::Call::Fsync, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"EIO linking the backup", Form::Head, sys::Call::Link, 2, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"EIO naming the new file", Form::Head, sys::Call::Link, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"EIO looking at the name again", Form::Head, sys::Call::Stat, -2, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    // ...and any failure of that look: it is no reason to write in place.
    {"EACCES looking at the name again", Form::Head, sys::Call::Stat, -2, EACCES, Meanwhile::Nothing, false, Left::Old, Way::Replaced, "permission denied", false},
    {"EACCES looking at the opened file again", Form::Head, sys::Call::Fstat, -2, EACCES, Meanwhile::Nothing, false, Left::Old, Way::Replaced, "permission denied", false},
    {"EIO naming the backup", Form::Head, sys::Call::Exchange, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"EIO on the rename", Form::Head, sys::Call::Exchange, -1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    // ...except the flush of the folder, after the new file took the name: saved, with trouble.
    {"EIO flushing the folder", Form::Head, sys::Call::Fsync, -1, EIO, Meanwhile::Nothing, true, Left::New, Way::Replaced, DiskError, true},
    // Each failure by which a replace cannot be done by design: written in place.
    {"EACCES making the new file", Form::Head, sys::Call::OpenTemporary, 1, EACCES, Meanwhile::Nothing, true, Left::New, Way::InPlace, "a new file cannot take its place: permission denied", true},
    {"EROFS making the new file", Form::Head, sys::Call::OpenTemporary, 1, EROFS, Meanwhile::Nothing, true, Left::New, Way::InPlace, "the file system is read-only", true},
    {"EPERM giving the mode", Form::Head, sys::Call::Fchmod, 1, EPERM, Meanwhile::Nothing, true, Left::New, Way::InPlace, "permission denied", true},
    {"EOPNOTSUPP setting an attribute", Form::Head, sys::Call::SetXattr, 1, EOPNOTSUPP, Meanwhile::Nothing, true, Left::New, Way::InPlace, "cannot do this (fsetxattr is not supported)", true},
    {"ENOSYS setting an attribute", Form::Head, sys::Call::SetXattr, 1, ENOSYS, Meanwhile::Nothing, true, Left::New, Way::InPlace, "cannot do this (fsetxattr is not supported)", true},
    {"EXDEV naming the new file", Form::Head, sys::Call::Link, 1, EXDEV, Meanwhile::Nothing, true, Left::New, Way::InPlace, "another file system", true},
    {"EMLINK naming the new file", Form::Head, sys::Call::Link, 1, EMLINK, Meanwhile::Nothing, true, Left::New, Way::InPlace, "too many links", true},
    {"ENOSPC copying the rest", Form::Part, sys::Call::CopyRange, 1, ENOSPC, Meanwhile::Nothing, true, Left::New, Way::InPlace, "the disk is full", true},
    {"EDQUOT writing the new bytes", Form::Head, sys::Call::Pwrite, 1, EDQUOT, Meanwhile::Nothing, true, Left::New, Way::InPlace, "the disk is full", true},
    {"ENAMETOOLONG naming the new file", Form::Head, sys::Call::Link, 1, ENAMETOOLONG, Meanwhile::Nothing, true, Left::New, Way::InPlace, "its name is too long", true},
    // A kernel that refuses to name an unnamed temporary: a named one takes its place.
    {"ENOENT naming the unnamed new file", Form::Head, sys::Call::Link, 1, ENOENT, Meanwhile::Nothing, true, Left::New, Way::Replaced, "", true},
    // A file system whose flock says EINVAL has no locks: every lock is left out, and the save goes on.
    {"EINVAL locking the file", Form::Head, sys::Call::Flock, 1, EINVAL, Meanwhile::Nothing, true, Left::New, Way::Replaced, "", true},
    {"EINVAL locking the new file", Form::Head, sys::Call::Flock, -1, EINVAL, Meanwhile::Nothing, true, Left::New, Way::Replaced, "", true},
    // FAT takes no mode: a backup copy keeps its own where that lets nobody do more.
    {"EPERM giving the backup copy its mode", Form::HeadInPlace, sys::Call::Fchmod, -1, EPERM, Meanwhile::Nothing, true, Left::New, Way::InPlace, "it has more than one hard link", true},
    {"EINVAL locking the backup copy", Form::HeadInPlace, sys::Call::Flock, -1, EINVAL, Meanwhile::Nothing, true, Left::New, Way::InPlace, "it has more than one hard link", true},
    // A file that another program changes between the calls is left to it: the save stops,
    // writes nothing and asks (the last look is at the temporary's name after the exchange).
    {"the file grows before the rename", Form::Head, sys::Call::Stat, -2, 0, Meanwhile::Appended, false, Left::Old, Way::Replaced, Changed, false},
    {"another file takes the name before the rename", Form::Head, sys::Call::Stat, -2, 0, Meanwhile::NameTaken, false, Left::Old, Way::Replaced, Changed, false},
    {"the file shrinks while it is copied", Form::Part, sys::Call::CopyRange, 1, 0, Meanwhile::Truncated, false, Left::Old, Way::Replaced, "shorter", false},
    // In place: a disk error writing says what the file may hold; one flushing is trouble.
    {"EIO writing in place", Form::HeadInPlace, sys::Call::Pwrite, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::InPlace, "may hold part of the changes, and the state from before is in \"game.zst.bak\"", true},
    {"EIO flushing in place", Form::HeadInPlace, sys::Call::Fdatasync, -1, EIO, Meanwhile::Nothing, true, Left::New, Way::InPlace, DiskError, true},
    {"EIO flushing the backup copy", Form::HeadInPlace, sys::Call::Fsync, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::InPlace, DiskError, false},
    {"the file shrinks before it is written in place", Form::HeadInPlace, sys::Call::Stat, -1, 0, Meanwhile::Truncated, false, Left::Old, Way::InPlace, Changed, false},
    // A whole new content: replaced or refused, never written in place.
    {"whole: EIO flushing the new file", Form::Whole, sys::Call::Fsync, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"whole: EIO flushing the folder", Form::Whole, sys::Call::Fsync, -1, EIO, Meanwhile::Nothing, true, Left::New, Way::Replaced, DiskError, true},
    {"whole: EACCES making the new file", Form::Whole, sys::Call::OpenTemporary, 1, EACCES, Meanwhile::Nothing, false, Left::Old, Way::Replaced, "its folder cannot be written (permission denied): copy the state to a folder you can write to; nothing was written", false},
    {"whole: ENOSPC writing", Form::Whole, sys::Call::Pwrite, 1, ENOSPC, Meanwhile::Nothing, false, Left::Old, Way::Replaced, "the disk is full); nothing was written", false},
    {"whole: another file takes the name", Form::Whole, sys::Call::Stat, -2, 0, Meanwhile::NameTaken, false, Left::Old, Way::Replaced, Changed, false},
    // A raw snapshot read whole: its new file written from memory, with the same ways out.
    {"snapshot: EIO writing the new file", Form::Snapshot, sys::Call::Pwrite, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"snapshot: ENOSPC writing the new file", Form::Snapshot, sys::Call::Pwrite, 1, ENOSPC, Meanwhile::Nothing, true, Left::New, Way::InPlace, "the disk is full", true},
    {"snapshot: the file is cut to a shorter snapshot before the rest of it is read", Form::Snapshot, sys::Call::Pread, 2, 0, Meanwhile::CutAfterWorkRam, false, Left::Old, Way::Replaced, Changed, false},
    {"snapshot: the file grows before the rename", Form::Snapshot, sys::Call::Stat, -2, 0, Meanwhile::Appended, false, Left::Old, Way::Replaced, Changed, false},
    // A compressed state through the save of a document: the same, and its form named.
    {"compressed: EIO making the new file", Form::Compressed, sys::Call::OpenTemporary, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, "which a save writes as a new file: the disk reported an error", false},
    {"compressed: EIO writing the new bytes", Form::Compressed, sys::Call::Pwrite, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"compressed: EIO flushing the new file", Form::Compressed, sys::Call::Fsync, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"compressed: EIO linking the backup", Form::Compressed, sys::Call::Link, 2, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"compressed: EIO naming the backup", Form::Compressed, sys::Call::Exchange, 1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"compressed: EIO on the rename", Form::Compressed, sys::Call::Exchange, -1, EIO, Meanwhile::Nothing, false, Left::Old, Way::Replaced, DiskError, false},
    {"compressed: EIO flushing the folder", Form::Compressed, sys::Call::Fsync, -1, EIO, Meanwhile::Nothing, true, Left::New, Way::Replaced, DiskError, true},
    {"compressed: EACCES making the new file", Form::Compressed, sys::Call::OpenTemporary, 1, EACCES, Meanwhile::Nothing, false, Left::Old, Way::Replaced, "\" cannot be written (permission denied): copy the state to a folder you can write to; nothing was written", false},  // the folder named
    {"compressed: ENOSPC writing the new bytes", Form::Compressed, sys::Call::Pwrite, 1, ENOSPC, Meanwhile::Nothing, false, Left::Old, Way::Replaced, "(a new file cannot take its place: the disk is full); nothing was written", false},
    {"compressed: another file takes the name", Form::Compressed, sys::Call::Stat, -2, 0, Meanwhile::NameTaken, false, Left::Old, Way::Replaced, Changed, false},
};
// clang-format on

StateKind kindOf(Form form)
{
    return form == Form::Snapshot     ? StateKind::Snapshot
           : form == Form::Compressed ? StateKind::Slot
                                      : StateKind::Zsnes;
}

class FaultTable : public FaultFolder, public ::testing::WithParamInterface<FaultRow> {
protected:
    // A whole new content: the fixture's bytes in another order, and longer.
    Bytes wholeContent() const
    {
        Bytes bytes(m_old.rbegin(), m_old.rend());
        bytes.resize(bytes.size() + 1000, 0x77);
        return bytes;
    }

    struct Outcome {
        bool saved;
        std::string error;
        fileio::SaveReport report;
    };

    Outcome run(sys::FaultPlan& plan)
    {
        if (GetParam().form != Form::Whole && GetParam().form != Form::Part) {
            const SaveResult saved = save(plan);
            if (saved.Result == SaveResult::Outcome::Changed)
                return {false, Changed, {}};
            return {saved.ok(), saved.error(), saved.Report};
        }
        PlanInstalled installed(plan);
        auto target = fileio::openForSave(m_path);
        if (!target)
            return {false, target.error(), {}};
        const std::size_t head = ZsnesOffset(layout::RequiredLength);
        auto saved = GetParam().form == Form::Whole
                         ? fileio::saveWhole(target.value(), wholeContent(), {.KeepBackup = true})
                         : fileio::saveAt(target.value(), 0, std::span(m_old).first(head),
                                          std::span(m_new).first(head), {.KeepBackup = true});
        return {saved.ok(), saved.ok() ? std::string() : saved.error(),
                saved.ok() ? saved.value() : fileio::SaveReport{}};
    }

    void meanwhile(Meanwhile what)
    {
        switch (what) {
        case Meanwhile::Nothing: break;
        case Meanwhile::Appended: fs::resize_file(m_path, m_old.size() + 10); break;
        case Meanwhile::Truncated: fs::resize_file(m_path, m_old.size() - 1000); break;
        case Meanwhile::CutAfterWorkRam: fs::resize_file(m_path, crash::SnapshotWorkRam + 0x20000); break;
        case Meanwhile::NameTaken:
            writeFile(m_folder / "newer.zst", m_old);
            fs::rename(m_folder / "newer.zst", m_path);
            break;
        }
    }

    // The call of the recorded save that the row fails.
    std::size_t indexOf(const std::vector<sys::Call>& calls)
    {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == GetParam().call)
                found.push_back(i + 1);
        const int k = GetParam().occurrence;
        const std::size_t at =
            k > 0 ? static_cast<std::size_t>(k - 1) : found.size() - static_cast<std::size_t>(-k);
        return at < found.size() ? found[at] : 0;
    }
};

TEST_P(FaultTable, EachFaultTakesItsWayAndSaysSo)
{
    const FaultRow& row = GetParam();
    const bool secondLink = row.form == Form::HeadInPlace;
    reset(secondLink, kindOf(row.form));
    FailNth counter;
    const Outcome recorded = run(counter);
    ASSERT_TRUE(recorded.saved) << recorded.error;
    const std::size_t index = indexOf(counter.calls);
    ASSERT_GT(index, 0u) << "the save makes no such call";

    reset(secondLink, kindOf(row.form));
    FailOne plan(index, row.error, [&] { meanwhile(row.meanwhile); });
    const Outcome outcome = run(plan);

    const Bytes now = readFile(m_path);
    const Bytes expectedNew = row.form == Form::Whole ? wholeContent() : m_new;
    if (row.meanwhile == Meanwhile::Nothing) {
        EXPECT_EQ(now, row.left == Left::New ? expectedNew : m_old)
            << (row.left == Left::New ? "not the new bytes" : "not the old bytes");
    } else {
        EXPECT_NE(now, expectedNew) << "what the other program left was overwritten";
    }
    EXPECT_EQ(outcome.saved, row.saved) << outcome.error;
    const std::string said =
        outcome.saved ? outcome.report.wayReason + "|" + outcome.report.trouble : outcome.error;
    EXPECT_NE(said.find(row.message), std::string::npos) << said;
    if (outcome.saved) {
        EXPECT_EQ(outcome.report.way, row.way);
        EXPECT_EQ(outcome.report.backupKept, row.backupKept);
    }
    const Bytes backup = readFile(m_folder / "game.zst.bak");
    if (row.backupKept) {
        EXPECT_EQ(backup, m_old);
    } else {
        EXPECT_EQ(backup, OlderBackup) << "a failed save cost the older backup";
    }
    for (const std::string& name : entries())
        EXPECT_TRUE(name == "game.zst" || name == "game.zst.bak" || name == "links" || name == "newer.zst")
            << "left behind: " << name;
}

INSTANTIATE_TEST_SUITE_P(Saves, FaultTable, ::testing::ValuesIn(FaultRows),
                         [](const auto& info) { return NameOf(info.param.what); });

// The folder renamed and made again just before the rename: the save goes on in the folder it
// opened, where the file it read is, and the file that now has the old path is left alone.
TEST_F(FaultFolder, FolderMovedDuringTheSaveKeepsTheSaveWithItsFile)
{
    reset(false);
    const fs::path moved = m_folder.string() + "-moved";
    FailNth recorded;
    ASSERT_TRUE(save(recorded).ok());
    std::size_t lastStat = 0;
    for (std::size_t i = 0; i < recorded.calls.size(); ++i)
        if (recorded.calls[i] == sys::Call::Stat)
            lastStat = i + 1;
    reset(false);
    const Bytes stranger(m_old.size(), 0x33);
    FailOne plan(lastStat, 0, [&] {
        fs::rename(m_folder, moved);
        fs::create_directories(m_folder);
        writeFile(m_path, stranger);
    });
    const SaveResult saved = save(plan);
    EXPECT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(readFile(moved / "game.zst"), m_new);
    EXPECT_EQ(readFile(moved / "game.zst.bak"), m_old);
    EXPECT_EQ(readFile(m_path), stranger);
    EXPECT_EQ(entries(), std::vector<std::string>{"game.zst"});
    fs::remove_all(moved);
}
#endif

// A save whose bytes are the file's own writes nothing: one flush, and the file stays its inode.
TEST_F(FaultFolder, SaveOfTheSameBytesWritesNothing)
{
    reset(false);
    const std::string path = stateFile(m_new);
    sys::Info before;
    ASSERT_EQ(sys::statAt(sys::CurrentFolder, path.c_str(), &before, true), 0);
    FailNth recorded;
    const SaveResult saved = save(recorded);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.Report.way, Way::Unchanged);
    EXPECT_FALSE(saved.Report.backupKept);
    EXPECT_TRUE(saved.Report.backupTrouble.empty()) << "nothing was at stake: no backup is missed";
    sys::Info after;
    ASSERT_EQ(sys::statAt(sys::CurrentFolder, path.c_str(), &after, true), 0);
    EXPECT_TRUE(sys::sameFile(after, before));
    const auto& calls = recorded.calls;
    for (sys::Call written : {sys::Call::Pwrite, sys::Call::OpenTemporary, sys::Call::Rename, sys::Call::Link,
                              sys::Call::CopyRange, sys::Call::Fsync})
        EXPECT_EQ(std::count(calls.begin(), calls.end(), written), 0) << sys::callName(written);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), sys::Call::Fdatasync), 1);
    EXPECT_EQ(readFile(m_path), m_new);
}

TEST(Reasons, AreSaidInPlainWords)
{
    // clang-format off
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "the disk is full"}, {EDQUOT, "the disk is full"}, {EROFS, "the file system is read-only"},
        {EACCES, "permission denied"}, {EPERM, "permission denied"}, {ENOENT, "it does not exist"},
        {EIO, "the disk reported an error"}, {ENAMETOOLONG, "its name is too long"},
        {ENOSYS, "the file system cannot do this"}, {EOPNOTSUPP, "the file system cannot do this"},
    };
    // clang-format on
    for (auto [error, text] : cases)
        EXPECT_EQ(fileio::reason(error), text) << error;
#ifndef _WIN32
    // Anything rarer keeps the system's words, starting in lower case like the rest.
    EXPECT_EQ(fileio::reason(ENOTUNIQ), "name not unique on network");
#endif
}

}  // namespace
}  // namespace tessaril
