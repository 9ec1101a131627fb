// Every system call of a save failed in turn, through the file layer's seam: whatever fails,
// the state is the old bytes or the new bytes whole, with its length, mode, owner, links and
// attributes; no temporary is left; a failure names the file and says why in plain words;
// an interrupted call is made again and never fails the save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "crash/crash_edit.h"
#include "document/file/file_io.h"
#include "fault_plans.h"
#include "state_files.h"

namespace tessaril {
namespace {

using namespace tessaril::testing;
namespace fs = std::filesystem;

constexpr mode_t StateMode = 0640;
const char* const Attribute = "user.tessaril-origin";
const std::string AttributeValue = "kept through every save";

struct Situation {
    const char* what;
    bool secondLink;  // the save then writes in place
    bool noTmpfile;   // the file system has no unnamed temporaries
};

void PrintTo(const Situation& situation, std::ostream* out)
{
    *out << situation.what;
}

class SaveFaults : public StateFolder, public ::testing::WithParamInterface<Situation> {
protected:
    void SetUp() override
    {
        StateFolder::SetUp();
        m_old = MakeSaveStateBytes();
        m_new = crash::Saved(m_old);
        ASSERT_NE(m_new, m_old);
        // Run as root, the state belongs to another user: a new file must be given its owner.
        m_owner = ::geteuid() == 0 ? 65534 : ::geteuid();
        m_group = ::geteuid() == 0 ? 65534 : ::getegid();
    }

    void reset()
    {
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "links");
        m_path = stateFile(m_old);
        ASSERT_EQ(::chmod(m_path.c_str(), StateMode), 0);
        ASSERT_EQ(::chown(m_path.c_str(), m_owner, m_group), 0);
        m_hasAttribute =
            ::setxattr(m_path.c_str(), Attribute, AttributeValue.data(), AttributeValue.size(), 0) == 0;
        if (GetParam().secondLink)
            fs::create_hard_link(m_path, m_folder / "links" / "game.zst");
        m_request = crash::Edit(ReadState(m_old));
    }

    Status save(sys::FaultPlan& plan)
    {
        PlanInstalled installed(plan);
        return WriteSaveState(m_path, m_request, {.KeepBackup = true});
    }

    // Everything the file must still be after a save that ended with `saved`.
    void checkFile(const Status& saved, int error)
    {
        const Bytes now = readFile(m_path);
        if (saved.ok()) {
            EXPECT_EQ(now, m_new) << "a save that succeeded must leave the new bytes";
        } else {
            EXPECT_TRUE(now == m_old || now == m_new) << "neither the old nor the new bytes";
        }
        struct stat info {};
        ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
        EXPECT_EQ(info.st_size, static_cast<off_t>(m_old.size()));
        EXPECT_EQ(info.st_mode & 07777, StateMode);
        EXPECT_EQ(info.st_uid, m_owner);
        EXPECT_EQ(info.st_gid, m_group);
        EXPECT_EQ(info.st_nlink, GetParam().secondLink ? 2u : 1u);
        if (GetParam().secondLink) {
            EXPECT_EQ(readFile(m_folder / "links" / "game.zst"), now);
        }
        if (m_hasAttribute) {
            char value[64] = {};
            const ssize_t size = ::getxattr(m_path.c_str(), Attribute, value, sizeof value);
            EXPECT_EQ(std::string(value, static_cast<std::size_t>(std::max<ssize_t>(size, 0))),
                      AttributeValue);
        }
        if (fs::exists(m_folder / "game.zst.bak")) {
            EXPECT_EQ(readFile(m_folder / "game.zst.bak"), m_old) << "a backup is the file as it stood";
        }
        for (const std::string& name : entries())
            EXPECT_TRUE(name == "game.zst" || name == "game.zst.bak" || name == "links")
                << "left behind: " << name;

        if (error == EINTR) {
            EXPECT_TRUE(saved.ok()) << "an interrupted call is made again: " << saved.error();
        }
        if (!saved.ok()) {
            const std::string named = "\"" + m_path + "\" cannot be saved: ";
            EXPECT_EQ(saved.error().rfind(named, 0), 0u) << saved.error();
            EXPECT_NE(saved.error().find(fileio::reason(error)), std::string::npos) << saved.error();
        }
    }

