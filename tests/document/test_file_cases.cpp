// The files and folders a save meets on a real machine: second links, attributes and ACLs,
// folders and files of other users, a full disk, long names, things that are not files, the
// backup, and the leftovers of killed saves.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "document/file/file_temporary.h"
#include "fault_plans.h"
#include "fixture/crash_edit.h"
#include "fixture/state_files.h"

namespace tessaril {
namespace {

using namespace tessaril::testing;
namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

struct ChildRun {
    bool finished = false;  // false: it was still running after the time allowed, and killed
    std::string result;
    std::string errors;  // what it wrote to standard error
};

std::string drain(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Runs `body` in a child process, as the unprivileged user nobody when asked. A call that
// blocks cannot hang the tests: the child is killed after `seconds`.
ChildRun runInChild(const std::function<std::string()>& body, bool unprivileged, int seconds = 30)
{
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], STDERR_FILENO);
        const gid_t group = NoGroup;
        if (unprivileged && (::setgroups(1, &group) != 0 || ::setresgid(NoGroup, NoGroup, NoGroup) != 0 ||
                             ::setresuid(Nobody, Nobody, Nobody) != 0))
            ::_exit(3);
        const std::string result = body();
        ::write(out[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(out[1]);
    ::close(err[1]);
    ChildRun run;
    pollfd wait{out[0], POLLIN, 0};
    std::string result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            run.finished = true;
            break;
        }
        result.append(buffer, static_cast<std::size_t>(n));
    }
    if (!run.finished)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.finished = run.finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.result = result;
    run.errors = drain(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    return run;
}

std::string statusText(const SaveResult& saved)
{
    if (!saved.ok())
        return saved.error();
    return saved.Report.backupTrouble.empty() ? "saved" : "saved, no backup: " + saved.Report.backupTrouble;
}

struct stat statOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

class SaveCases : public StateFolder {
protected:
    void SetUp() override
    {
        StateFolder::SetUp();
        m_old = MakeSaveStateBytes();
        m_new = crash::Saved(m_old);
        m_request = crash::Edit(ReadState(WorkRamOf(m_old)));
        // Every case compares the file with these: the edit must change it.
        ASSERT_FALSE(m_new.empty());
        ASSERT_NE(m_new, m_old);
    }

    SaveResult save(const fs::path& path, bool backup = false)
    {
        return WriteSaveState(path.string(), m_request, {.KeepBackup = backup, .Loaded = std::nullopt});
    }

    Bytes m_old, m_new;
    SaveRequest m_request;
};

TEST_F(SaveCases, SecondLinkShowsTheNewBytesAndStaysALink)
{
    const fs::path state = stateFile(m_old);
    fs::create_directory(m_folder / "elsewhere");
    const fs::path other = m_folder / "elsewhere" / "same.zst";
    fs::create_hard_link(state, other);
    const ino_t inode = statOf(state).st_ino;

    ASSERT_TRUE(save(state).ok());
    EXPECT_EQ(readFile(state), m_new);
    EXPECT_EQ(readFile(other), m_new);
    EXPECT_EQ(statOf(state).st_ino, inode);
    EXPECT_EQ(statOf(state).st_nlink, 2u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"elsewhere", "game.zst"}));
}

// The binary form of an access ACL: a version, then entries of tag, permissions and id.
std::string accessAcl(std::initializer_list<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>> entries)
{
    std::string acl;
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(2, 4);
    for (auto [tag, permissions, id] : entries) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return acl;
}

std::string attribute(const fs::path& path, const char* name)
{
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? "(none: " + std::string(std::strerror(errno)) + ")"
                    : std::string(value, static_cast<std::size_t>(size));
}

