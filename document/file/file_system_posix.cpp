/*
 * Implements the sys interface on Linux. It turns the portable open and lock flags into Linux
 * flags and fills Info from statx, asking for the times only when the caller does. Every call goes
 * through seam's faulted and retried, so a fault plan can fail it and EINTR is retried. reopen and
 * link reach the inode through /proc/self/fd, each with its own answer for a missing /proc.
 * readFolder reads getdents64 until the end of the folder, and close is not retried.
 */
#include "document/file/file_system.h"

#include "document/file/file_system_seam.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace tessaril::sys {

using seam::faulted;
using seam::retried;

// These are the Linux names of the calls, for messages; "?" is for a value that no case matches.
const char* callName(Call call)
{
    switch (call) {
    case Call::Open: return "open";
    case Call::OpenTemporary: return "open O_TMPFILE";
    case Call::Stat: return "fstatat";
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
    case Call::GetFlags: return "ioctl FS_IOC_GETFLAGS";
    case Call::Statfs: return "fstatfs";
    case Call::Flock: return "flock";
    case Call::Random: return "getrandom";
    case Call::Link: return "linkat";
    case Call::Rename: return "renameat";
    case Call::Exchange: return "renameat2 RENAME_EXCHANGE";
    case Call::Unlink: return "unlinkat";
    case Call::ReadFolder: return "getdents64";
    case Call::ReadLink: return "readlinkat";
    case Call::Close: return "close";
    }
    return "?";
}

std::uint32_t effectiveUser()
{
    return ::geteuid();
}

std::size_t lastSeparator(const std::string& path)
{
    // npos when the path has no '/'.
    return path.rfind('/');
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

std::string folderPart(const std::string& path, std::size_t at)
{
    // at 0 means the separator is the leading one, as in "/a", so the folder is the root "/". For
    // "/x/y", at is 2 and gives "/x".
    return at == 0 ? "/" : path.substr(0, at);
}

namespace {

int openFlags(unsigned flags)
{
    // Every descriptor gets close-on-exec.
    int native = O_CLOEXEC;
    // O_PATH carries no access mode, so ReadWrite has no effect together with PathOnly.
    if (flags & PathOnly)
        native |= O_PATH;
    else
        native |= (flags & ReadWrite) ? O_RDWR : O_RDONLY;
    if (flags & Create)
        native |= O_CREAT;
    if (flags & Exclusive)
        native |= O_EXCL;
    if (flags & NoFollow)
        native |= O_NOFOLLOW;
    if (flags & FolderOnly)
        native |= O_DIRECTORY;
    // NoBlock also adds O_NOCTTY, so opening a terminal does not make it the controlling terminal.
    if (flags & NoBlock)
        native |= O_NONBLOCK | O_NOCTTY;
    return native;
}

}  // namespace

int open(const char* path, unsigned flags, std::uint32_t mode)
{
    return retried(Call::Open, [&] { return ::open(path, openFlags(flags), static_cast<mode_t>(mode)); });
}

int openAt(int folder, const char* name, unsigned flags, std::uint32_t mode)
{
    return retried(Call::Open,
                   [&] { return ::openat(folder, name, openFlags(flags), static_cast<mode_t>(mode)); });
}

int reopen(int fd, unsigned flags)
{
    // Through /proc: the inode the descriptor holds, whatever its name holds by now. Without
    // /proc there is no such way, and EOPNOTSUPP says so.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // O_NOCTTY is added whatever the flags are, so reopening a terminal never takes it.
    const int opened = retried(Call::Open, [&] { return ::open(self.c_str(), openFlags(flags) | O_NOCTTY); });
    // ENOENT becomes EOPNOTSUPP only when /proc/self/fd itself is missing; while /proc is there,
    // ENOENT stays as it is.
    if (opened < 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
        errno = EOPNOTSUPP;
    return opened;
}

int openTemporary(int folder, std::uint32_t mode)
{
    return retried(Call::OpenTemporary, [&] {
        return ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode));
    });
}