    Bytes m_old, m_new;
    std::string m_path;
    SaveRequest m_request;
    uid_t m_owner = 0;
    gid_t m_group = 0;
    bool m_hasAttribute = false;
};

TEST_P(SaveFaults, EachFailingCallLeavesTheOldOrTheNewFileWhole)
{
    reset();
    FailNth counted(0, 0, GetParam().noTmpfile);
    ASSERT_TRUE(save(counted).ok());
    const std::vector<sys::Call> calls = counted.calls;
    ASSERT_GT(calls.size(), 10u);

    const int errors[] = {ENOSPC, EIO, EACCES, EROFS, EINTR};
    for (int error : errors) {
        for (std::size_t n = 1; n <= calls.size(); ++n) {
            SCOPED_TRACE(std::string(std::strerror(error)) + " at call " + std::to_string(n) + " of " +
                         std::to_string(calls.size()) + ", " + sys::callName(calls[n - 1]));
            reset();
            FailNth plan(n, error, GetParam().noTmpfile);
            ::testing::internal::CaptureStderr();
            const Status saved = save(plan);
            const std::string complaints = ::testing::internal::GetCapturedStderr();
            checkFile(saved, error);
            if (::testing::Test::HasFailure())
                return;  // one failing call is enough to see the fault
            // A backup that could not be made is said, naming it.
            if (saved.ok() && !fs::exists(m_folder / "game.zst.bak")) {
                EXPECT_NE(complaints.find("game.zst.bak\" cannot be made: "), std::string::npos);
            }
        }
    }
}

// The order that makes a save durable: the new bytes are flushed before the rename makes
// them the file, and the folder after it; in place, the write is followed by its flush.
TEST_P(SaveFaults, BytesAreFlushedBeforeTheyCountAsSaved)
{
    reset();
    FailNth recorded(0, 0, GetParam().noTmpfile);
    ASSERT_TRUE(save(recorded).ok());
    const std::vector<sys::Call>& calls = recorded.calls;
    auto last = [&](sys::Call call) {
        return std::find(calls.rbegin(), calls.rend(), call).base() - calls.begin();
    };
    auto count = [&](sys::Call call) { return std::count(calls.begin(), calls.end(), call); };
    if (GetParam().secondLink) {
        // The backup copy is flushed with its folder before the file is written.
        EXPECT_EQ(count(sys::Call::Rename), 1);
        EXPECT_LT(last(sys::Call::Fsync), last(sys::Call::Pwrite));
        EXPECT_GT(last(sys::Call::Fdatasync), last(sys::Call::Pwrite));
        EXPECT_EQ(count(sys::Call::CopyRange) > 0, true)
            << "the backup is copied without reading it into memory";
    } else {
        // The new file, then the backup's name, then the state's name: two renames.
        EXPECT_EQ(count(sys::Call::Rename), 2);
        const auto firstRename = std::find(calls.begin(), calls.end(), sys::Call::Rename) - calls.begin();
        const auto firstFsync = std::find(calls.begin(), calls.end(), sys::Call::Fsync) - calls.begin();
        EXPECT_LT(firstFsync, firstRename);
        EXPECT_GT(last(sys::Call::Fsync), last(sys::Call::Rename));
        EXPECT_EQ(count(sys::Call::Fdatasync), 0);
        EXPECT_EQ(count(sys::Call::OpenTemporary), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveFaults,
                         ::testing::Values(Situation{"a plain file, replaced", false, false},
                                           Situation{"without unnamed temporaries", false, true},
                                           Situation{"a file with two links, written in place", true, false}),
                         [](const auto& info) {
                             return std::string(info.param.secondLink  ? "InPlace"
                                                : info.param.noTmpfile ? "NamedTemporary"
                                                                       : "Replaced");
                         });

TEST(Reasons, AreSaidInPlainWords)
{
    // clang-format off
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "the disk is full"}, {EDQUOT, "the disk is full"}, {EROFS, "the folder is read-only"},
        {EACCES, "permission denied"}, {EPERM, "permission denied"}, {ENOENT, "it does not exist"},
        {EIO, "the disk reported an error"}, {ENAMETOOLONG, "its name is too long"},
    };
    // clang-format on
    for (auto [error, text] : cases)
        EXPECT_EQ(fileio::reason(error), text) << error;
    // Anything rarer keeps the system's words, starting in lower case like the rest.
    EXPECT_EQ(fileio::reason(EXDEV), "invalid cross-device link");
}

}  // namespace
}  // namespace tessaril