TEST_F(SaveCases, ExtendedAttributesAndAclStay)
{
    const fs::path state = stateFile(m_old);
    ASSERT_EQ(::chmod(state.c_str(), 0640), 0);
    const std::string user = "written by the tests";
    if (::setxattr(state.c_str(), "user.tessaril", user.data(), user.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes: " << std::strerror(errno);
    // Owner rw, user 1234 r, group r, mask r, others nothing: the mode's 0640.
    const std::string acl =
        accessAcl({{0x01, 6, ~0u}, {0x02, 4, 1234}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}});
    const bool withAcl = ::setxattr(state.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    if (!withAcl)
        std::printf("ACL not checked: this file system takes none (%s)\n", std::strerror(errno));

    ASSERT_TRUE(save(state).ok());
    EXPECT_EQ(readFile(state), m_new);
    EXPECT_EQ(attribute(state, "user.tessaril"), user);
    if (withAcl) {
        EXPECT_EQ(attribute(state, "system.posix_acl_access"), acl);
    }
    EXPECT_EQ(statOf(state).st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"game.zst"});
}

// Folders and files of other users, saved by the user nobody: a rename would lose the owner
// or is not allowed, so the save writes into the file, which keeps inode, owner and mode.
struct OtherUserCase {
    const char* what;
    mode_t folderMode;
    uid_t folderOwner;
    gid_t folderGroup;
    mode_t fileMode;
    uid_t fileOwner;
    gid_t fileGroup;
    bool backupMade;    // false: the folder allows no new file
    mode_t backupMode;  // the file's, or with the group bits cut to "other" where the group is lost
};

void PrintTo(const OtherUserCase& c, std::ostream* out)
{
    *out << c.what;
}

class OtherUsers : public SaveCases, public ::testing::WithParamInterface<OtherUserCase> {};

TEST_P(OtherUsers, SaveWritesIntoTheFileAndKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "saving as another user needs root to switch to the user nobody";
    const OtherUserCase& c = GetParam();
    const fs::path folder = m_folder / "shared";
    fs::create_directory(folder);
    const fs::path state = folder / "game.zst";
    writeFile(state, m_old);
    ASSERT_EQ(::chown(state.c_str(), c.fileOwner, c.fileGroup), 0);
    ASSERT_EQ(::chmod(state.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderGroup), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    const ino_t inode = statOf(state).st_ino;

    const ChildRun run = runInChild([&] { return statusText(save(state, true)); }, true);
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.result, c.backupMade ? "saved" : "saved, no backup: permission denied");

    EXPECT_EQ(readFile(state), m_new);
    const struct stat info = statOf(state);
    EXPECT_EQ(info.st_ino, inode);
    EXPECT_EQ(info.st_uid, c.fileOwner);
    EXPECT_EQ(info.st_gid, c.fileGroup);
    EXPECT_EQ(info.st_mode & 07777, c.fileMode);
    EXPECT_EQ(info.st_nlink, 1u);
    ::chmod(folder.c_str(), 0755);
    std::vector<std::string> expected{"game.zst"};
    if (c.backupMade) {
        expected.push_back("game.zst.bak");
        EXPECT_EQ(readFile(folder / "game.zst.bak"), m_old);
        EXPECT_EQ(statOf(folder / "game.zst.bak").st_mode & 07777, c.backupMode);
    }
    EXPECT_EQ(namesIn(folder), expected);
}

const OtherUserCase OtherUserCases[] = {
    {"a writable file in a read-only folder", 0555, Nobody, NoGroup, 0644, Nobody, NoGroup, false, 0},
    {"a group-shared file of another owner", 0770, 0, NoGroup, 0660, 0, NoGroup, true, 0660},
    {"a file of another owner with mode 0666", 0777, 0, 0, 0666, 0, 0, true, 0666},
    {"another user's writable file in a sticky folder", 01777, 0, 0, 0666, 0, 0, true, 0666},
    {"a file of another owner and group, its group more trusted", 0777, 0, 0, 0676, 0, 0, true, 0666},
};

std::string otherUserName(const ::testing::TestParamInfo<OtherUserCase>& info)
{
    const char* const names[] = {"ReadOnlyFolder", "GroupShared", "WritableByAll", "StickyFolder",
                                 "GroupLost"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Saves, OtherUsers, ::testing::ValuesIn(OtherUserCases), otherUserName);

TEST_F(SaveCases, FullDiskIsWrittenInPlace)
{
    const fs::path disk = m_folder / "small";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no small tmpfs can be mounted here: " << std::strerror(errno);
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};

    const fs::path state = disk / "game.zst";
    writeFile(state, m_old);
    // Fill every block that is left.
    const int filler = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(filler, 0);
    const std::vector<char> block(4096, 'x');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    ::close(filler);
    const ino_t inode = statOf(state).st_ino;

    const SaveResult saved = save(state, true);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(readFile(state), m_new);
    EXPECT_EQ(statOf(state).st_ino, inode);
    EXPECT_EQ(saved.Report.way, fileio::SaveReport::Way::InPlace);
    EXPECT_EQ(saved.Report.wayReason, "a new file cannot take its place: the disk is full");
    EXPECT_EQ(saved.Report.backupTrouble, "the disk is full");
    EXPECT_EQ(namesIn(disk), (std::vector<std::string>{"filler", "game.zst"}));
}

// Runs a shell command quietly; true when it succeeded.
bool shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The file system of USB sticks and SD cards, through FUSE: no hard links, no unnamed
// temporaries, no owners. The save replaces the file and keeps its backup as a copy.
TEST_F(SaveCases, ExfatThroughFuseKeepsABackup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting an exFAT image needs root";
    const fs::path image = m_folder / "exfat.img", disk = m_folder / "exfat";
    fs::create_directory(disk);
    std::string loop;
    if (!shell("truncate -s 16M " + image.string() + " && mkfs.exfat " + image.string()))
        GTEST_SKIP() << "no exFAT image can be made here (exfatprogs)";
    {
        std::FILE* found = ::popen(("losetup -f --show " + image.string() + " 2>/dev/null").c_str(), "r");
        char line[64] = {};
        if (found && std::fgets(line, sizeof line, found))
            loop = std::string(line, std::strcspn(line, "\n"));
        if (found)
            ::pclose(found);
    }
    if (loop.empty())
        GTEST_SKIP() << "no loop device for the exFAT image";
    struct Detach {
        std::string loop;
        fs::path disk;
        ~Detach()
        {
            shell("umount " + disk.string());
            shell("losetup -d " + loop);
        }
    } detach{loop, disk};
    if (!shell("mount.exfat-fuse " + loop + " " + disk.string()))
        GTEST_SKIP() << "exFAT cannot be mounted through FUSE here (exfat-fuse, /dev/fuse)";

    const fs::path state = disk / "game.zst";
    writeFile(state, m_old);
    const SaveResult saved = save(state, true);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.Report.way, fileio::SaveReport::Way::Replaced);
    EXPECT_TRUE(saved.Report.backupKept) << saved.Report.backupTrouble;
    EXPECT_EQ(readFile(state), m_new);
    EXPECT_EQ(readFile(disk / "game.zst.bak"), m_old);
    EXPECT_EQ(namesIn(disk), (std::vector<std::string>{"game.zst", "game.zst.bak"}));
}

