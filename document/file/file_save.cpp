#include "document/file/file_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "document/file/file_system.h"

namespace tessaril::fileio {

namespace {

// ---- Names of temporaries --------------------------------------------------------------
// "." + the first bytes of the file's name + "~" + a hash of the whole name + "." + process
// id + "." + serial: under 80 bytes, so every legal file name has one.

constexpr std::size_t NameShown = 40;

std::string hex(std::uint64_t value, int digits)
{
    static const char Digits[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = Digits[value & 0xF];
    return text;
}

// The part every temporary of `base` starts with.
std::string temporaryStem(const std::string& base)
{
    std::size_t shown = std::min(base.size(), NameShown);
    // Not in the middle of a UTF-8 character.
    while (shown > 0 && shown < base.size() && (static_cast<unsigned char>(base[shown]) & 0xC0) == 0x80)
        --shown;
    std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
    for (unsigned char c : base)
        hash = (hash ^ c) * 0x100000001b3u;
    std::string stem(".");
    stem.append(base, 0, shown).append("~").append(hex(hash, 16)).append(".");
    return stem;
}

bool allOf(const std::string& text, std::size_t from, std::size_t to, const char* digits)
{
    return to > from && text.find_first_not_of(digits, from) >= to;
}

unsigned nextSerial()
{
    static unsigned serial = static_cast<unsigned>(::getpid()) * 2654435761u;
    return ++serial & 0xFFFFFFu;
}

// A name this save gave in the folder; removed again unless the save keeps it.
class FolderName {
public:
    explicit FolderName(int folder) : m_folder(folder) {}
    FolderName(FolderName&& other) noexcept : m_folder(other.m_folder), m_name(std::move(other.m_name))
    {
        other.m_name.clear();
    }
    FolderName(const FolderName&) = delete;
    FolderName& operator=(const FolderName&) = delete;
    ~FolderName() { remove(); }

    bool named() const { return !m_name.empty(); }
    const char* name() const { return m_name.c_str(); }
    void set(std::string name) { m_name = std::move(name); }
    void keep() { m_name.clear(); }
    void remove()
    {
        if (!m_name.empty())
            sys::unlink(m_folder, m_name.c_str());
        m_name.clear();
    }

private:
    int m_folder;
    std::string m_name;
};

// Gives the open file `fd` a fresh temporary name of `base`.
Status nameTemporarily(int fd, int folder, const std::string& base, FolderName& named)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryName(base, ::getpid(), nextSerial());
        if (sys::link(fd, folder, name.c_str()) == 0) {
            named.set(std::move(name));
            return Done{};
        }
        if (errno != EEXIST)
            return DocumentError{reason(errno)};
    }
    return DocumentError{reason(EEXIST)};
}

// A new file in the folder: without a name where the file system allows it, so that a save
// killed before the rename leaves nothing; else under a temporary name.
struct Temporary {
    Descriptor fd;
    FolderName name;
};

Expected<Temporary> makeTemporary(int folder, const std::string& base)
{
    Temporary made{Descriptor(sys::openTemporary(folder, 0600)), FolderName(folder)};
    if (made.fd.valid())
        return made;
    // Old kernels take O_TMPFILE for O_DIRECTORY and say EISDIR.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return DocumentError{reason(errno)};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryName(base, ::getpid(), nextSerial());
        made.fd = Descriptor(sys::openAt(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
        if (made.fd.valid()) {
            made.name.set(std::move(name));
            return made;
        }
        if (errno != EEXIST)
            return DocumentError{reason(errno)};
    }
    return DocumentError{reason(EEXIST)};
}

// Temporaries of `base` whose saving process is gone, and so are leftovers of a killed save.
// Returns how many were removed.
int removeLeftovers(int folder, const std::string& base)
{
    std::vector<std::string> names;
    if (sys::readFolder(folder, names) != 0)
        return 0;
    int removed = 0;
    for (const std::string& name : names) {
        pid_t pid = 0;
        if (!isTemporaryOf(base, name, pid))
            continue;
        // This process saves one file at a time: a temporary of its own is from a save that
        // ended. A process that exists, or that cannot be asked about, keeps its own.
        if ((pid == ::getpid() || sys::processExists(pid) == 0) && sys::unlink(folder, name.c_str()) == 0)
            ++removed;
    }
    return removed;
}

// ---- Extended attributes ---------------------------------------------------------------

bool unsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

Expected<std::vector<std::string>> attributeNames(int fd)
{
    std::vector<char> list;
    for (;;) {
        const ssize_t size = sys::listXattr(fd, nullptr, 0);
        if (size < 0)
            return unsupported(errno) ? Expected<std::vector<std::string>>(std::vector<std::string>{})
                                      : DocumentError{reason(errno)};
        if (size == 0)
            return std::vector<std::string>{};
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = sys::listXattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)  // grew in between: ask again
            return DocumentError{reason(errno)};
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
            return DocumentError{reason(errno)};
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = sys::getXattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE)
            return DocumentError{reason(errno)};
    }
}

