#include "document/file/file_attributes.h"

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
        const std::int64_t size = sys::listXattr(fd, nullptr, 0);
        if (size < 0)
            return unsupported(errno) ? Expected<std::vector<std::string>>(std::vector<std::string>{})
                                      : failed(errno);
        if (size == 0)
            return std::vector<std::string>{};
        list.resize(static_cast<std::size_t>(size));
        const std::int64_t got = sys::listXattr(fd, list.data(), list.size());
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
        const std::int64_t size = sys::getXattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return failed(errno);
        value.resize(static_cast<std::size_t>(size));
        const std::int64_t got = sys::getXattr(fd, name.c_str(), value.data(), value.size());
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
Expected<std::uint32_t> carryOwner(int to, const sys::Info& info, Carry how)
{
    std::uint32_t mode = info.mode & (how == Carry::Exactly ? 07777u : 0777u);
    sys::Info now;
    if (sys::fstat(to, &now) != 0)
        return failed(errno);
    if (now.owner == info.owner && now.group == info.group)
        return mode;  // a file system that cannot change owners is not asked to
    if (sys::fchown(to, info.owner, info.group) == 0)
        return mode;
    if (how == Carry::Exactly || (errno != EPERM && errno != EACCES))
        return failed(errno);
    // Another user's file: the saver keeps the copy, in the file's group only where the saver
    // may give it; in the saver's own group, its members get no more than everyone.
    const bool groupKept = now.group == info.group || sys::fchown(to, now.owner, info.group) == 0;
    if (!groupKept)
        mode = (mode & ~070u) | ((mode & 07u) << 3);
    return mode;
}

}  // namespace

Status carryAttributes(int from, int to, const sys::Info& info, Carry how)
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
    sys::Info now;
    if (how == Carry::AsBackup && (error == EPERM || unsupported(error)) && sys::fstat(to, &now) == 0 &&
        (now.mode & 0777 & ~mode.value()) == 0)
        return Done{};
    return failed(error);
}

Expected<bool> hasOwnFlags(int fd)
{
    bool has = false;
    if (sys::hasOwnFlags(fd, &has) != 0) {
        if (errno == ENOTTY || errno == EINVAL || unsupported(errno))
            return false;
        return failed(errno);
    }
    return has;
}

}  // namespace tessaril::fileio