// A folder whose default ACL lets a user read what is made in it: neither the new file nor a
// backup copy may let that user read a file that refuses them.
TEST_F(SaveCases, DefaultAclOfTheFolderReachesNeitherFileNorBackup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "reading as the user nobody needs root";
    // Owner rw, user nobody r, group and others nothing, mask r.
    const std::string acl =
        accessAcl({{0x01, 6, ~0u}, {0x02, 4, Nobody}, {0x04, 0, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}});
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place, with a copy as the backup" : "replaced");
        const fs::path folder = m_folder / (inPlace ? "inplace" : "replaced");
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        if (::setxattr(folder.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
            GTEST_SKIP() << "this file system takes no default ACL: " << std::strerror(errno);
        const fs::path state = folder / "game.zst";
        writeFile(state, m_old);
        ASSERT_EQ(::removexattr(state.c_str(), "system.posix_acl_access"), 0);
        // Readable by its group, which nobody is not in: an inherited ACL would get a mask of r.
        ASSERT_EQ(::chmod(state.c_str(), 0640), 0);
        if (inPlace)
            fs::create_hard_link(state, m_folder / "second-link.zst");
        const SaveResult saved = save(state, true);
        ASSERT_TRUE(saved.ok()) << saved.error();
        EXPECT_EQ(saved.Report.way,
                  inPlace ? fileio::SaveReport::Way::InPlace : fileio::SaveReport::Way::Replaced);
        EXPECT_EQ(readFile(folder / "game.zst.bak"), m_old);
        const ChildRun run = runInChild(
            [&] {
                std::string opened;
                for (const char* name : {"game.zst", "game.zst.bak"})
                    opened += ::open((folder / name).c_str(), O_RDONLY) >= 0 ? std::string(name) + " " : "";
                return opened;
            },
            true);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.result, "") << "readable by a user the file refuses";
        fs::remove(m_folder / "second-link.zst");
    }
}

