/*
 * Wraps each system call of the file layer so that a test's fault plan can fail it before it runs,
 * and so that EINTR is retried until the call succeeds or fails for another reason. A file-static
 * pointer holds the plan. faulted asks the plan, and retried loops around faulted and the real
 * call. Each public wrapper passes retried its Call tag and a lambda that makes the call. The two
 * stats read through statx without the times. link names an unnamed file through /proc, or else by
 * its descriptor. close is the one call that is not retried.
 */
#include "document/file/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tessaril::sys {

namespace {

// The plan set by setFaultPlan and read by every wrapper; null in normal running, so a call costs
// one pointer test.
FaultPlan* g_plan = nullptr;

// True when the installed plan fails this call; errno is then set.
inline bool faulted(Call call)
{
    if (g_plan == nullptr) [[likely]]
        return false;
    // The plan answers with an errno, and 0 lets the call go ahead.
    const int error = g_plan->failure(call);
    if (error == 0)
        return false;
    errno = error;
    return true;
}

// Runs `real` unless the plan fails the call, and again for as long as it is interrupted.
template <class Real>
auto retried(Call call, Real real) -> decltype(real())
{
    for (;;) {
        // A faulted call yields -1 with errno already set by faulted, so a planned EINTR loops
        // back and asks the plan again, just as a real interruption would. The result type is
        // whatever the lambda returns, int or ssize_t.
        decltype(real()) result = faulted(call) ? -1 : real();
        // The loop ends on success, or on any failure other than EINTR; as long as the plan keeps
        // returning EINTR, it keeps looping.
        if (result != -1 || errno != EINTR)
            return result;
    }
}

}  // namespace

// Gives the name of the call for an error message; "?" is for a value that no case matches.
const char* callName(Call call)
{
    switch (call) {
    case Call::RealPath: return "realpath";
    case Call::Open: return "open";
    case Call::OpenTemporary: return "open O_TMPFILE";
    case Call::Stat: return "stat";
    case Call::Fstat: return "fstat";
    case Call::Pread: return "pread";
    case Call::Pwrite: return "pwrite";
    case Call::CopyRange: return "copy_file_range";
    case Call::Fsync: return "fsync";
    case Call::Fdatasync: return "fdatasync";
    case Call::Fchown: return "fchown";
    case Call::Fchmod: return "fchmod";
    case Call::ListXattr: return "flistxattr";
    case Call::GetXattr: return "fgetxattr";
    case Call::SetXattr: return "fsetxattr";
    case Call::RemoveXattr: return "fremovexattr";
    case Call::Link: return "linkat";
    case Call::Rename: return "renameat";
    case Call::Unlink: return "unlinkat";
    case Call::ReadFolder: return "getdents64";
    case Call::ProcessExists: return "kill 0";
    case Call::Close: return "close";
    }
    return "?";
}

void setFaultPlan(FaultPlan* plan)
{
    g_plan = plan;
}

std::string realPath(const char* path)
{
    // realpath with a null buffer allocates its result with malloc, so the result is owned here
    // and released with free.
    std::unique_ptr<char, decltype(&std::free)> resolved(nullptr, &std::free);
    // The lambda turns the pointer into 0 or -1 so that retried can test it; the path itself stays
    // in resolved.
    retried(Call::RealPath, [&]() -> int {
        resolved.reset(::realpath(path, nullptr));
        return resolved ? 0 : -1;
    });
    // On failure the result is an empty string, and errno comes from realpath or the plan.
    return resolved ? std::string(resolved.get()) : std::string();
}

int open(const char* path, int flags, mode_t mode)
{
    // O_CLOEXEC is added to every open, so the descriptor does not pass to programs this process
    // executes.
    return retried(Call::Open, [&] { return ::open(path, flags | O_CLOEXEC, mode); });
}

int openAt(int folder, const char* name, int flags, mode_t mode)
{
    return retried(Call::Open, [&] { return ::openat(folder, name, flags | O_CLOEXEC, mode); });
}

int openTemporary(int folder, mode_t mode)
{
    // O_TMPFILE with "." makes a file with no name inside folder; link can name it later.
    return retried(Call::OpenTemporary,
                   [&] { return ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode); });
}

namespace {

// statx for what the file layer looks at, never the times: asking for them makes the next
// write of the file take a fine-grained time stamp (file systems with multigrain time stamps),
// which dirties its inode and costs the following data flush as much as the rest of a save.
int statWithoutTimes(int folder, const char* path, int flags, struct stat* info)
{
    struct statx x {};
    // The time fields are left out on purpose; see the comment above.
    constexpr unsigned Wanted =
        STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID | STATX_INO | STATX_SIZE;
    // AT_STATX_SYNC_AS_STAT keeps statx's syncing with remote file systems the same as plain
    // stat's.
    if (::statx(folder, path, flags | AT_STATX_SYNC_AS_STAT, Wanted, &x) != 0)
        return -1;
    *info = {};
    // The struct was zeroed just before, so every field not copied here, the times among them,
    // reads as 0.
    info->st_mode = x.stx_mode;
    info->st_nlink = x.stx_nlink;
    info->st_uid = x.stx_uid;
    info->st_gid = x.stx_gid;
    info->st_ino = x.stx_ino;
    info->st_size = static_cast<off_t>(x.stx_size);
    // The device number is rebuilt from its major and minor parts, so st_dev matches what stat
    // would report.
    info->st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
    return 0;
}

}  // namespace