namespace {

Info::Type typeOf(unsigned mode)
{
    if (S_ISREG(mode))
        return Info::Type::Regular;
    if (S_ISDIR(mode))
        return Info::Type::Folder;
    if (S_ISLNK(mode))
        return Info::Type::Link;
    return Info::Type::Other;
}

// statx for what the file layer looks at; the times only when asked for.
int statxOf(int folder, const char* path, int flags, Info* info, bool withTime)
{
    struct statx x {};
    // STATX_MTIME and STATX_CTIME are asked for only when withTime is set.
    const unsigned wanted = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID | STATX_INO |
                            STATX_SIZE | (withTime ? STATX_MTIME | STATX_CTIME : 0u);
    if (::statx(folder, path, flags | AT_STATX_SYNC_AS_STAT, wanted, &x) != 0)
        return -1;
    *info = {};
    info->type = typeOf(x.stx_mode);
    // Keeps the permission, setuid, setgid and sticky bits and drops the type bits, which typeOf
    // has already read.
    info->mode = x.stx_mode & 07777u;
    info->links = x.stx_nlink;
    info->owner = x.stx_uid;
    info->group = x.stx_gid;
    info->index = x.stx_ino;
    info->size = static_cast<std::int64_t>(x.stx_size);
    info->volume = makedev(x.stx_dev_major, x.stx_dev_minor);
    if (withTime) {
        // Seconds and nanoseconds become one count in nanoseconds: tv_sec 2 and tv_nsec 5 give
        // 2000000005.
        info->modifiedNs = static_cast<std::int64_t>(x.stx_mtime.tv_sec) * 1000000000 + x.stx_mtime.tv_nsec;
        info->changedNs = static_cast<std::int64_t>(x.stx_ctime.tv_sec) * 1000000000 + x.stx_ctime.tv_nsec;
    }
    return 0;
}

}  // namespace

int fstat(int fd, Info* info, bool withTime)
{
    return retried(Call::Fstat, [&] { return statxOf(fd, "", AT_EMPTY_PATH, info, withTime); });
}

int statAt(int folder, const char* name, Info* info, bool follow)
{
    // AT_SYMLINK_NOFOLLOW makes a link be seen as a link (Type::Link) rather than as its target;
    // the times are never read here.
    return retried(Call::Stat,
                   [&] { return statxOf(folder, name, follow ? 0 : AT_SYMLINK_NOFOLLOW, info, false); });
}

std::int64_t pread(int fd, void* buffer, std::size_t count, std::int64_t offset)
{
    return retried(Call::Pread, [&] { return ::pread(fd, buffer, count, offset); });
}

std::int64_t pwrite(int fd, const void* buffer, std::size_t count, std::int64_t offset)
{
    return retried(Call::Pwrite, [&] { return ::pwrite(fd, buffer, count, offset); });
}

std::int64_t copyRange(int from, std::int64_t* fromOffset, int to, std::int64_t* toOffset, std::size_t count)
{
    // The offsets are passed to copy_file_range as off_t*, which needs both types to be the same
    // size.
    static_assert(sizeof(off_t) == sizeof(std::int64_t));
    return retried(Call::CopyRange, [&] {
        return ::copy_file_range(from, reinterpret_cast<off_t*>(fromOffset), to,
                                 reinterpret_cast<off_t*>(toOffset), count, 0);
    });
}

int fsync(int fd)
{
    return retried(Call::Fsync, [&] { return ::fsync(fd); });
}

int fdatasync(int fd)
{
    return retried(Call::Fdatasync, [&] { return ::fdatasync(fd); });
}

int fchown(int fd, std::uint32_t owner, std::uint32_t group)
{
    return retried(Call::Fchown, [&] { return ::fchown(fd, owner, group); });
}

int fchmod(int fd, std::uint32_t mode)
{
    return retried(Call::Fchmod, [&] { return ::fchmod(fd, static_cast<mode_t>(mode)); });
}

std::int64_t listXattr(int fd, char* names, std::size_t size)
{
    return retried(Call::ListXattr, [&] { return ::flistxattr(fd, names, size); });
}

std::int64_t getXattr(int fd, const char* name, void* value, std::size_t size)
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

int hasOwnFlags(int fd, bool* has)
{
    // Flags a user sets with chattr; those the file system sets for itself (extents, inline
    // data, encryption inherited from the folder) come to a new inode on their own.
    constexpr unsigned Kept = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_IMMUTABLE_FL |
                              FS_APPEND_FL | FS_NODUMP_FL | FS_NOATIME_FL | FS_NOCOMP_FL |
                              FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_DAX_FL | FS_PROJINHERIT_FL;
    // value starts at 0, so a failed ioctl sets *has to false, and the caller goes by the -1 and
    // its errno.
    return retried(Call::GetFlags, [&] {
        int value = 0;
        const int got = ::ioctl(fd, FS_IOC_GETFLAGS, &value);
        *has = (static_cast<unsigned>(value) & Kept) != 0;
        return got;
    });
}