// Sets a kernel setting for as long as it lives, and puts the old value back.
class KernelSetting {
public:
    KernelSetting(const char* path, const char* value) : m_path(path)
    {
        std::ifstream in(path);
        std::getline(in, m_old);
        std::ofstream out(path);
        out << value;
        out.close();
        m_set = static_cast<bool>(out);
    }
    ~KernelSetting()
    {
        if (!m_old.empty()) {
            std::ofstream out(m_path);
            out << m_old;
        }
    }
    bool set() const { return m_set; }

private:
    const char* m_path;
    std::string m_old;
    bool m_set = false;
};

// Another user swaps a state that root loaded, in a sticky folder open to all, for a link to
// a private file of root's: the kernel refuses to follow it, and the save leaves that file be.
TEST_F(SaveCases, LinkPlantedInAStickyFolderIsNotSavedThrough)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    KernelSetting protection("/proc/sys/fs/protected_symlinks", "1");
    if (!protection.set())
        GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
    const fs::path shared = m_folder / "shared", secret = m_folder / "private.zst";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    Bytes private_ = m_old;
    private_[layout::Coarl] ^= 0xFF;
    writeFile(secret, private_);
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const fs::path state = shared / "game.zst";
    writeFile(state, m_old);
    ASSERT_EQ(::chown(state.c_str(), Nobody, NoGroup), 0);
    auto loaded = LoadSaveState(state.string());
    ASSERT_TRUE(loaded.ok());

    const ChildRun swap = runInChild(
        [&] {
            return fs::remove(state) && ::symlink(secret.c_str(), state.c_str()) == 0 ? "swapped" : "not";
        },
        true);
    ASSERT_EQ(swap.result, "swapped");
    const SaveResult saved = WriteSaveState(state.string(), crash::Edit(loaded.value()),
                                            {.KeepBackup = true, .Loaded = loaded.value().Snapshot});
    EXPECT_EQ(saved.Result, SaveResult::Outcome::Failed);
    EXPECT_EQ(saved.error(), "\"" + state.string() + "\" cannot be saved: permission denied");
    EXPECT_EQ(readFile(secret), private_);
    EXPECT_FALSE(fs::exists(m_folder / "private.zst.bak"));
    EXPECT_FALSE(fs::exists(shared / "game.zst.bak"));
}