// Gives `to` the owner and group, the extended attributes (ACLs among them) and the mode of
// `from`, and no attribute that `from` lacks (such as an ACL inherited from the folder).
Status carryAttributes(int from, int to, const struct stat& info)
{
    // First the owner: changing it clears set-id bits and file capabilities, set again below.
    if (sys::fchown(to, info.st_uid, info.st_gid) != 0)
        return DocumentError{reason(errno)};
    auto wanted = attributeNames(from);
    if (!wanted)
        return DocumentError{wanted.error()};
    for (const std::string& name : wanted.value()) {
        auto value = attributeValue(from, name);
        if (!value)
            return DocumentError{value.error()};
        if (sys::setXattr(to, name.c_str(), value.value().data(), value.value().size()) != 0)
            return DocumentError{reason(errno)};
    }
    auto present = attributeNames(to);
    if (!present)
        return DocumentError{present.error()};
    for (const std::string& name : present.value())
        if (std::find(wanted.value().begin(), wanted.value().end(), name) == wanted.value().end() &&
            sys::removeXattr(to, name.c_str()) != 0)
            return DocumentError{reason(errno)};
    // Last the mode, which also sets the ACL's mask to the file's group bits.
    if (sys::fchmod(to, info.st_mode & 07777) != 0)
        return DocumentError{reason(errno)};
    return Done{};
}

// ---- The two ways of saving ------------------------------------------------------------

Status flushFolder(int folder)
{
    // A file system that cannot flush a folder (some network ones) says EINVAL.
    if (sys::fsync(folder) != 0 && errno != EINVAL)
        return DocumentError{reason(errno)};
    return Done{};
}

enum class Replaced { Yes, No, ButNotFlushed };

struct Replacement {
    Replaced outcome = Replaced::No;
    std::string why;                           // when ButNotFlushed
    std::optional<std::string> backupTrouble;  // when Yes or ButNotFlushed
};

// A new file with the new head and the old rest, carrying all the old one carries, renamed
// over it. Until the rename nothing of the file or the folder has changed.
Replacement replaceFile(int folder, SaveTarget& target, std::span<const std::uint8_t> head, bool keepBackup)
{
    Replacement result;
    auto made = makeTemporary(folder, target.base);
    if (!made)
        return result;
    Temporary& temporary = made.value();
    const off_t length = target.info.st_size;
    const off_t headLength = static_cast<off_t>(head.size());
    if (!carryAttributes(target.fd.get(), temporary.fd.get(), target.info) ||
        !writeAt(temporary.fd.get(), head, 0) ||
        !copyAt(target.fd.get(), temporary.fd.get(), headLength, length - headLength) ||
        sys::fsync(temporary.fd.get()) != 0)
        return result;

    // The old inode becomes the backup: named now, while it still has its own name, and
    // given the backup's name only once the new file has taken its place.
    FolderName backup(folder);
    if (keepBackup)
        if (auto named = nameTemporarily(target.fd.get(), folder, target.base, backup); !named)
            result.backupTrouble = named.error();
    // An unnamed temporary gets its name only now: a save killed before this leaves nothing.
    if (!temporary.name.named() && !nameTemporarily(temporary.fd.get(), folder, target.base, temporary.name))
        return result;
    if (sys::rename(folder, temporary.name.name(), folder, target.base.c_str()) != 0)
        return result;
    temporary.name.keep();
    if (backup.named()) {
        const std::string backupName = target.base + ".bak";
        if (sys::rename(folder, backup.name(), folder, backupName.c_str()) == 0) {
            backup.keep();
        } else {
            result.backupTrouble = reason(errno);
            backup.remove();
        }
    }
    // Until the folder is on disk, a power cut may bring back the old file.
    if (auto flushed = flushFolder(folder); !flushed) {
        result.outcome = Replaced::ButNotFlushed;
        result.why = flushed.error();
        return result;
    }
    result.outcome = Replaced::Yes;
    return result;
}

