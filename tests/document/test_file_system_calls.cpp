// The file layer's system calls themselves, through the interface alone, so that the same cases
// run against Linux and against Windows (under Wine): what the layer above relies on of each
// call, the errno values it tests for, the fault seam, and names outside ASCII.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "document/file/file_io.h"
#include "document/file/file_system.h"
#include "fault_plans.h"

namespace tessaril {
namespace {

namespace fs = std::filesystem;

// Latin, a dash outside ASCII and Japanese: three lengths of UTF-8 in one name.
const std::string OddName = "Zelda\xE2\x80\x93\xC3\x9F\xE2\x80\x93\xE7\x8A\xB6\xE6\x85\x8B.zst";

// Gives the path's bytes as UTF-8 on every system: u8string() is encoded as UTF-8, and copying its
// char8_t units into a std::string keeps each byte unchanged. The sys calls take these bytes, so a
// name outside ASCII reaches them the same way on Linux and Windows.
std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The reverse of utf8(): building the path from a u8string makes std::filesystem read the bytes as
// UTF-8 rather than in the system's narrow encoding. On Windows that narrow encoding is the ANSI
// code page, which would misread a name outside ASCII.
fs::path fromUtf8(const std::string& text)
{
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string errorText(int error)
{
    // Puts the number before the generic category's text, so a failed expectation shows both, for
    // example 2 followed by its message in parentheses.
    return std::to_string(error) + " (" + std::generic_category().message(error) + ")";
}

// A handle closed at the end of its scope: the file layer's own.
using Handle = fileio::Descriptor;

// Fails the first `times` calls of one kind with `error`, and counts every call of that kind.
class FailCall : public sys::FaultPlan {
public:
    // `times` defaults to 1, so by default only the first call of the kind fails.
    FailCall(sys::Call call, int error, int times = 1) : m_call(call), m_error(error), m_times(times) {}
    // Returning 0 lets the call go ahead; any other value is the errno that the call fails with,
    // as the tests below expect. With times 1 the first call of the kind makes seen 1 and fails; a
    // second makes seen 2 and passes. Calls of other kinds are neither failed nor counted.
    int failure(sys::Call call) override
    {
        if (call != m_call)
            return 0;
        ++seen;
        return seen <= m_times ? m_error : 0;
    }
    // Public so that a test can read how many calls of the kind were asked, counting the failed
    // ones and the ones let through.
    int seen = 0;

private:
    sys::Call m_call;
    int m_error;
    int m_times;
};

// Up to `count` bytes at `offset`, read until the end of the file.
std::string readAt(int fd, std::int64_t offset, std::size_t count)
{
    // pread may return fewer bytes than asked, so the loop asks again for the rest at the offset
    // moved on by what it has. A return of 0 is the end of the file, and a negative one is
    // reported as a failure. For "abcdef" read from offset 4 with count 10, the first pread gives
    // "ef", the next gives 0, and the result is "ef".
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const std::int64_t n = sys::pread(fd, bytes.data() + got, count - got, offset + std::int64_t(got));
        if (n <= 0) {
            EXPECT_EQ(n, 0) << errorText(errno);
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the zero bytes the buffer started with, so a short read compares equal to exactly
    // the bytes that were read.
    bytes.resize(got);
    return bytes;
}

// A fresh folder of the system's temporary folder for each test, and a handle of it.
class SysCalls : public ::testing::Test {
public:
    // The random suffix keeps runs and tests from sharing a folder. Every name the tests use is
    // relative to the handle opened here, so the files stay in that folder.
    void SetUp() override
    {
        std::random_device random;
        m_path = fs::temp_directory_path() / ("tessaril-calls-" + std::to_string(random()));
        fs::create_directories(m_path);
        m_folder = Handle(sys::open(utf8(m_path).c_str(), sys::ReadOnly | sys::FolderOnly));
        ASSERT_TRUE(m_folder.valid()) << errorText(errno);
    }
    void TearDown() override
    {
        // The fault plan is cleared first, so the cleanup's own calls are never failed by a plan
        // that a failed test left installed.
        sys::setFaultPlan(nullptr);
        // The folder's handle is closed before the folder is removed, so the folder is not held
        // open while it goes. The error_code overload reports a failed removal instead of throwing
        // it out of TearDown.
        m_folder.close();
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

    // The raw descriptor, for calls that take one; m_folder keeps ownership and closes it.
    int folder() const { return m_folder.get(); }

    // A new file `name` in `in` holding `bytes`, open for reading and writing.
    Handle make(const std::string& name, const std::string& bytes, std::uint32_t mode = 0644, int in = -1)
    {
        // Exclusive makes the create fail with EEXIST if the name is already taken, so an earlier
        // file is never reused. An `in` below 0 means the test's own folder. The handle comes back
        // even when the open failed, so the caller can assert on it.
        Handle file(sys::openAt(in < 0 ? folder() : in, name.c_str(),
                                sys::ReadWrite | sys::Create | sys::Exclusive, mode));
        EXPECT_TRUE(file.valid()) << name << ": " << errorText(errno);
        if (file.valid()) {
            EXPECT_EQ(sys::pwrite(file.get(), bytes.data(), bytes.size(), 0), std::int64_t(bytes.size()));
        }
        return file;
    }

    std::string contentsOf(const std::string& name, int in = -1)
    {
        Handle file(sys::openAt(in < 0 ? folder() : in, name.c_str(), sys::ReadOnly));
        EXPECT_TRUE(file.valid()) << name << ": " << errorText(errno);
        // At most 1 << 16 = 65536 bytes are read, which is more than any file these tests write.
        return file.valid() ? readAt(file.get(), 0, 1 << 16) : std::string();
    }

    // The errno of a look at `name` that fails, or 0.
    int lookFails(const std::string& name, int in = -1)
    {
        sys::Info info;
        // The last argument false looks at the name itself without following a link. Success gives
        // 0, so 0 also means "the name is there".
        return sys::statAt(in < 0 ? folder() : in, name.c_str(), &info, false) == 0 ? 0 : errno;
    }

    sys::Info look(const std::string& name, bool follow = false)
    {
        sys::Info info;
        // With follow true, a link is looked at through to what it names; the tests only pass true
        // for a regular file, where both must agree.
        EXPECT_EQ(sys::statAt(folder(), name.c_str(), &info, follow), 0) << name << ": " << errorText(errno);
        return info;
    }

    sys::Info lookAt(int fd, bool withTime = false)
    {
        sys::Info info;
        // Callers that compare modifiedNs or changedNs pass withTime true.
        EXPECT_EQ(sys::fstat(fd, &info, withTime), 0) << errorText(errno);
        return info;
    }

    fs::path m_path;
    Handle m_folder;
};

TEST_F(SysCalls, ReadsAndWritesAtTheirOffsets)
{
    struct Step {
        const char* what;
        std::int64_t writeAt;  // -1: no write
        std::string bytes;
        std::int64_t readFrom;
        std::size_t count;
        std::string expected;
    };
    // 2^32 = 4294967296. Reading at FourGiB + 2 in an 11-byte file must give nothing; if the
    // offset were cut to its low 32 bits, it would read at 2 and give "cde".
    const std::int64_t FourGiB = std::int64_t{1} << 32;
    // The steps run in order on one file, each on what the step before left. A write of "xy" at 9
    // into the six bytes "abcdef" leaves zeros at offsets 6, 7 and 8, so the file is 11 bytes
    // long.
    const Step Steps[] = {
        {"bytes written at 0 read back", 0, "abcdef", 0, 6, "abcdef"},
        {"a read inside the file", -1, "", 2, 3, "cde"},
        {"a read across the end is short", -1, "", 4, 10, "ef"},
        {"a read at the end gives nothing", -1, "", 6, 4, ""},
        {"a read 4 GiB on gives nothing, not the bytes of its low 32 bits", -1, "", FourGiB + 2, 4, ""},
        {"a write past the end leaves zeros before it", 9, "xy", 0, 16, std::string("abcdef\0\0\0xy", 11)},
        {"a write inside the file changes only its bytes", 1, "BC", 0, 16, std::string("aBCdef\0\0\0xy", 11)},
    };
    Handle file = make("positions", "");
    ASSERT_TRUE(file.valid());
    for (const Step& step : Steps) {
        SCOPED_TRACE(step.what);
        if (step.writeAt >= 0) {
            EXPECT_EQ(sys::pwrite(file.get(), step.bytes.data(), step.bytes.size(), step.writeAt),
                      std::int64_t(step.bytes.size()))
                << errorText(errno);
        }
        EXPECT_EQ(readAt(file.get(), step.readFrom, step.count), step.expected);
    }
    // 11 is the end of the last write: offset 9 plus its 2 bytes.
    EXPECT_EQ(lookAt(file.get()).size, 11);
    char byte = 0;
    // A negative offset is refused with EINVAL, not taken as a position.
    EXPECT_EQ(sys::pread(file.get(), &byte, 1, -1), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(SysCalls, OpenTakesWhatItsFlagsSayAndRefusesTheRest)
{
    struct Case {
        const char* what;
        const char* name;
        unsigned flags;
        int error;  // 0: opens
    };
    const Case Cases[] = {
        {"Create|Exclusive on a file's name", "file", sys::ReadWrite | sys::Create | sys::Exclusive, EEXIST},
        {"Create|Exclusive on a folder's name", "sub", sys::ReadWrite | sys::Create | sys::Exclusive, EEXIST},
        {"a missing name without Create", "missing", sys::ReadOnly, ENOENT},
        {"a name in a missing folder", "missing/file", sys::ReadWrite | sys::Create, ENOENT},
        {"FolderOnly on a file", "file", sys::ReadOnly | sys::FolderOnly, ENOTDIR},
        {"a folder for writing", "sub", sys::ReadWrite, EISDIR},
        {"Create on a file's name opens the file", "file", sys::ReadWrite | sys::Create, 0},
        {"a file for reading", "file", sys::ReadOnly, 0},
        {"a folder for reading", "sub", sys::ReadOnly | sys::FolderOnly, 0},
        {"PathOnly on a file", "file", sys::PathOnly, 0},
        {"a name outside ASCII", OddName.c_str(), sys::ReadOnly, 0},
    };
    // The two files hold different bytes, so the read at the end of a case shows which file was
    // opened.
    Handle file = make("file", "kept");
    Handle odd = make(OddName, "odd");
    fs::create_directory(m_path / "sub");
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that an errno left by an earlier call cannot pass for the expected one.
        errno = 0;
        // The mode only counts where Create makes a file. "Create on a file's name" has no
        // Exclusive, so it opens the existing file and keeps its bytes.
        Handle opened(sys::openAt(folder(), c.name, c.flags, 0644));
        if (c.error != 0) {
            EXPECT_FALSE(opened.valid());
            EXPECT_EQ(errno, c.error) << errorText(errno);
            continue;
        }
        ASSERT_TRUE(opened.valid()) << errorText(errno);
        sys::Info info = lookAt(opened.get());
        // A handle is a folder's exactly when FolderOnly was asked, which also shows that the
        // files opened here are not taken for folders.
        EXPECT_EQ(info.folder(), (c.flags & sys::FolderOnly) != 0);
        // A PathOnly handle cannot be read (the next test checks this), so only the bytes of the
        // other opened files are compared. c.name == OddName compares text, because one side is a
        // std::string.
        if (info.regular() && !(c.flags & sys::PathOnly)) {
            EXPECT_EQ(readAt(opened.get(), 0, 16), c.name == OddName ? "odd" : "kept");
        }
    }
    // A file given where a folder is wanted.
    EXPECT_EQ(sys::openAt(file.get(), "child", sys::ReadOnly), -1);
    // Passing a file's handle as the folder of openAt fails with ENOTDIR.
    EXPECT_EQ(errno, ENOTDIR) << errorText(errno);
    // A device is looked at, never taken for a file.
#ifdef _WIN32
    const char* const Device = "NUL";
#else
    // Each system's null device, opened by an absolute name.
    const char* const Device = "/dev/null";
#endif
    Handle device(sys::open(Device, sys::PathOnly));
    ASSERT_TRUE(device.valid()) << errorText(errno);
    // A device is neither a regular file nor a folder, so its type must be Other.
    EXPECT_EQ(lookAt(device.get()).type, sys::Info::Type::Other);
    // The same name through the current folder: a path.
    Handle byPath(sys::openAt(sys::CurrentFolder, utf8(m_path / "file").c_str(), sys::ReadOnly));
    // The name is absolute, so the folder handle plays no part, and the handle must name the same
    // file as `file`.
    ASSERT_TRUE(byPath.valid()) << errorText(errno);
    EXPECT_TRUE(sys::sameFile(lookAt(byPath.get()), lookAt(file.get())));
}

TEST_F(SysCalls, APathOnlyHandleReopensTheFileItHoldsWhateverTheNameHoldsNow)
{
    make("state", "first bytes");
    Handle probe(sys::openAt(folder(), "state", sys::PathOnly));
    ASSERT_TRUE(probe.valid()) << errorText(errno);
    char byte = 0;
    // Reading through a handle that only holds the file's place must fail.
    EXPECT_EQ(sys::pread(probe.get(), &byte, 1, 0), -1) << "a PathOnly handle is not for reading";
    const sys::Info probed = lookAt(probe.get(), true);
    EXPECT_TRUE(probed.regular());
    // "first bytes" is 11 bytes long.
    EXPECT_EQ(probed.size, 11);

    // Under the name it had.
    Handle again(sys::reopen(probe.get(), sys::ReadOnly));
    // A system without reopen must say so with EOPNOTSUPP; the rest of the test then has nothing
    // to check.
    if (!again.valid()) {
        EXPECT_EQ(errno, EOPNOTSUPP) << errorText(errno);
        GTEST_SKIP() << "this system cannot open a file again through its handle";
    }
    EXPECT_TRUE(sys::sameFile(lookAt(again.get()), probed));
    EXPECT_EQ(readAt(again.get(), 0, 64), "first bytes");
    // Closed before the rename, so no handle but the probe holds the file.
    again.close();

    // Renamed, and another file under that name.
    ASSERT_EQ(sys::rename(folder(), "state", folder(), "moved"), 0) << errorText(errno);
    make("state", "another file");
    // The old name now holds another file, and the reopen must give the file the probe holds or
    // nothing, never that other file.
    Handle reopened(sys::reopen(probe.get(), sys::ReadWrite));
#ifdef _WIN32
    // Wine opens again the path the file was opened by, and gets the other file: refused.
    if (!reopened.valid()) {
        // Here the refusal must be ESTALE.
        EXPECT_EQ(errno, ESTALE) << errorText(errno);
        std::cout << "[ NOTE     ] a file renamed since it was opened is not opened again here\n";
    }
#endif
    // Writing "F" at offset 0 through the reopened handle turns the renamed file's "first bytes"
    // into "First bytes", showing that the reopen reached the file under its new name.
    if (reopened.valid()) {
        EXPECT_TRUE(sys::sameFile(lookAt(reopened.get()), probed));
        EXPECT_EQ(readAt(reopened.get(), 0, 64), "first bytes");
        ASSERT_EQ(sys::pwrite(reopened.get(), "F", 1, 0), 1) << errorText(errno);
        EXPECT_EQ(contentsOf("moved"), "First bytes");
    }
    // The file now under the old name is untouched whichever way the reopen went.
    EXPECT_EQ(contentsOf("state"), "another file");
}

TEST_F(SysCalls, LooksByNameAndByHandleAgreeAndFollowTheFileThroughARename)
{
    // The current time as ns since 1970, to set against the times of a file made just now.
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // 86400 s × 10^9 = 8.64 × 10^13 ns, well inside an int64.
    const std::int64_t Day = std::int64_t{86400} * 1000000000;
    for (const std::string& name : {std::string("plain.zst"), OddName}) {
        SCOPED_TRACE(name);
        Handle file = make(name, "twelve bytes");
        ASSERT_TRUE(file.valid());
        const sys::Info opened = lookAt(file.get(), true);
        // The name is a regular file, so looking with and without following must agree.
        for (bool follow : {false, true}) {
            const sys::Info named = look(name, follow);
            EXPECT_TRUE(sys::sameFile(named, opened));
            EXPECT_TRUE(named.regular());
            EXPECT_EQ(named.size, 12);
            EXPECT_EQ(named.links, 1u);
            // Only the write bits, 0222, are compared.
            EXPECT_EQ(named.mode & 0222, opened.mode & 0222);
        }
        EXPECT_TRUE(opened.regular());
        // Both systems count from 1970 in ns.
        EXPECT_LT(std::abs(opened.modifiedNs - now), Day) << opened.modifiedNs;
        // Both times are only checked to fall within a day of now, which catches a wrong epoch or
        // unit but not clocks that drift a little.
        EXPECT_LT(std::abs(opened.changedNs - now), Day) << opened.changedNs;

        // The new name holds a space and parentheses besides the original name.
        const std::string renamed = name + " (2)";
        ASSERT_EQ(sys::rename(folder(), name.c_str(), folder(), renamed.c_str()), 0) << errorText(errno);
        EXPECT_EQ(lookFails(name), ENOENT);
        EXPECT_TRUE(sys::sameFile(look(renamed), opened));
        // The handle still names the file after the rename: it goes by the file, not the name.
        EXPECT_TRUE(sys::sameFile(lookAt(file.get()), opened));
        // The name is the one the system's own library sees.
        EXPECT_TRUE(fs::exists(m_path / fromUtf8(renamed)));
    }
    // The folder's handle and "." looked up through it must be the same folder.
    const sys::Info self = lookAt(folder());
    EXPECT_TRUE(self.folder());
    EXPECT_TRUE(sys::sameFile(look("."), self));
    EXPECT_TRUE(look(".").folder());
    EXPECT_EQ(lookFails("missing"), ENOENT);
}

TEST_F(SysCalls, TheModeSaysWhetherAFileCanBeWritten)
{
    struct Case {
        const char* what;
        std::uint32_t made;
        std::uint32_t changed;  // 0: no fchmod
        bool writable;
    };
    const Case Cases[] = {
        {"a file made 0644 can be written", 0644, 0, true},
        {"a file made 0444 cannot", 0444, 0, false},
        {"fchmod 0444 takes the writing away", 0644, 0444, false},
        {"fchmod 0600 gives it back", 0444, 0600, true},
    };
    // Each case takes a new name, because make() creates exclusively and would fail on a name used
    // before.
    int n = 0;
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "mode" + std::to_string(n++);
        Handle file = make(name, "x", c.made);
        ASSERT_TRUE(file.valid());
        // A `changed` of 0 leaves the mode as it was made.
        if (c.changed != 0) {
            EXPECT_EQ(sys::fchmod(file.get(), c.changed), 0) << errorText(errno);
        }
        // Any write bit counts as writable; the name and the handle must say the same.
        EXPECT_EQ((look(name).mode & 0222) != 0, c.writable);
        EXPECT_EQ((lookAt(file.get()).mode & 0222) != 0, c.writable);
        // A read-only file keeps its folder from being removed on Windows.
        EXPECT_EQ(sys::fchmod(file.get(), 0644), 0) << errorText(errno);
    }
}

TEST_F(SysCalls, ARenameReplacesAFileThatIsOpenAndItsHandleReadsTheOldBytes)
{
    Handle target = make("state", "old bytes");
    make("state.new", "new bytes");
    // The target "state" is still open through `target` when the rename replaces it.
    int renamed = sys::rename(folder(), "state.new", folder(), "state");
#ifdef _WIN32
    // Windows before POSIX renames (10 1607, NTFS) keeps the name of a file open anywhere.
    if (renamed != 0) {
        // Where the rename is refused, it must fail with EACCES and leave both files as they were;
        // it is then made again once the target is closed.
        EXPECT_EQ(errno, EACCES) << errorText(errno);
        EXPECT_EQ(contentsOf("state"), "old bytes");
        EXPECT_EQ(contentsOf("state.new"), "new bytes");
        std::cout << "[ NOTE     ] a rename over an open file is refused here: replaced once it is closed\n";
        target.close();
        renamed = sys::rename(folder(), "state.new", folder(), "state");
    }
#endif
    // Whichever way it went, the rename must now have been made.
    ASSERT_EQ(renamed, 0) << errorText(errno);
    EXPECT_EQ(contentsOf("state"), "new bytes");
    EXPECT_EQ(lookFails("state.new"), ENOENT);
    // Where the rename succeeded with the target still open, the old handle still reads the
    // replaced file's bytes.
    if (target.valid()) {
        EXPECT_EQ(readAt(target.get(), 0, 64), "old bytes");
    }
}

TEST_F(SysCalls, ALinkGivesTheOpenFileAnotherNameAndUnlinkTakesOneAway)
{
    Handle file = make("state", "bytes");
    ASSERT_TRUE(file.valid());
    // The new name goes to the file open at that handle. A file system without links must refuse
    // with EOPNOTSUPP, and the test stops there.
    if (sys::link(file.get(), folder(), "state.link") != 0) {
        ASSERT_EQ(errno, EOPNOTSUPP) << errorText(errno);
        GTEST_SKIP() << "the file system has no hard links";
    }
    EXPECT_TRUE(sys::sameFile(look("state.link"), look("state")));
    // One file with two names has a link count of 2.
    EXPECT_EQ(look("state.link").links, 2u);
    // A name that is already taken is not replaced: EEXIST.
    EXPECT_EQ(sys::link(file.get(), folder(), "state.link"), -1);
    EXPECT_EQ(errno, EEXIST) << errorText(errno);
    ASSERT_EQ(sys::link(file.get(), folder(), OddName.c_str()), 0) << errorText(errno);
    // "state", "state.link" and the name outside ASCII make 3 links.
    EXPECT_EQ(lookAt(file.get()).links, 3u);
    EXPECT_EQ(contentsOf(OddName), "bytes");

    // Renamed, and another file under its old name: a link still names the open file, or none.
    // (Wine links by the path the file was opened by, and refuses when that holds another.)
    ASSERT_EQ(sys::rename(folder(), "state", folder(), "moved"), 0) << errorText(errno);
    make("state", "another file");
    // Either the link names the file the handle holds (now "moved"), or it fails with ENOENT and
    // leaves no "backup".
    if (sys::link(file.get(), folder(), "backup") == 0) {
        EXPECT_EQ(contentsOf("backup"), "bytes");
        EXPECT_TRUE(sys::sameFile(look("backup"), look("moved")));
        EXPECT_EQ(sys::unlink(folder(), "backup"), 0);
    } else {
        EXPECT_EQ(errno, ENOENT) << errorText(errno);
        EXPECT_EQ(lookFails("backup"), ENOENT);
    }
    EXPECT_EQ(contentsOf("state"), "another file");
    EXPECT_EQ(sys::unlink(folder(), "state"), 0);
    ASSERT_EQ(sys::rename(folder(), "moved", folder(), "state"), 0) << errorText(errno);

    // Closed first: Windows without POSIX removal (and Wine) keeps a removed name of a file that
    // is open anywhere until its last handle closes.
    file.close();
    struct Removal {
        const char* name;
        int error;
        std::uint64_t linksLeft;
    };
    // The counts follow from 3 links: removing "state.link" leaves 2, removing the name outside
    // ASCII leaves 1, and "missing" fails with ENOENT and leaves 1.
    const Removal Removals[] = {{"state.link", 0, 2}, {OddName.c_str(), 0, 1}, {"missing", ENOENT, 1}};
    for (const Removal& removal : Removals) {
        SCOPED_TRACE(removal.name);
        // Success gives 0 and a failure -1, with the case's errno.
        EXPECT_EQ(sys::unlink(folder(), removal.name), removal.error == 0 ? 0 : -1);
        if (removal.error != 0) {
            EXPECT_EQ(errno, removal.error) << errorText(errno);
        }
        EXPECT_EQ(lookFails(removal.name), ENOENT);
        EXPECT_EQ(look("state").links, removal.linksLeft);
    }
    // Preset so that a failed readLink can be seen to leave its output as it was.
    std::string target = "left from before";
    EXPECT_EQ(sys::readLink(folder(), "state", target), -1) << "a file is no link";
    EXPECT_EQ(errno, EINVAL) << errorText(errno);
    EXPECT_EQ(target, "left from before");
    fs::create_directory(m_path / "sub");
    // A folder cannot be unlinked as a name: EISDIR, and the folder stays.
    EXPECT_EQ(sys::unlink(folder(), "sub"), -1) << "a folder is no name to unlink";
    EXPECT_EQ(errno, EISDIR) << errorText(errno);
    EXPECT_TRUE(fs::is_directory(m_path / "sub"));
    // After all the removals the one name left still holds the bytes.
    EXPECT_EQ(contentsOf("state"), "bytes");
}

TEST_F(SysCalls, ALockHeldThroughOneHandleKeepsAnotherHandleOutButNotFromTheBytes)
{
    struct Case {
        const char* what;
        unsigned first;
        unsigned second;
        int error;
    };
    // Only two shared locks can be held together; any exclusive lock against another lock fails at
    // once with EWOULDBLOCK, because of LockNoWait.
    const Case Cases[] = {
        {"exclusive against exclusive", sys::LockExclusive, sys::LockExclusive | sys::LockNoWait,
         EWOULDBLOCK},
        {"exclusive against shared", sys::LockExclusive, sys::LockShared | sys::LockNoWait, EWOULDBLOCK},
        {"shared against exclusive", sys::LockShared, sys::LockExclusive | sys::LockNoWait, EWOULDBLOCK},
        {"shared alongside shared", sys::LockShared, sys::LockShared | sys::LockNoWait, 0},
    };
    int n = 0;
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "locked" + std::to_string(n++);
        Handle holder = make(name, "abc");
        // A second open of the same name gives a handle of its own, so its lock request counts
        // against the holder's.
        Handle other(sys::openAt(folder(), name.c_str(), sys::ReadWrite));
        ASSERT_TRUE(holder.valid() && other.valid()) << errorText(errno);
        ASSERT_EQ(sys::flock(holder.get(), c.first), 0) << errorText(errno);
        // The holder asking again for the lock it has does not count against itself.
        EXPECT_EQ(sys::flock(holder.get(), c.first | sys::LockNoWait), 0) << "the holder takes it again";
        errno = 0;
        // For the shared case the return is 0; for the others it is -1 with EWOULDBLOCK.
        EXPECT_EQ(sys::flock(other.get(), c.second), c.error == 0 ? 0 : -1);
        if (c.error != 0) {
            EXPECT_EQ(errno, c.error) << errorText(errno);
        }
        // The lock is advisory: the file's bytes stay readable and writable through any handle.
        EXPECT_EQ(sys::pwrite(other.get(), "Z", 1, 0), 1) << errorText(errno);
        // The Z written through the other handle replaces the "a", showing the lock did not hold
        // back the bytes.
        EXPECT_EQ(readAt(holder.get(), 0, 8), "Zbc");
        holder.close();
        // Once the holder closes, the other handle can take an exclusive lock, even when it
        // already holds a shared one.
        EXPECT_EQ(sys::flock(other.get(), sys::LockExclusive | sys::LockNoWait), 0)
            << "the lock goes with its handle: " << errorText(errno);
    }
}

TEST_F(SysCalls, AFolderListsExactlyTheNamesInIt)
{
    // A leading dot and a space are included, so such names must be listed too.
    std::vector<std::string> made = {"a", OddName, ".state~0123456789abcdef", "with space.srm"};
    for (const std::string& name : made)
        make(name, name);
    fs::create_directory(m_path / "sub");
    made.push_back("sub");
    std::sort(made.begin(), made.end());

    Handle listing(sys::openAt(folder(), ".", sys::ReadOnly | sys::FolderOnly));
    // Prefilled so that readFolder must replace the vector's contents, not add to them.
    std::vector<std::string> names{"left from before"};
    ASSERT_EQ(sys::readFolder(listing.get(), names), 0) << errorText(errno);
    std::sort(names.begin(), names.end());
    // Equal to exactly the names made, so "." and ".." are not listed.
    EXPECT_EQ(names, made);

    Handle empty(sys::openAt(folder(), "sub", sys::ReadOnly | sys::FolderOnly));
    EXPECT_EQ(sys::readFolder(empty.get(), names), 0) << errorText(errno);
    // The same vector, used again, must come back empty for an empty folder.
    EXPECT_TRUE(names.empty());

    Handle file(sys::openAt(folder(), "a", sys::ReadOnly));
    // A file's handle cannot be read as a folder: ENOTDIR.
    EXPECT_EQ(sys::readFolder(file.get(), names), -1);
    EXPECT_EQ(errno, ENOTDIR) << errorText(errno);
}

// What a save asks of each call, in a folder of its own: a file "file" open for writing, a
// closed one "spare".
struct Scene {
    // The scene's own folder, as a handle.
    int folder;
    // The handle of "file", open for reading and writing.
    int file;
};

TEST_F(SysCalls, APlannedFailureFailsTheCallUnmadeAndAnInterruptionIsMadeAgain)
{
    using sys::Call;
    struct Case {
        const char* what;
        Call call;
        int error;
        // Returns a negative value when it fails and 0 or more when it succeeds.
        std::function<std::int64_t(const Scene&)> act;
        // Whether the scene is as the act found it, when it failed.
        std::function<bool(SysCalls&, const Scene&)> untouched;
        // Reading a folder counts 2 calls: one that gives the names and one that finds nothing.
        int calls = 1;  // of that kind when it is made: a folder is read until a read finds nothing
    };
    // For calls whose failure could change nothing to check afterwards.
    const auto always = [](SysCalls&, const Scene&) { return true; };
    // Shared by the read and random-bytes cases, which capture it by reference.
    char buffer[8];
    const Case Cases[] = {
        {"open", Call::Open, EACCES,
         [](const Scene& s) {
             Handle made(sys::openAt(s.folder, "new", sys::ReadWrite | sys::Create | sys::Exclusive, 0644));
             // The handle is closed at once; only success or failure counts.
             return made.valid() ? 0 : -1;
         },
         [](SysCalls& t, const Scene& s) { return t.lookFails("new", s.folder) == ENOENT; }},
        {"a look at a name", Call::Stat, EACCES,
         [](const Scene& s) {
             sys::Info info;
             return sys::statAt(s.folder, "file", &info, false);
         },
         always},
        {"a look at a handle", Call::Fstat, EIO,
         [](const Scene& s) {
             sys::Info info;
             return sys::fstat(s.file, &info, true);
         },
         always},
        {"a read", Call::Pread, EIO, [&](const Scene& s) { return sys::pread(s.file, buffer, 4, 0); },
         always},
        {"a write", Call::Pwrite, ENOSPC, [](const Scene& s) { return sys::pwrite(s.file, "XY", 2, 0); },
         [](SysCalls& t, const Scene& s) { return t.contentsOf("file", s.folder) == "bytes"; }},
        {"a flush", Call::Fsync, EIO, [](const Scene& s) { return sys::fsync(s.file); }, always},
        {"a change of mode", Call::Fchmod, EPERM, [](const Scene& s) { return sys::fchmod(s.file, 0444); },
         [](SysCalls& t, const Scene& s) { return (t.lookAt(s.file).mode & 0222) != 0; }},
        {"a lock", Call::Flock, ENOLCK,
         [](const Scene& s) { return sys::flock(s.file, sys::LockExclusive | sys::LockNoWait); }, always},
        {"random bytes", Call::Random, EIO, [&](const Scene&) { return sys::random(buffer, sizeof buffer); },
         always},
        {"a link", Call::Link, EMLINK, [](const Scene& s) { return sys::link(s.file, s.folder, "second"); },
         [](SysCalls& t, const Scene& s) { return t.lookFails("second", s.folder) == ENOENT; }},
        {"a rename", Call::Rename, EXDEV,
         [](const Scene& s) { return sys::rename(s.folder, "file", s.folder, "moved"); },
         [](SysCalls& t, const Scene& s) { return t.lookFails("file", s.folder) == 0; }},
        {"an unlink", Call::Unlink, EBUSY, [](const Scene& s) { return sys::unlink(s.folder, "spare"); },
         [](SysCalls& t, const Scene& s) { return t.lookFails("spare", s.folder) == 0; }},
        {"a read of the folder", Call::ReadFolder, EIO,
         [](const Scene& s) {
             Handle listing(sys::openAt(s.folder, ".", sys::ReadOnly | sys::FolderOnly));
             std::vector<std::string> names;
             return sys::readFolder(listing.get(), names);
         },
         always, 2},
    };
    int n = 0;
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a folder of its own, so a rename, link or unlink in one case cannot
        // change the names the next case finds.
        const fs::path own = m_path / ("scene" + std::to_string(n++));
        fs::create_directory(own);
        Handle folderOfScene(sys::open(utf8(own).c_str(), sys::ReadOnly | sys::FolderOnly));
        Handle file = make("file", "bytes", 0644, folderOfScene.get());
        make("spare", "spare", 0644, folderOfScene.get());
        const Scene scene{folderOfScene.get(), file.get()};
        {
            FailCall plan(c.call, c.error);
            testing::PlanInstalled installed(plan);
            errno = 0;
            // The planned error must come back exactly, the layer must record this call as its
            // last failure, and seen 1 shows it was not tried again.
            EXPECT_EQ(c.act(scene), -1);
            EXPECT_EQ(errno, c.error) << errorText(errno);
            EXPECT_EQ(sys::lastFailure(), c.call) << sys::callName(sys::lastFailure());
            EXPECT_EQ(plan.seen, 1);
        }
        // Checked outside the block, after the plan's block has ended, so the check's own calls
        // run without a planned failure.
        EXPECT_TRUE(c.untouched(*this, scene)) << "the call was made all the same";
        EXPECT_STRNE(sys::callName(c.call), "");
        {
            // EINTR fails only the first call; the layer must make it again. seen is then one
            // interrupted call plus the calls of a real run: 2 for most calls and 3 for a folder
            // read. The first run left the scene unmade, so this second run can succeed, for
            // example the exclusive create of "new".
            FailCall plan(c.call, EINTR);
            testing::PlanInstalled installed(plan);
            EXPECT_GE(c.act(scene), 0) << errorText(errno);
            EXPECT_EQ(plan.seen, c.calls + 1) << "asked once interrupted, then as when made";
        }
        // Gives back the write bits that the fchmod case took away, so the folder can be removed.
        sys::fchmod(file.get(), 0644);
    }
}

TEST_F(SysCalls, AFailedCloseStillCloses)
{
    make("file", "bytes");
    for (int error : {EIO, EINTR}) {
        SCOPED_TRACE(errorText(error));
        // A raw descriptor, not a Handle, so nothing closes it a second time at the end of the
        // scope.
        const int fd = sys::openAt(folder(), "file", sys::ReadOnly);
        ASSERT_GE(fd, 0) << errorText(errno);
        {
            FailCall plan(sys::Call::Close, error);
            testing::PlanInstalled installed(plan);
            // An interrupted close has closed: it is no failure.
            EXPECT_EQ(sys::close(fd), error == EINTR ? 0 : -1);
            if (error != EINTR) {
                EXPECT_EQ(errno, error);
            }
        }
        sys::Info info;
        // The descriptor must no longer be open after either failure, so fstat fails with EBADF.
        EXPECT_EQ(sys::fstat(fd, &info), -1);
        EXPECT_EQ(errno, EBADF) << errorText(errno);
    }
}

// What one system has and another lacks: each either does what it says, or says that it cannot
// with one of the errno values that its callers take for "cannot", and changes nothing.
TEST_F(SysCalls, ACallThatTheSystemLacksSaysSoAndChangesNothing)
{
    Handle a = make("a", "aaaa");
    Handle b = make("b", "bbbbbbbb");
    const auto oneOf = [](int error, std::initializer_list<int> cannot) {
        return std::find(cannot.begin(), cannot.end(), error) != cannot.end();
    };

    // A file with no name in the folder: its link count is 0 until link() gives it one.
    Handle unnamed(sys::openTemporary(folder(), 0600));
    if (unnamed.valid()) {
        EXPECT_EQ(lookAt(unnamed.get()).links, 0u);
        ASSERT_EQ(sys::pwrite(unnamed.get(), "made", 4, 0), 4);
        ASSERT_EQ(sys::link(unnamed.get(), folder(), "named"), 0) << errorText(errno);
        EXPECT_EQ(contentsOf("named"), "made");
    } else {
        // A system without such files must refuse with one of these errno values.
        EXPECT_TRUE(oneOf(errno, {EOPNOTSUPP, EISDIR, EINVAL})) << errorText(errno);
    }

    // A name that holds nothing cannot be exchanged, and nothing moves, nor stays aside.
    const auto listing = [&] {
        std::vector<std::string> names;
        // The temporary Handle lives until the end of the full expression, so readFolder gets an
        // open descriptor, and the handle is closed right after.
        EXPECT_EQ(sys::readFolder(Handle(sys::openAt(folder(), ".", sys::FolderOnly)).get(), names), 0);
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    // Exchanging with a name that holds nothing must fail on every system.
    EXPECT_EQ(sys::exchange(folder(), "a", folder(), "missing"), -1);
    EXPECT_TRUE(oneOf(errno, {ENOENT, EINVAL, ENOSYS, EOPNOTSUPP})) << errorText(errno);
    EXPECT_EQ(contentsOf("a"), "aaaa");
    // The same names before and after, so no name was left set aside by an exchange done partway.
    EXPECT_EQ(listing(), before);

    // Where exchange works, the two names swap their files: "a" then holds the 8 b's and "b" the 4
    // a's.
    if (sys::exchange(folder(), "a", folder(), "b") == 0) {
        EXPECT_EQ(contentsOf("a"), "bbbbbbbb");
        EXPECT_EQ(contentsOf("b"), "aaaa");
    } else {
        EXPECT_TRUE(oneOf(errno, {EINVAL, ENOSYS, EOPNOTSUPP})) << errorText(errno);
        EXPECT_EQ(contentsOf("a"), "aaaa");
        EXPECT_EQ(contentsOf("b"), "bbbbbbbb");
    }

    Handle to = make("copy", "________");
    // Three bytes from offset 1 of "bbbbbbbb" go to offset 2 of "________", giving "__bbb___".
    // Both offsets move on by 3, to 4 and 5.
    std::int64_t from = 1, into = 2;
    const std::int64_t copied = sys::copyRange(b.get(), &from, to.get(), &into, 3);
    if (copied >= 0) {
        EXPECT_EQ(copied, 3);
        EXPECT_EQ(from, 4);
        EXPECT_EQ(into, 5);
        EXPECT_EQ(contentsOf("copy"), "__bbb___");
    } else {
        EXPECT_TRUE(oneOf(errno, {EXDEV, EINVAL, ENOSYS, EOPNOTSUPP})) << errorText(errno);
        EXPECT_EQ(contentsOf("copy"), "________");
    }

    char names[256];
    // Only a failure is checked: a file system without extended attributes must say so.
    if (sys::listXattr(a.get(), names, sizeof names) < 0) {
        EXPECT_TRUE(oneOf(errno, {ENOTSUP, EOPNOTSUPP})) << errorText(errno);
    }
    bool has = true;
    // Preset to true so that a success must set it to false for a new file.
    if (sys::hasOwnFlags(a.get(), &has) == 0) {
        EXPECT_FALSE(has) << "a new file has no flags of its own";
    } else {
        EXPECT_TRUE(oneOf(errno, {ENOTTY, ENOTSUP, EOPNOTSUPP, EINVAL})) << errorText(errno);
    }
    // A flush of a folder may be refused, but only with EINVAL.
    if (sys::fsync(folder()) != 0) {
        EXPECT_EQ(errno, EINVAL) << errorText(errno);
    }
}

TEST_F(SysCalls, FlushesOwnersFileSystemsAndRandomBytesWorkOnAPlainFile)
{
    Handle file = make("file", "bytes");
    EXPECT_EQ(sys::fsync(file.get()), 0) << errorText(errno);
    EXPECT_EQ(sys::fdatasync(file.get()), 0) << errorText(errno);
    const sys::Info info = lookAt(file.get());
    // Setting the owner and group the file already has changes nothing and must succeed.
    EXPECT_EQ(sys::fchown(file.get(), info.owner, info.group), 0) << errorText(errno);
    std::string name = "left from before";
    // Preset so that success must write a name of the file system.
    EXPECT_EQ(sys::fileSystemName(file.get(), &name), 0) << errorText(errno);
    EXPECT_NE(name, "left from before");

    unsigned char first[32] = {}, second[32] = {};
    ASSERT_EQ(sys::random(first, sizeof first), 0) << errorText(errno);
    ASSERT_EQ(sys::random(second, sizeof second), 0) << errorText(errno);
    // Two draws of 32 bytes are equal with a chance of 2^-256.
    EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
    // Not all zero, so random() wrote into the buffer.
    EXPECT_TRUE(std::any_of(std::begin(first), std::end(first), [](unsigned char c) { return c != 0; }));
}

TEST(SysPaths, APathSplitsAtItsLastSeparatorAndKeepsItsRoot)
{
    // npos stands for "no separator".
    constexpr auto None = std::string::npos;
    struct Case {
        const char* path;
        std::size_t separator;
        const char* folder;
        bool absolute;
    };
    // On Windows the folder part keeps its root. "C:\name" splits at 2 and keeps "C:\". "C:name"
    // splits at the colon (1) and is relative. "\\server" splits at 1 and keeps "\\".
    // "\\server\share\name" splits at its last backslash, index 14. Elsewhere, a backslash and a
    // drive colon are plain characters.
    const Case Cases[] = {
        {"name", None, "", false},
        {"dir/name", 3, "dir", false},
        {"a/b/name", 3, "a/b", false},
        {"/name", 0, "/", true},
        {"/dir/name", 4, "/dir", true},
#ifdef _WIN32
        {"dir\\name", 3, "dir", false},
        {"a/b\\name", 3, "a/b", false},
        {"\\name", 0, "\\", true},
        {"C:\\name", 2, "C:\\", true},
        {"C:/dir/name", 6, "C:/dir", true},
        {"C:name", 1, "C:", false},
        {"\\\\server\\share\\name", 14, "\\\\server\\share", true},
        {"\\\\server", 1, "\\\\", true},
#else
        {"dir\\name", None, "", false}, {"C:name", None, "", false},
#endif
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.path);
        const std::size_t at = sys::lastSeparator(c.path);
        EXPECT_EQ(at, c.separator);
        // folderPart is only asked for when a separator was found.
        if (at != None) {
            EXPECT_EQ(sys::folderPart(c.path, at), c.folder);
        }
        EXPECT_EQ(sys::isAbsolute(c.path), c.absolute);
    }
}

}  // namespace
}  // namespace tessaril