TEST_F(SaveCases, LongNamesSaveAndTheBackupNeedsFourBytesMore)
{
    const struct {
        std::size_t length;
        bool backupMade;
    } cases[] = {{250, true}, {251, true}, {252, false}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string name = std::string(c.length - 4, 'n') + ".zst";
        const fs::path state = stateFile(m_old, name);
        const SaveResult saved = save(state, true);
        ASSERT_TRUE(saved.ok()) << saved.error();
        EXPECT_EQ(readFile(state), m_new);
        std::vector<std::string> expected{name};
        if (c.backupMade) {
            expected.push_back(name + ".bak");
            EXPECT_EQ(readFile(m_folder / (name + ".bak")), m_old);
        } else {
            EXPECT_EQ(saved.Report.backupTrouble, "its name is too long");
        }
        EXPECT_EQ(entries(), expected);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
}

TEST_F(SaveCases, WhatIsNotARegularFileIsRefusedAtOnce)
{
    const fs::path fifo = m_folder / "fifo.zst";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path socketPath = m_folder / "socket.zst";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    for (const std::string& path : {fifo.string(), socketPath.string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        // In a child: a load that waited on the FIFO would otherwise hang the tests.
        const ChildRun run = runInChild(
            [&] {
                auto loaded = LoadSaveState(path);
                return (loaded.ok() ? std::string("loaded") : loaded.error()) + "\n" +
                       statusText(save(path, true));
            },
            false, 10);
        ASSERT_TRUE(run.finished) << "the load or the save waited";
        EXPECT_EQ(run.result, "\"" + path + "\" is not a regular file\n\"" + path +
                                  "\" cannot be saved: it is not a regular file");
    }
    ::close(listening);
    EXPECT_EQ(entries(), (std::vector<std::string>{"fifo.zst", "socket.zst"}));
}

// A load or a save looks at what a name holds before it opens it: a FIFO that a writer waits
// on is never opened, so the writer goes on waiting (a device would not even see an open).
TEST_F(SaveCases, FifoIsNeverOpened)
{
    const fs::path fifo = m_folder / "fifo.zst";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int fd = ::open(fifo.c_str(), O_WRONLY);  // returns once a reader opens it
        ::_exit(fd >= 0 ? 0 : 1);
    }
    EXPECT_FALSE(LoadSaveState(fifo.string()).ok());
    EXPECT_FALSE(save(fifo, true).ok());
    ::usleep(100 * 1000);
    EXPECT_EQ(::waitpid(writer, nullptr, WNOHANG), 0) << "the FIFO was opened";
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer go
    ::waitpid(writer, nullptr, 0);
    ::close(reader);
}

// The backup, on both ways of saving: the old inode itself when the file is replaced, a copy
// when it is written in place.
class Backups : public SaveCases, public ::testing::WithParamInterface<bool> {};

TEST_P(Backups, FirstSaveKeepsTheFileAsItStoodAndLaterOnesLeaveIt)
{
    const bool inPlace = GetParam();
    const fs::path state = stateFile(m_old);
    if (inPlace)
        fs::create_hard_link(state, m_folder / "link.zst");
    writeFile(m_folder / "game.zst.bak", Bytes(100, 0x42));  // from an earlier run
    const ino_t oldInode = statOf(state).st_ino;

    ASSERT_TRUE(save(state, true).ok());
    EXPECT_EQ(readFile(state), m_new);
    EXPECT_EQ(readFile(m_folder / "game.zst.bak"), m_old);
    const ino_t backupInode = statOf(m_folder / "game.zst.bak").st_ino;
    if (inPlace) {
        EXPECT_EQ(statOf(state).st_ino, oldInode);
        EXPECT_NE(backupInode, oldInode);
    } else {
        EXPECT_EQ(backupInode, oldInode) << "the old inode itself becomes the backup";
        EXPECT_EQ(statOf(m_folder / "game.zst.bak").st_nlink, 1u);
    }

    // A later save of the same run: the backup stays the file as it stood before the first.
    m_request.Party[0x1FD0] = 7;
    ASSERT_TRUE(save(state, false).ok());
    EXPECT_NE(readFile(state), m_new);
    EXPECT_EQ(readFile(m_folder / "game.zst.bak"), m_old);
    EXPECT_EQ(statOf(m_folder / "game.zst.bak").st_ino, backupInode);
}

TEST_P(Backups, RefusedSaveKeepsNoBackup)
{
    const fs::path state = stateFile(m_old);
    if (GetParam())
        fs::create_hard_link(state, m_folder / "link.zst");
    m_request.Party[0x1860] = -1;
    const SaveResult saved = save(state, true);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(),
              "\"" + state.string() + "\" cannot be saved: party.money: -1 does not fit (0 to 16777215)");
    EXPECT_EQ(readFile(state), m_old);
    EXPECT_FALSE(fs::exists(m_folder / "game.zst.bak"));
}

