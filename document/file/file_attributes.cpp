#include "document/file/file_attributes.h"

#include <linux/fs.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "document/file/file_io.h"
#include "document/file/file_system.h"

namespace tessaril::fileio {

namespace {

bool unsupported(int error)
{
    return error == ENOTSUP || error == ENOSYS;
}

Expected<std::vector<std::string>> attributeNames(int fd)
{
    std::vector<char> list;
    for (;;) {
        const ssize_t size = sys::listXattr(fd, nullptr, 0);
        if (size < 0)
            return unsupported(errno) ? Expected<std::vector<std::string>>(std::vector<std::string>{})
                                      : failed(errno);
        if (size == 0)
            return std::vector<std::string>{};
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = sys::listXattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)  // grew in between: ask again
            return failed(errno);
    }
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        std::string name(list.data() + at);
        at += name.size() + 1;
        names.push_back(std::move(name));
    }
    return names;
}

Expected<std::vector<char>> attributeValue(int fd, const std::string& name)
{
    std::vector<char> value;
    for (;;) {
        const ssize_t size = sys::getXattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return failed(errno);
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = sys::getXattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE)
            return failed(errno);
    }
}

// The owner and group of `info` for `to`, as far as `how` needs them; returns the mode `to`
// may then have.
Expected<mode_t> carryOwner(int to, const struct stat& info, Carry how)
{
    mode_t mode = info.st_mode & (how == Carry::Exactly ? 07777 : 0777);
    struct stat now {};
    if (sys::fstat(to, &now) != 0)
        return failed(errno);
    if (now.st_uid == info.st_uid && now.st_gid == info.st_gid)
        return mode;  // a file system that cannot change owners is not asked to
    if (sys::fchown(to, info.st_uid, info.st_gid) == 0)
        return mode;
    if (how == Carry::Exactly || (errno != EPERM && errno != EACCES))
        return failed(errno);
    // Another user's file: the saver keeps the copy, in the file's group only where the saver
    // may give it; in the saver's own group, its members get no more than everyone.
    const bool groupKept =
        now.st_gid == info.st_gid || sys::fchown(to, static_cast<uid_t>(-1), info.st_gid) == 0;
    if (!groupKept)
        mode = static_cast<mode_t>((mode & ~070u) | ((mode & 07u) << 3));
    return mode;
}

}  // namespace

Status carryAttributes(int from, int to, const struct stat& info, Carry how)
{
    // First the owner: changing it clears set-id bits and file capabilities, set again below.
    auto mode = carryOwner(to, info, how);
    if (!mode)
        return mode.failure();
    auto wanted = attributeNames(from);
    if (!wanted)
        return wanted.failure();
    for (const std::string& name : wanted.value()) {
        auto value = attributeValue(from, name);
        if (!value)
            return value.failure();
        if (sys::setXattr(to, name.c_str(), value.value().data(), value.value().size()) != 0)
            return failed(errno);
    }
    auto present = attributeNames(to);
    if (!present)
        return present.failure();
    for (const std::string& name : present.value())
        if (std::find(wanted.value().begin(), wanted.value().end(), name) == wanted.value().end() &&
            sys::removeXattr(to, name.c_str()) != 0)
            return failed(errno);
    // Last the mode, which also sets the ACL's mask to the file's group bits.
    if (sys::fchmod(to, mode.value()) == 0)
        return Done{};
    const int error = errno;
    // A backup on a file system with one mode for all files (FAT) keeps the mode it has, when
    // that lets nobody do more than the file's own.
    struct stat now {};
    if (how == Carry::AsBackup && (error == EPERM || unsupported(error)) && sys::fstat(to, &now) == 0 &&
        (now.st_mode & 0777 & ~mode.value()) == 0)
        return Done{};
    return failed(error);
}

Expected<bool> hasInodeFlags(int fd)
{
    // Flags a user sets with chattr; those the file system sets for itself (extents, inline
    // data, encryption inherited from the folder) come to a new inode on their own.
    constexpr unsigned Kept = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_IMMUTABLE_FL |
                              FS_APPEND_FL | FS_NODUMP_FL | FS_NOATIME_FL | FS_NOCOMP_FL |
                              FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_DAX_FL | FS_PROJINHERIT_FL;
    unsigned flags = 0;
    if (sys::getFlags(fd, &flags) != 0) {
        if (errno == ENOTTY || errno == EINVAL || unsupported(errno))
            return false;
        return failed(errno);
    }
    return (flags & Kept) != 0;
}

}  // namespace tessaril::fileio
