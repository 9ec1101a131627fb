#include "document/file/file_open.h"

#include <cerrno>
#include <chrono>
#include <thread>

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
        if (sys::flock(fd, sys::LockExclusive | sys::LockNoWait) == 0)
            return tried > 1;
        if (noLocks(errno))
            return false;
        if (errno != EWOULDBLOCK || tried == Tries)
            return failed(errno);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

OpenedFile openRegular(int folder, const std::string& name, unsigned flags)
{
    OpenedFile opened;
    Descriptor probe(sys::openAt(folder, name.c_str(), sys::PathOnly | (flags & sys::NoFollow)));
    if (!probe.valid())
        return refused(OpenedFile::Refusal::Failed, errno);
    if (sys::fstat(probe.get(), &opened.info, true) != 0)
        return refused(OpenedFile::Refusal::Failed, errno);
    if (opened.info.folder())
        return refused(OpenedFile::Refusal::Folder);
    if (!opened.info.regular())
        return refused(OpenedFile::Refusal::NotRegular);

    // Opened again through the handle itself: the file just looked at, whatever the name holds
    // by now. Where the system cannot, by name again, keeping only the same file.
    opened.fd = Descriptor(sys::reopen(probe.get(), flags & ~sys::NoFollow));
    if (opened.fd.valid())
        return opened;
    if (errno != EOPNOTSUPP)
        return refused(OpenedFile::Refusal::Failed, errno);
    opened.fd = Descriptor(sys::openAt(folder, name.c_str(), flags | sys::NoBlock));
    sys::Info reopened;
    if (!opened.fd.valid() || sys::fstat(opened.fd.get(), &reopened) != 0)
        return refused(OpenedFile::Refusal::Failed, errno);
    if (!sys::sameFile(reopened, opened.info))
        return refused(OpenedFile::Refusal::Failed, ESTALE);
    return opened;
}

Expected<SaveTarget> openForSave(const std::string& fileName)
{
    SaveTarget target;
    if (fileName.empty())
        return failed(ENOENT);
    const std::size_t slash = sys::lastSeparator(fileName);
    const std::string folder = slash == std::string::npos ? "." : sys::folderPart(fileName, slash);
    target.base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    if (target.base.empty())
        return DocumentError{"it is a folder"};

    // The folder as the path names it (the kernel follows any link in it), and the file by
    // its name in that folder: the name that a replace renames over is the one that was opened.
    target.folder = Descriptor(sys::open(folder.c_str(), sys::ReadOnly | sys::FolderOnly));
    target.folderReadable = target.folder.valid();
    if (!target.folderReadable) {
        if (errno != EACCES)
            return failed(errno);
        target.folder = Descriptor(sys::open(folder.c_str(), sys::PathOnly | sys::FolderOnly));
        if (!target.folder.valid())
            return failed(errno);
    }
    // A save that waited for the lock may find the name given to the file another save made.
    for (int attempt = 1;; ++attempt) {
        // For writing, never with sys::Create: a save never makes a file of its own.
        OpenedFile opened = openRegular(target.folder.get(), target.base, sys::ReadWrite);
        switch (opened.refusal) {
        case OpenedFile::Refusal::None: break;
        case OpenedFile::Refusal::Failed: return failed(opened.error);
        case OpenedFile::Refusal::Folder: return DocumentError{"it is a folder"};
        case OpenedFile::Refusal::NotRegular: return DocumentError{"it is not a regular file"};
        }
        // A privileged process may open a read-only file for writing; it is still refused.
        if ((opened.info.mode & 0222) == 0)
            return DocumentError{"it is read-only"};
        auto waited = lockForSave(opened.fd.get());
        if (!waited)
            return waited.failure();
        sys::Info named;
        if (sys::statAt(target.folder.get(), target.base.c_str(), &named, false) != 0)
            return failed(errno);
        target.throughLink = named.link();
        if (target.throughLink && sys::statAt(target.folder.get(), target.base.c_str(), &named, true) != 0)
            return failed(errno);
        if (sys::sameFile(named, opened.info)) {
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
    OpenedFile in = openRegular(sys::CurrentFolder, fileName, sys::ReadOnly);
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
    sys::Info named;
    if (sys::statAt(sys::CurrentFolder, fileName.c_str(), &named, false) != 0)
        return failed(errno);
    return named.link();
}

std::string linkTargetOf(const std::string& fileName)
{
    std::string target;
    if (sys::readLink(sys::CurrentFolder, fileName.c_str(), target) != 0)
        return fileName;
    const std::size_t slash = sys::lastSeparator(fileName);
    if (target.empty() || sys::isAbsolute(target) || slash == std::string::npos)
        return target;
    return fileName.substr(0, slash + 1) + target;
}

bool isRegularFile(const std::string& path)
{
    sys::Info info;
    return sys::statAt(sys::CurrentFolder, path.c_str(), &info, true) == 0 && info.regular();
}

}  // namespace tessaril::fileio
