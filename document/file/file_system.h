#pragma once
// Every system call that loading and saving make, in one place. Each function is the POSIX
// call of the same name with EINTR retried inside (a signal never fails a call), returning
// -1 and setting errno on failure as the call does.
//
// A test can install a FaultPlan: it is asked before each call and may make that call fail
// with an errno of its choice, without the call being made. With no plan installed (the
// program's case) the cost is one test of a pointer per call.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tessaril::sys {

enum class Call {
    Open,
    OpenTemporary,  // an unnamed file in a folder (O_TMPFILE)
    Stat,           // fstatat of a name in a folder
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
    GetFlags,  // the inode flags that chattr sets
    Statfs,
    Flock,
    Random,
    Link,
    Rename,
    Exchange,  // renameat2 with RENAME_EXCHANGE
    Unlink,
    ReadFolder,
    ReadLink,
    Close,
};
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

int open(const char* path, int flags, mode_t mode = 0);
int openAt(int folder, const char* name, int flags, mode_t mode = 0);
// A new file without a name in `folder`, open for reading and writing.
int openTemporary(int folder, mode_t mode);
// Type, mode, links, owner, group, inode, size and device. The modification and change times
// (st_mtim, st_ctim) only when
// asked for: asking makes the next write of the file take a fine-grained time stamp (file
// systems with multigrain time stamps), which dirties its inode and costs the following data
// flush as much as the rest of a save.
int fstat(int fd, struct stat* info, bool withTime = false);
// The same for `name` in `folder`; `flags` may hold AT_SYMLINK_NOFOLLOW.
int statAt(int folder, const char* name, struct stat* info, int flags);
ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset);
ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset);
ssize_t copyRange(int from, off_t* fromOffset, int to, off_t* toOffset, std::size_t count);
int fsync(int fd);
int fdatasync(int fd);
int fchown(int fd, uid_t owner, gid_t group);
int fchmod(int fd, mode_t mode);
ssize_t listXattr(int fd, char* names, std::size_t size);
ssize_t getXattr(int fd, const char* name, void* value, std::size_t size);
int setXattr(int fd, const char* name, const void* value, std::size_t size);
int removeXattr(int fd, const char* name);
// FS_IOC_GETFLAGS.
int getFlags(int fd, unsigned* flags);
// The f_type of fstatfs: which kind of file system holds `fd`.
int fileSystemType(int fd, long* type);
// flock with LOCK_EX or LOCK_SH, and LOCK_NB where given.
int flock(int fd, int operation);
// Fills `buffer` from the kernel's random source (getrandom).
int random(void* buffer, std::size_t size);
// Gives the open file `fd` the name `name` in `folder` (which must not exist yet). Works
// for an unnamed file made by openTemporary and for any file that still has a name.
int link(int fd, int folder, const char* name);
int rename(int fromFolder, const char* from, int toFolder, const char* to);
// Swaps what the two names hold in one step (renameat2 RENAME_EXCHANGE). EINVAL (or ENOSYS,
// EOPNOTSUPP) where the file system or the kernel cannot.
int exchange(int folderA, const char* a, int folderB, const char* b);
int unlink(int folder, const char* name);
// The names in the folder open as `folder`, "." and ".." left out, read from the descriptor's
// position on: a descriptor fresh from open. Each read of the folder is a call of its own.
int readFolder(int folder, std::vector<std::string>& names);
// The text of the symbolic link `name` in `folder` (readlinkat), into `target`.
int readLink(int folder, const char* name, std::string& target);
// Never retried: Linux releases the descriptor even when close reports EINTR, which is
// therefore taken as success.
int close(int fd);

}  // namespace tessaril::sys
