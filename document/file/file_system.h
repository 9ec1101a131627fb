#pragma once
// Every system call that loading and saving make, in one place, behind an interface of its own
// that names no type of one system: file_system_posix.cpp makes the calls of Linux, and
// file_system_windows.cpp those of Windows. A handle is a small number, a descriptor on Linux
// and an index into a table of HANDLEs on Windows. Each function makes its call with EINTR
// retried inside (a signal never fails a call), returning -1 and setting errno on failure;
// the Windows side turns its error codes into the errno values below.
//
// A test can install a FaultPlan: it is asked before each call and may make that call fail
// with an errno of its choice, without the call being made. With no plan installed (the
// program's case) the cost is one test of a pointer per call.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Two codes that Windows' C library lacks, numbered there as Winsock numbers them.
#ifndef EDQUOT
#define EDQUOT 10069
#endif
#ifndef ESTALE
#define ESTALE 10070
#endif

namespace tessaril::sys {

enum class Call {
    Open,
    OpenTemporary,  // an unnamed file in a folder (O_TMPFILE)
    Stat,           // a look at a name in a folder
    Fstat,
    Pread,
    Pwrite,
    CopyRange,
    Fsync,
    Fdatasync,
    Fchown,
    Fchmod,
    ListXattr,
    GetXattr,
    SetXattr,
    RemoveXattr,
    GetFlags,  // the flags of a file that a new file would not get (chattr, attributes)
    Statfs,
    Flock,
    Random,
    Link,
    Rename,
    Exchange,  // two names swapped in one step
    Unlink,
    ReadFolder,
    ReadLink,
    Close,
};
// The system's own name of the call, for a message: "renameat", "MoveFileExW".
const char* callName(Call call);

class FaultPlan {
public:
    virtual ~FaultPlan() = default;
    // 0: the call goes ahead. Otherwise the errno the call fails with; EINTR is then
    // retried like a real interruption, and a failed close still closes.
    virtual int failure(Call call) = 0;
};

// The last call that failed, for a message that says which.
Call lastFailure();

// Installs `plan` (nullptr: none) for every later call until it is replaced.
void setFaultPlan(FaultPlan* plan);

// The process's current folder, where a call takes a folder: the name is then a path.
constexpr int CurrentFolder = -100;

// How open takes a file; ReadOnly unless ReadWrite.
enum OpenFlag : unsigned {
    ReadOnly = 0,
    ReadWrite = 1u << 0,
    Create = 1u << 1,  // with Exclusive: only a new file
    Exclusive = 1u << 2,
    NoFollow = 1u << 3,    // the last part of the name is not followed when it is a link
    FolderOnly = 1u << 4,  // only a folder
    PathOnly = 1u << 5,    // a handle to look at and open again, not to read: no device is opened
    NoBlock = 1u << 6,     // a FIFO does not wait for a writer, and no terminal is taken
};

// What a look at a file sees.
struct Info {
    enum class Type : std::uint8_t { Regular, Folder, Link, Other };
    Type type = Type::Other;
    std::uint32_t mode = 0;  // the permission bits, 07777; a read-only file of Windows has 0444
    std::uint64_t links = 0;
    std::uint32_t owner = 0;  // user and group ids; 0 on Windows
    std::uint32_t group = 0;
    std::uint64_t volume = 0;  // the device, or the volume's serial number
    std::uint64_t index = 0;   // the inode, or the file's index on the volume
    std::int64_t size = 0;
    // Only when asked for (see fstat): the last change of the bytes, and of the bytes or what
    // describes the file (its names, mode, links), in ns.
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool regular() const { return type == Type::Regular; }
    bool folder() const { return type == Type::Folder; }
    bool link() const { return type == Type::Link; }
    bool sticky() const { return (mode & 01000) != 0; }
};

// Whether two looks saw the same file.
inline bool sameFile(const Info& a, const Info& b)
{
    return a.volume == b.volume && a.index == b.index;
}

// The user the process saves as (0 on Windows, where files carry no user id here).
std::uint32_t effectiveUser();

// Where a path splits into its folder and its name: the last separator ('/', and '\' on
// Windows), or npos.
std::size_t lastSeparator(const std::string& path);
// Whether the path starts at a root ('/', or a drive or a share on Windows).
bool isAbsolute(const std::string& path);
// The folder part of `path` up to its last separator at `at`: the root itself when that is all
// ("/", "C:\"), else the part before the separator.
std::string folderPart(const std::string& path, std::size_t at);

int open(const char* path, unsigned flags, std::uint32_t mode = 0);
int openAt(int folder, const char* name, unsigned flags, std::uint32_t mode = 0);
// The file that `fd` (PathOnly) holds, opened again with `flags`, whatever its name holds by
// now. EOPNOTSUPP where the system cannot (Linux without /proc): the caller opens by name again.
int reopen(int fd, unsigned flags);
// A new file without a name in `folder`, open for reading and writing. EOPNOTSUPP where the
// system has none.
int openTemporary(int folder, std::uint32_t mode);
// A look at the open file. The modification and change times only when `withTime`: asking
// makes the next write of the file take a fine-grained time stamp (file systems with
// multigrain time stamps), which dirties its inode and costs the following data flush as much
// as the rest of a save.
int fstat(int fd, Info* info, bool withTime = false);
// The same for `name` in `folder`, following a link there only when `follow`; no times.
int statAt(int folder, const char* name, Info* info, bool follow);
std::int64_t pread(int fd, void* buffer, std::size_t count, std::int64_t offset);
std::int64_t pwrite(int fd, const void* buffer, std::size_t count, std::int64_t offset);
// Copies in the kernel, advancing both offsets; EXDEV, EINVAL, ENOSYS or EOPNOTSUPP where it
// cannot between these two files.
std::int64_t copyRange(int from, std::int64_t* fromOffset, int to, std::int64_t* toOffset, std::size_t count);
// The file's bytes and what describes it on disk; fdatasync only what reading them back needs.
// EINVAL for a folder where the system cannot flush one (its renames are written through).
int fsync(int fd);
int fdatasync(int fd);
int fchown(int fd, std::uint32_t owner, std::uint32_t group);
int fchmod(int fd, std::uint32_t mode);
// Extended attributes (ACLs among them): the names, each ending in a 0 byte. ENOTSUP where
// the file system has none.
std::int64_t listXattr(int fd, char* names, std::size_t size);
std::int64_t getXattr(int fd, const char* name, void* value, std::size_t size);
int setXattr(int fd, const char* name, const void* value, std::size_t size);
int removeXattr(int fd, const char* name);
// Whether the file has flags that a user set and a new file in its place would not get: the
// inode flags of chattr, or the hidden, system and compressed attributes of Windows. ENOTTY
// (or ENOTSUP) where the file system has none.
int hasOwnFlags(int fd, bool* has);
// The kind of file system that holds `fd`, named for a person where it lacks something that
// others have ("FAT", "exFAT", "NTFS", "NFS"...); empty when it is none of those known.
int fileSystemName(int fd, std::string* name);

enum LockFlag : unsigned {
    LockExclusive = 1u << 0,
    LockShared = 1u << 1,
    LockNoWait = 1u << 2,  // EWOULDBLOCK at once when another holds it
};
// An advisory lock on the whole file, held until the handle closes or the lock is released.
int flock(int fd, unsigned lock);
// Fills `buffer` from the system's random source.
int random(void* buffer, std::size_t size);
// Gives the open file `fd` the name `name` in `folder` (which must not exist yet). Works
// for an unnamed file made by openTemporary and for any file that still has a name.
int link(int fd, int folder, const char* name);
// Renames over whatever `to` names, written through to disk where the system can say so.
int rename(int fromFolder, const char* from, int toFolder, const char* to);
// Swaps what the two names hold: in one step on Linux, in three renames on Windows, which has no
// such step (file_system_windows.cpp). EINVAL (or ENOSYS, EOPNOTSUPP) where the file system or
// the system cannot.
int exchange(int folderA, const char* a, int folderB, const char* b);
int unlink(int folder, const char* name);
// The names in the folder open as `folder`, "." and ".." left out, read from the handle's
// position on: a handle fresh from open. Each read of the folder is a call of its own.
int readFolder(int folder, std::vector<std::string>& names);
// What the symbolic link `name` in `folder` holds, into `target`: its text on Linux, the path
// it reaches on Windows.
int readLink(int folder, const char* name, std::string& target);
// Never retried: Linux releases the descriptor even when close reports EINTR, which is
// therefore taken as success.
int close(int fd);

}  // namespace tessaril::sys
