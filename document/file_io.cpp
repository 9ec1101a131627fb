#include "document/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tessaril::fileio {

Descriptor::~Descriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Status Descriptor::close()
{
    int fd = m_fd;
    m_fd = -1;
    if (fd >= 0 && ::close(fd) != 0)
        return DocumentError{reason(errno)};
    return Done{};
}

std::string reason(int error)
{
    return std::generic_category().message(error);
}

Expected<std::vector<std::uint8_t>> readUpTo(int fd, std::size_t limit)
{
    std::vector<std::uint8_t> bytes(limit);
    std::size_t got = 0;
    while (got < limit) {
        ssize_t n = ::read(fd, bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return DocumentError{reason(errno)};
        if (n == 0)
            break;  // end of file
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

namespace {

Status writeAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return DocumentError{reason(errno)};
        done += static_cast<std::size_t>(n);
    }
    return Done{};
}

// Removes the temporary file unless it has been renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!m_kept)
            ::unlink(m_path.c_str());
    }
    void keep() { m_kept = true; }

private:
    std::string m_path;
    bool m_kept = false;
};

}  // namespace

Status replaceWhole(const std::string& path, const struct stat& original,
                    std::span<const std::uint8_t> bytes)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

    // A hidden sibling in the same folder, so that the rename cannot cross file systems.
    std::string temporaryPath = (folder == "/" ? "" : folder) + "/." + base + ".saving-XXXXXX";
    Descriptor out(::mkostemp(temporaryPath.data(), O_CLOEXEC));
    if (!out.valid())
        return DocumentError{"no temporary file can be made beside it: " + reason(errno)};
    TemporaryFile guard(temporaryPath);

    // The owner can only be kept by a privileged process; keeping the mode matters more.
    [[maybe_unused]] const int owned = ::fchown(out.get(), original.st_uid, original.st_gid);
    if (::fchmod(out.get(), original.st_mode & 07777) != 0)
        return DocumentError{"its permissions cannot be kept: " + reason(errno)};
    if (auto written = writeAll(out.get(), bytes); !written)
        return DocumentError{"writing failed: " + written.error()};
    if (::fsync(out.get()) != 0)
        return DocumentError{"writing failed: " + reason(errno)};
    if (auto closed = out.close(); !closed)
        return DocumentError{"writing failed: " + closed.error()};
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0)
        return DocumentError{"it cannot be replaced: " + reason(errno)};
    guard.keep();
    // The folder is not flushed: the rename is atomic, so after a crash the folder holds
    // either the old file or the new one whole, and a flush would double the cost of a save.
    return Done{};
}

}  // namespace tessaril::fileio