INSTANTIATE_TEST_SUITE_P(Saves, Backups, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "InPlace" : "Replaced"); });

// Where the kernel cannot copy between the two files (another kind of file system, an old
// kernel), the rest of the file goes through a small buffer: the same bytes, both ways.
class WithoutKernelCopy : public sys::FaultPlan {
public:
    int failure(sys::Call call) override { return call == sys::Call::CopyRange ? EXDEV : 0; }
};

TEST_P(Backups, WithoutKernelCopyTheSameBytesArrive)
{
    const fs::path state = stateFile(m_old);
    if (GetParam())
        fs::create_hard_link(state, m_folder / "link.zst");
    WithoutKernelCopy plan;
    PlanInstalled installed(plan);
    ASSERT_TRUE(save(state, true).ok());
    EXPECT_EQ(readFile(state), m_new);
    EXPECT_EQ(readFile(m_folder / "game.zst.bak"), m_old);
}

TEST(TemporaryNames, AreShortAndTellWhoseTheyAre)
{
    const std::string longest(255, 'z');
    const std::string name = fileio::temporaryName(longest, 0xFEDCBA9876543210u);
    EXPECT_LE(name.size(), 80u);
    EXPECT_TRUE(fileio::isTemporaryOf(longest, name));
    EXPECT_TRUE(fileio::isTemporaryOf(longest, fileio::temporaryName(longest, 0)));
    // The same first bytes but another file: not its temporary.
    EXPECT_FALSE(fileio::isTemporaryOf(std::string(255, 'z') + "y", name));
    EXPECT_FALSE(fileio::isTemporaryOf(longest, name + "0"));
    EXPECT_FALSE(fileio::isTemporaryOf(longest, name.substr(0, name.size() - 1)));
    EXPECT_FALSE(fileio::isTemporaryOf(longest, longest));
}

// Holds a lock on a file, as a live save holds one on each of its temporaries.
class HeldLock {
public:
    explicit HeldLock(const fs::path& path) : m_fd(::open(path.c_str(), O_RDONLY)) { ::flock(m_fd, LOCK_EX); }
    ~HeldLock() { ::close(m_fd); }

private:
    int m_fd;
};

// What killed saves leave is removed by the next save of the file, and nothing else: not what
// a live save holds, another user's files, another file's temporaries or a lookalike.
TEST_F(SaveCases, SaveRemovesLeftoversOfKilledSavesOfTheFileAndNothingElse)
{
    const fs::path state = stateFile(m_old);
    const std::string fixed = fileio::temporaryName("game.zst", 0);
    const std::string random = fileio::temporaryName("game.zst", 0x0123456789abcdefu);
    const std::string live = fileio::temporaryName("game.zst", 0x1111111111111111u);
    const std::string otherFile = fileio::temporaryName("other.zst", 1);
    const std::string lookalike = ".game.zst~mine";
    for (const std::string& name : {fixed, random, live, otherFile, lookalike})
        writeFile(m_folder / name, Bytes(10, 1));
    std::vector<std::string> expected{"game.zst", live, otherFile, lookalike};
    std::string otherUsers;
    if (::geteuid() == 0) {
        otherUsers = fileio::temporaryName("game.zst", 0x2222222222222222u);
        writeFile(m_folder / otherUsers, Bytes(10, 2));
        ASSERT_EQ(::chown((m_folder / otherUsers).c_str(), Nobody, NoGroup), 0);
        expected.push_back(otherUsers);
    }
    HeldLock held(m_folder / live);

    // Where the file system has no unnamed temporaries, a save's own is named: nothing of it stays.
    FailNth noTmpfile(0, 0, true);
    PlanInstalled installed(noTmpfile);
    ASSERT_TRUE(save(state).ok());
    EXPECT_EQ(readFile(state), m_new);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
}

