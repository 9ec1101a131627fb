#include "document/file/file_open.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "document/file/file_system.h"

namespace tessaril::fileio {

namespace {

OpenedFile refused(OpenedFile::Refusal refusal, int error = 0)
{
    OpenedFile opened;
    opened.refusal = refusal;
    opened.error = error;
    return opened;
}

// Waits for another save of the file to end: saves hold the lock from their look at the bytes
// until their write is done, a matter of milliseconds. A program that holds it for seconds is
// taken to be using the file. True when it had to wait.
Expected<bool> lockForSave(int fd)
{
    constexpr int Tries = 500;
    for (int tried = 1;; ++tried) {
        if (sys::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return tried > 1;
        if (noLocks(errno))
            return false;
        if (errno != EWOULDBLOCK || tried == Tries)
            return failed(errno);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

Identity Identity::Of(const struct stat& info)
{
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), info.st_size,
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

OpenedFile openRegular(int folder, const std::string& name, int flags)
{
    OpenedFile opened;
    Descriptor probe(sys::openAt(folder, name.c_str(), O_PATH | (flags & O_NOFOLLOW)));
    if (!probe.valid())
        return refused(OpenedFile::Refusal::Failed, errno);
    if (sys::fstat(probe.get(), &opened.info, true) != 0)
        return refused(OpenedFile::Refusal::Failed, errno);
    if (S_ISDIR(opened.info.st_mode))
        return refused(OpenedFile::Refusal::Folder);
    if (!S_ISREG(opened.info.st_mode))
        return refused(OpenedFile::Refusal::NotRegular);

    // Opened again through the descriptor itself: the inode just looked at, whatever the name
    // holds by now. Without /proc, by name again, keeping only the same inode.
    const std::string self = "/proc/self/fd/" + std::to_string(probe.get());
    opened.fd = Descriptor(sys::open(self.c_str(), (flags & ~O_NOFOLLOW) | O_NOCTTY));
    if (opened.fd.valid())
        return opened;
    if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
        return refused(OpenedFile::Refusal::Failed, errno);
    opened.fd = Descriptor(sys::openAt(folder, name.c_str(), flags | O_NOCTTY | O_NONBLOCK));
    struct stat reopened {};
    if (!opened.fd.valid() || sys::fstat(opened.fd.get(), &reopened) != 0)
        return refused(OpenedFile::Refusal::Failed, errno);
    if (!sameFile(reopened, opened.info))
        return refused(OpenedFile::Refusal::Failed, ESTALE);
    return opened;
}

Expected<SaveTarget> openForSave(const std::string& fileName)
{
    SaveTarget target;
    if (fileName.empty())
        return failed(ENOENT);
    const std::size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : fileName.substr(0, slash);
    target.base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    if (target.base.empty())
        return DocumentError{"it is a folder"};

    // The folder as the path names it (the kernel follows any link in it), and the file by
    // its name in that folder: the name that a replace renames over is the one that was opened.
    target.folder = Descriptor(sys::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    target.folderReadable = target.folder.valid();
    if (!target.folderReadable) {
        if (errno != EACCES)
            return failed(errno);
        target.folder = Descriptor(sys::open(folder.c_str(), O_PATH | O_DIRECTORY));
        if (!target.folder.valid())
            return failed(errno);
    }
    // A save that waited for the lock may find the name given to the file another save made.
    for (int attempt = 1;; ++attempt) {
        // For writing without O_CREAT: a save never makes a file of its own.
        OpenedFile opened = openRegular(target.folder.get(), target.base, O_RDWR);
        switch (opened.refusal) {
        case OpenedFile::Refusal::None: break;
        case OpenedFile::Refusal::Failed: return failed(opened.error);
        case OpenedFile::Refusal::Folder: return DocumentError{"it is a folder"};
        case OpenedFile::Refusal::NotRegular: return DocumentError{"it is not a regular file"};
        }
        // A privileged process may open a read-only file for writing; it is still refused.
        if ((opened.info.st_mode & 0222) == 0)
            return DocumentError{"it is read-only"};
        auto waited = lockForSave(opened.fd.get());
        if (!waited)
            return waited.failure();
        struct stat named {};
        if (sys::statAt(target.folder.get(), target.base.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
            return failed(errno);
        target.throughLink = S_ISLNK(named.st_mode);
        if (target.throughLink && sys::statAt(target.folder.get(), target.base.c_str(), &named, 0) != 0)
            return failed(errno);
        if (sameFile(named, opened.info)) {
            // As another save that held the lock left it.
            if (waited.value() && sys::fstat(opened.fd.get(), &opened.info, true) != 0)
                return failed(errno);
            target.fd = std::move(opened.fd);
            target.info = opened.info;
            return target;
        }
        if (attempt == 3)
            return DocumentError{"another file keeps taking its name"};
    }
}

Expected<ReadableFile> openForLoad(const std::string& fileName)
{
    OpenedFile in = openRegular(AT_FDCWD, fileName, O_RDONLY);
    switch (in.refusal) {
    case OpenedFile::Refusal::None: break;
    case OpenedFile::Refusal::Failed: return DocumentError{"cannot be opened: " + reason(in.error), in.error};
    case OpenedFile::Refusal::Folder: return DocumentError{"is a folder"};
    case OpenedFile::Refusal::NotRegular: return DocumentError{"is not a regular file"};
    }
    return ReadableFile{std::move(in.fd), Identity::Of(in.info)};
}

Expected<bool> isSymbolicLink(const std::string& fileName)
{
    struct stat named {};
    if (sys::statAt(AT_FDCWD, fileName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(errno);
    return S_ISLNK(named.st_mode);
}

std::string linkTargetOf(const std::string& fileName)
{
    std::string target;
    if (sys::readLink(AT_FDCWD, fileName.c_str(), target) != 0)
        return fileName;
    const std::size_t slash = fileName.rfind('/');
    if (target.empty() || target[0] == '/' || slash == std::string::npos)
        return target;
    return fileName.substr(0, slash + 1) + target;
}

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return sys::statAt(AT_FDCWD, path.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode);
}

}  // namespace tessaril::fileio