// Reads statfs's f_type and looks it up in Names. name is cleared on each attempt and set only
// when fstatfs succeeds and f_type is in the table, so a file system that is not listed gives an
// empty name and a return of 0.
int fileSystemName(int fd, std::string* name)
{
    // f_type of statfs, from the kernel's magic numbers.
    // clang-format off
    static const std::pair<long, const char*> Names[] = {
        {0x4d44, "FAT"}, {0x2011BAB0, "exFAT"}, {0x5346544e, "NTFS"}, {0x7366746e, "NTFS"},
        {0x6969, "NFS"}, {0xFF534D42, "CIFS"}, {0xFE534D42, "SMB"}, {0x9660, "ISO 9660"},
        {0x15013346, "UDF"}, {0x482b, "HFS+"}, {0xEF53, "ext4"}, {0x58465342, "XFS"},
        {0x9123683E, "Btrfs"}, {0x01021994, "tmpfs"}, {0x794c7630, "overlayfs"}, {0x65735546, "a FUSE file system"},
    };
    // clang-format on
    return retried(Call::Statfs, [&] {
        struct statfs info {};
        const int got = ::fstatfs(fd, &info);
        name->clear();
        for (const auto& [magic, named] : Names)
            if (got == 0 && magic == static_cast<long>(info.f_type))
                *name = named;
        return got;
    });
}

int flock(int fd, unsigned lock)
{
    // LockShared picks LOCK_SH and anything else picks LOCK_EX, so with neither bit set the lock
    // is exclusive, and with both bits set it is shared.
    const int operation = ((lock & LockShared) ? LOCK_SH : LOCK_EX) | ((lock & LockNoWait) ? LOCK_NB : 0);
    return retried(Call::Flock, [&] { return ::flock(fd, operation); });
}

// Fills buffer fully or returns -1. A size of 0 returns 0 without calling getrandom.
int random(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t got = 0;
    // getrandom can return fewer bytes than asked for. For 64 bytes, a first result of 32 makes
    // the next call write from byte 32 and ask for 32 more.
    while (got < size) {
        const ssize_t n = retried(Call::Random, [&] { return ::getrandom(bytes + got, size - got, 0); });
        if (n < 0)
            return -1;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int link(int fd, int folder, const char* name)
{
    return retried(Call::Link, [&] {
        // The way open(2) documents for naming an O_TMPFILE file; without /proc, the
        // descriptor itself (which older kernels allow only to privileged processes).
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        // AT_SYMLINK_FOLLOW makes linkat follow the /proc link to the inode, which names even an
        // O_TMPFILE file.
        const int linked = ::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW);
        // The descriptor fallback runs only for ENOENT when /proc/self/fd is missing; any other
        // result is returned as it is.
        if (linked == 0 || errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
            return linked;
        return ::linkat(fd, "", folder, name, AT_EMPTY_PATH);
    });
}

int rename(int fromFolder, const char* from, int toFolder, const char* to)
{
    return retried(Call::Rename, [&] { return ::renameat(fromFolder, from, toFolder, to); });
}

int exchange(int folderA, const char* a, int folderB, const char* b)
{
    // RENAME_EXCHANGE swaps the two names in one step, so both must already exist.
    return retried(Call::Exchange, [&] { return ::renameat2(folderA, a, folderB, b, RENAME_EXCHANGE); });
}

int unlink(int folder, const char* name)
{
    // Without AT_REMOVEDIR, unlinkat removes only non-folders.
    return retried(Call::Unlink, [&] { return ::unlinkat(folder, name, 0); });
}

int readFolder(int folder, std::vector<std::string>& names)
{
    names.clear();
    // The buffer is aligned so the dirent64 records can be read in place; each getdents64 call
    // fills at most 16 KiB.
    alignas(dirent64) char buffer[16384];
    for (;;) {
        const ssize_t got =
            retried(Call::ReadFolder, [&] { return ::getdents64(folder, buffer, sizeof buffer); });
        // 0 means the end of the folder; -1 leaves names with the entries read before the error.
        if (got <= 0)
            return static_cast<int>(got);
        // The loop steps by each record's d_reclen, because the records differ in length.
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
            at += entry->d_reclen;
        }
    }
}

int readLink(int folder, const char* name, std::string& target)
{
    char buffer[4096];
    const ssize_t got =
        retried(Call::ReadLink, [&] { return ::readlinkat(folder, name, buffer, sizeof buffer); });
    if (got < 0)
        return -1;
    // readlinkat adds no 0 byte at the end, so exactly got bytes are copied.
    target.assign(buffer, static_cast<std::size_t>(got));
    return 0;
}

// Never retried. The real close runs even when the plan fails the call, so the descriptor is
// released anyway. A planned errno wins over a real one, and EINTR is taken as success because the
// descriptor is already released.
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