// Names planted by someone else where a save's temporaries go take nothing from the save.
TEST_F(SaveCases, PlantedNamesNeitherStopTheSaveNorAreRemoved)
{
    const fs::path state = stateFile(m_old);
    std::vector<std::string> expected{"game.zst", "game.zst.bak"};
    for (std::uint64_t slot = 0; slot < 3; ++slot) {
        const std::string name = fileio::temporaryName("game.zst", slot);
        fs::create_symlink("/etc/passwd", m_folder / name);
        expected.push_back(name);
    }
    const ino_t inode = statOf(state).st_ino;
    FailNth noTmpfile(0, 0, true);
    PlanInstalled installed(noTmpfile);
    const SaveResult saved = save(state, true);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.Report.way, fileio::SaveReport::Way::Replaced);
    EXPECT_TRUE(saved.Report.backupKept);
    EXPECT_EQ(readFile(state), m_new);
    EXPECT_EQ(statOf(m_folder / "game.zst.bak").st_ino, inode);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
}

// A save killed between naming the old file for its backup and the renames leaves that name:
// the next save must not take it for a second link of the file.
TEST_F(SaveCases, LeftoverBackupNameIsNotASecondLink)
{
    const fs::path state = stateFile(m_old);
    fs::create_hard_link(state, m_folder / fileio::temporaryName("game.zst", 0));
    const ino_t oldInode = statOf(state).st_ino;

    ASSERT_TRUE(save(state, true).ok());
    EXPECT_EQ(readFile(state), m_new);
    EXPECT_NE(statOf(state).st_ino, oldInode) << "replaced, as a file with one link is";
    EXPECT_EQ(statOf(m_folder / "game.zst.bak").st_ino, oldInode);
    EXPECT_EQ(entries(), (std::vector<std::string>{"game.zst", "game.zst.bak"}));
}

// A save killed between its two renames leaves the file as it stood under both its names;
// the next save must neither write into the backup nor leave a temporary name behind.
TEST_F(SaveCases, BackupThatIsTheFileItselfIsNotWrittenThrough)
{
    const fs::path state = stateFile(m_old);
    fs::create_hard_link(state, m_folder / "game.zst.bak");
    const SaveResult saved = save(state, false);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.Report.way, fileio::SaveReport::Way::Replaced);
    EXPECT_EQ(readFile(state), m_new);
    EXPECT_EQ(statOf(state).st_nlink, 1u);
    EXPECT_EQ(entries(), std::vector<std::string>{"game.zst"});
}

// Flags that a new inode would not carry keep the file its inode.
TEST_F(SaveCases, InodeFlagsAreKeptByWritingInPlace)
{
    const fs::path state = stateFile(m_old);
    const int fd = ::open(state.c_str(), O_RDONLY);
    int flags = 0;
    const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags |= FS_NODUMP_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    ::close(fd);
    if (!set)
        GTEST_SKIP() << "this file system keeps no inode flags here: " << std::strerror(errno);
    const ino_t inode = statOf(state).st_ino;
    const SaveResult saved = save(state, true);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.Report.way, fileio::SaveReport::Way::InPlace);
    EXPECT_EQ(saved.Report.wayReason, "it has flags (chattr) or attributes that a new file would not get");
    EXPECT_EQ(statOf(state).st_ino, inode);
    EXPECT_EQ(readFile(state), m_new);
    EXPECT_EQ(readFile(m_folder / "game.zst.bak"), m_old);
}

}  // namespace
}  // namespace tessaril
