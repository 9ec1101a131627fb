/*
 * Carries out the small file operations that loading and saving share, each through the calls of
 * file_system.h, turning an errno into a DocumentError whose message comes from reason. Descriptor
 * owns one descriptor, -1 meaning none, and closes it when destroyed or assigned over. The read,
 * write, compare and copy helpers loop until their whole range is done, since one pread, pwrite or
 * copy call may move fewer bytes than asked. readUpTo is readOnto on an empty vector, and copyAt
 * falls back to readUpTo and writeAt when the kernel copy is refused.
 */
#include "document/file/file_io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include "document/file/file_system.h"

namespace tessaril::fileio {

Descriptor::~Descriptor()
{
    close();
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    // Without this check a self-move would close the descriptor it is keeping, then copy the
    // closed number back into m_fd.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void Descriptor::close()
{
    if (m_fd >= 0)
        sys::close(m_fd);
    // Reset even when nothing was open, so a later close or the destructor after an explicit close
    // does nothing.
    m_fd = -1;
}

std::string reason(int error)
{
    // Windows' C library numbers these apart from EAGAIN and EOPNOTSUPP, Linux's does not.
    if (error == EWOULDBLOCK && EWOULDBLOCK != EAGAIN)
        return reason(EAGAIN);
    if (error == ENOTSUP && ENOTSUP != EOPNOTSUPP)
        return reason(EOPNOTSUPP);
    // EWOULDBLOCK and ENOTSUP arrive here as EAGAIN and EOPNOTSUPP, so each shares that case's
    // words.
    switch (error) {
    case ENOENT: return "it does not exist";
    case EACCES:
    case EPERM: return "permission denied";
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EROFS: return "the file system is read-only";
    case EIO: return "the disk reported an error";
    case EISDIR: return "it is a folder";
    case ENOTDIR: return "a part of its path is not a folder";
    case ENAMETOOLONG: return "its name is too long";
    case ELOOP: return "its links lead round in a circle";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case ENOMEM: return "there is not enough memory";
    case EFBIG: return "it is too large";
    case ETXTBSY:
    case EBUSY:
    case EAGAIN: return "it is in use";
    case ENOSYS:
    case EOPNOTSUPP: return "the file system cannot do this";
    case EMLINK: return "it has too many links";
    case EXDEV: return "it is on another file system";
    case ESTALE: return "it changed while it was being opened";
    case ENODEV: return "it is a device";
    default: break;
    }
    // Anything rarer in the system's own words, starting in lower case like the rest.
    std::string text = std::generic_category().message(error);
    // Only the first character is lowered, and only when it is an ASCII capital; an empty message
    // is returned as it is.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

DocumentError failed(int error)
{
    return {reason(error), error};
}

bool noLocks(int error)
{
    // Any other errno, EWOULDBLOCK among them, means locks exist and the caller must treat it as a
    // real failure or a busy file.
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

std::string fileSystemOf(int fd)
{
    std::string name;
    // A failed query and an empty name both give the general wording.
    if (sys::fileSystemName(fd, &name) != 0 || name.empty())
        return "the file system";
    return name;
}

Expected<std::vector<std::uint8_t>> readUpTo(int fd, std::size_t limit, std::int64_t offset)
{
    std::vector<std::uint8_t> bytes;
    if (auto read = readOnto(fd, bytes, limit, offset); !read)
        return read.failure();
    return bytes;
}

Status readOnto(int fd, std::vector<std::uint8_t>& bytes, std::size_t limit, std::int64_t offset)
{
    // New bytes go after what the vector already held; with limit 0 nothing is read and Done is
    // returned.
    const std::size_t start = bytes.size();
    bytes.resize(start + limit);
    std::size_t got = 0;
    while (got < limit) {
        // Each pread resumes at offset + got, so a partial read continues where it stopped without
        // moving the descriptor's file position.
        const std::int64_t n =
            sys::pread(fd, bytes.data() + start + got, limit - got, offset + static_cast<std::int64_t>(got));
        if (n < 0) {
            const int error = errno;
            bytes.resize(start);
            return failed(error);
        }
        if (n == 0)
            break;  // end of file
        got += static_cast<std::size_t>(n);
    }
    // The room left unread at end of file is trimmed: with limit 100 and 40 bytes left in the
    // file, bytes grows by 40.
    bytes.resize(start + got);
    return Done{};
}

Status writeAt(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t n = sys::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                           offset + static_cast<std::int64_t>(done));
        if (n < 0)
            return failed(errno);
        // A write that takes nothing would take nothing for ever: a disk that cannot.
        if (n == 0)
            return failed(EIO);
        done += static_cast<std::size_t>(n);
    }
    return Done{};
}

Expected<bool> holdsAt(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset)
{
    std::array<std::uint8_t, 64 * 1024> block;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t size = std::min(block.size(), bytes.size() - at);
        const std::int64_t n = sys::pread(fd, block.data(), size, offset + static_cast<std::int64_t>(at));
        if (n < 0)
            return failed(errno);
        const auto got = static_cast<std::size_t>(n);
        // A file that ends early, or any differing byte, is a plain false rather than a failure;
        // only the got bytes read are compared.
        if (got == 0 || !std::equal(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(at)))
            return false;
        at += got;
    }
    return true;
}

Status copyAt(int from, int to, std::int64_t offset, std::int64_t length)
{
    // Both a kernel copy that returns 0 and a block read that comes up short mean the source ended
    // before offset + length.
    const DocumentError Shortened{"it became shorter while it was being saved", ChangedWhileSaving};
    std::int64_t in = offset, out = offset;
    const std::int64_t end = offset + length;
    bool inKernel = true;
    while (inKernel && in < end) {
        const std::int64_t n = sys::copyRange(from, &in, to, &out, static_cast<std::size_t>(end - in));
        if (n > 0)
            continue;
        if (n == 0)
            return Shortened;
        // Not between these two files (another file system, an old kernel): copy by hand.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return failed(errno);
        // in and out have moved together, so the by-hand loop copies only what is left and uses in
        // as the offset of both files.
        inKernel = false;
    }
    while (in < end) {
        const auto size = static_cast<std::size_t>(std::min<std::int64_t>(end - in, 64 * 1024));
        auto block = readUpTo(from, size, in);
        if (!block)
            return block.failure();
        if (block.value().size() < size)
            return Shortened;
        if (auto written = writeAt(to, block.value(), in); !written)
            return written;
        in += static_cast<std::int64_t>(size);
    }
    return Done{};
}

}  // namespace tessaril::fileio