// A copy of the file as it stands, on disk as NAME.bak before the file itself is written.
Status copyBackup(int folder, SaveTarget& target)
{
    auto made = makeTemporary(folder, target.base);
    if (!made)
        return DocumentError{made.error()};
    Temporary& temporary = made.value();
    // The owner where it can be kept; the mode always, so that no one may read more of it.
    [[maybe_unused]] const int owned =
        sys::fchown(temporary.fd.get(), target.info.st_uid, target.info.st_gid);
    if (sys::fchmod(temporary.fd.get(), target.info.st_mode & 0777) != 0)
        return DocumentError{reason(errno)};
    if (auto copied = copyAt(target.fd.get(), temporary.fd.get(), 0, target.info.st_size); !copied)
        return copied;
    if (sys::fsync(temporary.fd.get()) != 0)
        return DocumentError{reason(errno)};
    if (!temporary.name.named())
        if (auto named = nameTemporarily(temporary.fd.get(), folder, target.base, temporary.name); !named)
            return named;
    const std::string backupName = target.base + ".bak";
    if (sys::rename(folder, temporary.name.name(), folder, backupName.c_str()) != 0)
        return DocumentError{reason(errno)};
    temporary.name.keep();
    return flushFolder(folder);
}

// One positioned write of the bytes that differ, then a flush of the data. The length, and
// with it every block the file has, stays as it is.
Status writeInPlace(int fd, std::span<const std::uint8_t> oldHead, std::span<const std::uint8_t> newHead)
{
    const auto first = std::mismatch(oldHead.begin(), oldHead.end(), newHead.begin()).first - oldHead.begin();
    if (first < static_cast<std::ptrdiff_t>(oldHead.size())) {
        const auto last =
            std::mismatch(oldHead.rbegin(), oldHead.rend(), newHead.rbegin()).first - oldHead.rbegin();
        const auto end = static_cast<std::ptrdiff_t>(oldHead.size()) - last;
        if (auto written = writeAt(fd, newHead.subspan(first, end - first), first); !written)
            return written;
    }
    if (sys::fdatasync(fd) != 0)
        return DocumentError{reason(errno)};
    return Done{};
}

void reportBackupTrouble(const SaveTarget& target, const std::string& why)
{
    std::fprintf(stderr, "\"%s.bak\" cannot be made: %s; \"%s\" is saved without a backup\n",
                 target.path.c_str(), why.c_str(), target.path.c_str());
}

}  // namespace

std::string temporaryName(const std::string& base, pid_t pid, unsigned serial)
{
    return temporaryStem(base) + std::to_string(pid) + "." + hex(serial, 6);
}

bool isTemporaryOf(const std::string& base, const std::string& name, pid_t& pid)
{
    const std::string stem = temporaryStem(base);
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0)
        return false;
    const std::size_t dot = name.find('.', stem.size());
    if (dot == std::string::npos || dot - stem.size() > 9 || !allOf(name, stem.size(), dot, "0123456789") ||
        name.size() - dot - 1 != 6 || !allOf(name, dot + 1, name.size(), "0123456789abcdef"))
        return false;
    pid = static_cast<pid_t>(std::stol(name.substr(stem.size(), dot - stem.size())));
    return true;
}

