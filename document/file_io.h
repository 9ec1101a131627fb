#pragma once
// The few POSIX file operations the document needs: a file read in one go, and a file
// replaced whole (or not at all) by way of a temporary sibling and a rename.
// Errors come back as reasons ("Permission denied"); callers add the file's name.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/expected.h"

namespace tessaril::fileio {

// Closes its descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now; a failing close is an error of its own (delayed write errors show here).
    Status close();

private:
    int m_fd;
};

std::string reason(int error);

// Reads from the descriptor's position until `limit` bytes or the end of the file.
Expected<std::vector<std::uint8_t>> readUpTo(int fd, std::size_t limit);

// Writes `bytes` into a new file beside `path` with the mode and owner of `original`,
// flushes it to disk and renames it over `path`.
// On failure before the rename the temporary file is removed and `path` is untouched.
Status replaceWhole(const std::string& path, const struct stat& original,
                    std::span<const std::uint8_t> bytes);

}  // namespace tessaril::fileio
