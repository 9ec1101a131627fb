#pragma once
// Small pieces of file work shared by loading and saving, all through the calls of
// file_system.h: a descriptor that closes itself, whole reads and writes at an offset, and
// the reasons of failures in plain words ("the disk is full"); callers add the file's name.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/expected.h"

namespace tessaril::fileio {

// The code of the failure of a save that stopped, nothing written, because the file changed
// while it was being saved: another program wrote it or put another file under its name.
constexpr int ChangedWhileSaving = -2;
// The code of the failure of a save that must write a new file (a compressed state) where the
// folder takes none: it cannot be written, or its file system is read-only. Nothing was written.
constexpr int FolderNotWritable = -3;

// Closes its descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now, as going out of scope would. Nothing is reported: what the file layer writes
    // is made permanent, and its errors seen, by a flush before the close.
    void close();

private:
    int m_fd;
};

// What went wrong, for a person: "the disk is full", "permission denied".
std::string reason(int error);
// The failure of a system call with this errno, in plain words.
DocumentError failed(int error);
// Whether a failed flock says that the file system has no locks (some network ones):
// there is then no one to wait for, and nothing to lock.
bool noLocks(int error);
// The file system that holds `fd`, named for a person where it lacks something that others
// have: "exFAT", "FAT", "NTFS", or else "the file system".
std::string fileSystemOf(int fd);

// Reads from `offset` until `limit` bytes or the end of the file.
Expected<std::vector<std::uint8_t>> readUpTo(int fd, std::size_t limit, std::int64_t offset = 0);
// The same, appended to `bytes`; on failure `bytes` are as they were.
Status readOnto(int fd, std::vector<std::uint8_t>& bytes, std::size_t limit, std::int64_t offset);
// Whether the file holds `bytes` at `offset`, read back through a fixed block on the stack:
// no memory is taken for a comparison of a whole file.
Expected<bool> holdsAt(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset);
// Writes all of `bytes` at `offset`.
Status writeAt(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset);
// Copies `length` bytes at `offset` of `from` to the same offset of `to`, in the kernel
// where it can, else through a small buffer: memory does not grow with the length.
Status copyAt(int from, int to, std::int64_t offset, std::int64_t length);

}  // namespace tessaril::fileio