OpenedFile openRegular(const std::string& path, int flags)
{
    OpenedFile opened;
    opened.fd = Descriptor(sys::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY));
    if (!opened.fd.valid()) {
        opened.error = errno;
        opened.refusal = OpenedFile::Refusal::Failed;
        struct stat info {};
        // A socket cannot be opened at all (ENXIO); say what it is rather than why.
        if (opened.error == EISDIR)
            opened.refusal = OpenedFile::Refusal::Folder;
        else if (opened.error == ENXIO && sys::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            opened.refusal = OpenedFile::Refusal::NotRegular;
        return opened;
    }
    if (sys::fstat(opened.fd.get(), &opened.info) != 0) {
        opened.error = errno;
        opened.refusal = OpenedFile::Refusal::Failed;
    } else if (S_ISDIR(opened.info.st_mode)) {
        opened.refusal = OpenedFile::Refusal::Folder;
    } else if (!S_ISREG(opened.info.st_mode)) {
        opened.refusal = OpenedFile::Refusal::NotRegular;
    }
    if (opened.refusal != OpenedFile::Refusal::None)
        opened.fd.close();
    return opened;
}

Expected<SaveTarget> openForSave(const std::string& fileName)
{
    SaveTarget target;
    target.path = fileName;
    // Opening for writing without O_CREAT: a save never makes a file of its own. A symbolic
    // link is saved through: the file it leads to is the one saved, in its own folder.
    OpenedFile opened = openRegular(target.path, O_RDWR | O_NOFOLLOW);
    if (opened.refusal == OpenedFile::Refusal::Failed && opened.error == ELOOP) {
        target.path = sys::realPath(fileName.c_str());
        if (target.path.empty())
            return DocumentError{reason(errno)};
        opened = openRegular(target.path, O_RDWR);
    }
    switch (opened.refusal) {
    case OpenedFile::Refusal::None: break;
    case OpenedFile::Refusal::Failed: return DocumentError{reason(opened.error)};
    case OpenedFile::Refusal::Folder: return DocumentError{"it is a folder"};
    case OpenedFile::Refusal::NotRegular: return DocumentError{"it is not a regular file"};
    }
    // The folder as the path names it: every other name in the path may be a link.
    const std::size_t slash = target.path.rfind('/');
    target.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.path.substr(0, slash);
    target.base = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
    // A privileged process may open a read-only file for writing; it is still refused.
    if ((opened.info.st_mode & 0222) == 0)
        return DocumentError{"it is read-only"};
    target.fd = std::move(opened.fd);
    target.info = opened.info;
    return target;
}

Status saveHead(SaveTarget& target, std::span<const std::uint8_t> oldHead,
                std::span<const std::uint8_t> newHead, const HeadSave& options)
{
    // Without a folder that can be read and flushed there is no durable rename: in place.
    Descriptor folder(sys::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY));
    const bool folderOpen = folder.valid();
    // A save killed while the old file had a second name for the backup leaves that name:
    // once it is gone, the file's links are counted again.
    if (folderOpen && removeLeftovers(folder.get(), target.base) > 0 &&
        sys::fstat(target.fd.get(), &target.info) != 0)
        return DocumentError{reason(errno)};

    // A sticky folder lets only the owners of the file or the folder rename over the file.
    auto stickyForbids = [&] {
        const uid_t self = ::geteuid();
        struct stat folderInfo {};
        return self != 0 && target.info.st_uid != self &&
               (sys::fstat(folder.get(), &folderInfo) != 0 ||
                ((folderInfo.st_mode & S_ISVTX) && folderInfo.st_uid != self));
    };
    std::optional<std::string> backupTrouble;
    if (folderOpen && target.info.st_nlink == 1 && !stickyForbids()) {
        Replacement replaced = replaceFile(folder.get(), target, newHead, options.KeepBackup);
        if (replaced.outcome != Replaced::No) {
            if (replaced.backupTrouble)
                reportBackupTrouble(target, *replaced.backupTrouble);
            if (replaced.outcome == Replaced::ButNotFlushed)
                return DocumentError{replaced.why};
            return Done{};
        }
    }

    if (options.KeepBackup) {
        if (!folderOpen)
            backupTrouble = "its folder cannot be read";
        else if (auto copied = copyBackup(folder.get(), target); !copied)
            backupTrouble = copied.error();
    }
    Status written = writeInPlace(target.fd.get(), oldHead, newHead);
    if (backupTrouble)
        reportBackupTrouble(target, *backupTrouble);
    return written;
}

}  // namespace tessaril::fileio