int stat(const char* path, struct stat* info)
{
    return retried(Call::Stat, [&] { return statWithoutTimes(AT_FDCWD, path, 0, info); });
}

int fstat(int fd, struct stat* info)
{
    // An empty path with AT_EMPTY_PATH looks at the descriptor itself.
    return retried(Call::Fstat, [&] { return statWithoutTimes(fd, "", AT_EMPTY_PATH, info); });
}

ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset)
{
    return retried(Call::Pread, [&] { return ::pread(fd, buffer, count, offset); });
}

ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset)
{
    return retried(Call::Pwrite, [&] { return ::pwrite(fd, buffer, count, offset); });
}

ssize_t copyRange(int from, off_t* fromOffset, int to, off_t* toOffset, std::size_t count)
{
    // The flags argument is 0. The kernel advances the offsets it is given.
    return retried(Call::CopyRange,
                   [&] { return ::copy_file_range(from, fromOffset, to, toOffset, count, 0); });
}

int fsync(int fd)
{
    return retried(Call::Fsync, [&] { return ::fsync(fd); });
}

int fdatasync(int fd)
{
    return retried(Call::Fdatasync, [&] { return ::fdatasync(fd); });
}

int fchown(int fd, uid_t owner, gid_t group)
{
    return retried(Call::Fchown, [&] { return ::fchown(fd, owner, group); });
}

int fchmod(int fd, mode_t mode)
{
    return retried(Call::Fchmod, [&] { return ::fchmod(fd, mode); });
}

ssize_t listXattr(int fd, char* names, std::size_t size)
{
    return retried(Call::ListXattr, [&] { return ::flistxattr(fd, names, size); });
}

ssize_t getXattr(int fd, const char* name, void* value, std::size_t size)
{
    return retried(Call::GetXattr, [&] { return ::fgetxattr(fd, name, value, size); });
}

int setXattr(int fd, const char* name, const void* value, std::size_t size)
{
    return retried(Call::SetXattr, [&] { return ::fsetxattr(fd, name, value, size, 0); });
}

int removeXattr(int fd, const char* name)
{
    return retried(Call::RemoveXattr, [&] { return ::fremovexattr(fd, name); });
}

int link(int fd, int folder, const char* name)
{
    return retried(Call::Link, [&] {
        // The way open(2) documents for naming an O_TMPFILE file; without /proc, the
        // descriptor itself (which older kernels allow only to privileged processes).
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        // AT_SYMLINK_FOLLOW follows the /proc link to the inode that the descriptor holds, which
        // works even for a file that has no name.
        const int linked = ::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW);
        // The descriptor fallback runs only when the /proc path was ENOENT and /proc/self/fd is
        // not there. Success, and every other error, is returned as it is.
        if (linked == 0 || errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
            return linked;
        return ::linkat(fd, "", folder, name, AT_EMPTY_PATH);
    });
}

int rename(int fromFolder, const char* from, int toFolder, const char* to)
{
    return retried(Call::Rename, [&] { return ::renameat(fromFolder, from, toFolder, to); });
}

int unlink(int folder, const char* name)
{
    return retried(Call::Unlink, [&] { return ::unlinkat(folder, name, 0); });
}

int readFolder(int folder, std::vector<std::string>& names)
{
    // names holds only what this read finds.
    names.clear();
    // The buffer is aligned so the dirent64 records can be read in place; each getdents64 call
    // fills at most 16 KiB.
    alignas(dirent64) char buffer[16384];
    for (;;) {
        const ssize_t got =
            retried(Call::ReadFolder, [&] { return ::getdents64(folder, buffer, sizeof buffer); });
        // 0 means the end of the folder and returns 0. -1 returns -1 and leaves names with the
        // entries read so far.
        if (got <= 0)
            return static_cast<int>(got);
        // Records vary in length, so d_reclen gives the next offset: a first record of 24 bytes
        // puts the second at 24.
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
            at += entry->d_reclen;
        }
    }
}

// Signal 0 only checks for the process. It returns 1 when the process exists, EPERM included since
// that process is there but belongs to another user. It returns 0 for ESRCH, and -1 for any other
// error or a planned fault.
int processExists(pid_t pid)
{
    if (faulted(Call::ProcessExists))
        return -1;
    if (::kill(pid, 0) == 0 || errno == EPERM)
        return 1;
    return errno == ESRCH ? 0 : -1;
}

// Never retried. The real close runs even when the plan fails the call, so the descriptor is
// released anyway. A planned errno wins over a real one, and EINTR counts as success because the
// descriptor is gone by then.
int close(int fd)
{
    int error = 0;
    if (faulted(Call::Close))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 || error == EINTR)
        return 0;
    errno = error;
    return -1;
}

}  // namespace tessaril::sys
