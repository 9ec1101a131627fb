#include "document/file/file_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "document/file/file_attributes.h"
#include "document/file/file_system.h"
#include "document/file/file_temporary.h"

namespace tessaril::fileio {

namespace {

// Failures by which a replace cannot be done by design: the folder takes no new file or name
// (no permission, a read-only or full file system, a name too long), or the file system
// cannot make, link or fill one, or cannot give it the file's owner or attributes. After one
// of them a save writes in place, and a backup is left out; after anything else (a disk
// error) the save stops.
// clang-format off
constexpr int InPlaceAfter[] = {EACCES, EPERM, EROFS, EOPNOTSUPP, ENOSYS, EXDEV, EMLINK, ENOSPC, EDQUOT,
                                ENAMETOOLONG};
// clang-format on

bool writesInPlaceAfter(int error)
{
    return std::find(std::begin(InPlaceAfter), std::end(InPlaceAfter), error) != std::end(InPlaceAfter);
}

// The link of the old inode as the backup fails so where the file system has no hard links.
bool noHardLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

struct Way {
    bool replace = false;
    std::string reason;  // why in place
};

// A sticky folder lets only the owners of the file or the folder rename over the file.
Expected<bool> stickyForbids(const SaveTarget& target)
{
    const uid_t self = ::geteuid();
    if (self == 0 || target.info.st_uid == self)
        return false;
    struct stat folder {};
    if (sys::fstat(target.folder.get(), &folder) != 0)
        return failed(errno);
    return (folder.st_mode & S_ISVTX) && folder.st_uid != self;
}

// Replace or write in place, and why. Asked first with no failure. Asked again with the
// failure of a replace that stopped before the file changed: in place after a failure of the
// table above, and for any other the failure itself, which stops the save.
Expected<Way> chooseWay(const SaveTarget& target, const DocumentError* replaceFailed = nullptr)
{
    if (replaceFailed) {
        if (!writesInPlaceAfter(replaceFailed->code))
            return *replaceFailed;
        std::string why = replaceFailed->message;
        if (replaceFailed->code == EOPNOTSUPP || replaceFailed->code == ENOSYS)
            why = fileSystemOf(target.folder.get()) + " cannot do this";
        return Way{false, "a new file cannot take its place: " + why};
    }
    // Without a folder that can be flushed there is no durable rename.
    if (!target.folderReadable)
        return Way{false, "its folder cannot be read"};
    if (target.throughLink)
        return Way{false, "it is reached through a symbolic link"};
    if (target.info.st_nlink > 1)
        return Way{false, "it has more than one hard link"};
    auto sticky = stickyForbids(target);
    if (!sticky)
        return chooseWay(target, &sticky.failure());
    if (sticky.value())
        return Way{false, "its folder is sticky and neither the folder nor the file is yours"};
    auto flags = hasInodeFlags(target.fd.get());
    if (!flags)
        return chooseWay(target, &flags.failure());
    if (flags.value())
        return Way{false, "it has inode flags (chattr) that a new file would not get"};
    return Way{true, {}};
}

// What the new file holds: `bytes` at `offset` among the old file's own bytes (copied from it,
// or written from `file` when the caller read it whole), or (whole) nothing but `bytes`.
struct Content {
    off_t offset = 0;
    std::span<const std::uint8_t> oldBytes;
    std::span<const std::uint8_t> bytes;
    bool whole = false;
    std::span<const std::uint8_t> file;
};

Status writeContent(const SaveTarget& target, int to, const Content& content)
{
    if (content.whole)
        return writeAt(to, content.bytes, 0);
    const off_t end = content.offset + static_cast<off_t>(content.bytes.size());
    const auto rest = [&](off_t from, off_t length) {
        if (content.file.empty())
            return copyAt(target.fd.get(), to, from, length);
        return writeAt(
            to, content.file.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(length)), from);
    };
    if (auto before = rest(0, content.offset); !before)
        return before;
    if (auto written = writeAt(to, content.bytes, content.offset); !written)
        return written;
    return rest(end, target.info.st_size - end);
}

// The file is still the one opened, under its name, with its length; else nothing is written.
Status checkUnchanged(const SaveTarget& target)
{
    struct stat named {};
    const int follow = target.throughLink ? 0 : AT_SYMLINK_NOFOLLOW;
    if (sys::statAt(target.folder.get(), target.base.c_str(), &named, follow) != 0)
        return errno == ENOENT ? DocumentError{"it was removed or renamed while it was being saved"}
                               : failed(errno);
    if (!sameFile(named, target.info))
        return DocumentError{"another file took its name while it was being saved"};
    // The name holds the opened inode: its length is the file's now.
    if (named.st_size != target.info.st_size)
        return DocumentError{"its length changed while it was being saved"};
    return Done{};
}

Status flushFolder(const SaveTarget& target)
{
    // A file system that cannot flush a folder (some network ones) says EINVAL.
    if (!target.folderReadable || sys::fsync(target.folder.get()) == 0 || errno == EINVAL)
        return Done{};
    return failed(errno);
}

// The file as it stands, ready to become NAME.bak: the old inode under a temporary name, or
// a flushed copy under one.
struct Backup {
    explicit Backup(int folder) : name(folder) {}
    bool ready() const { return name.named(); }

    bool isLink = false;
    Descriptor copy;  // the copy's lock lasts until its name is given or removed
    FolderName name;
};

// A backup that cannot be made: the save goes on without one after a failure of the table,
// and stops after any other.
Status missed(const DocumentError& why, SaveReport& report)
{
    if (!writesInPlaceAfter(why.code))
        return why;
    report.backupTrouble = why.message;
    return Done{};
}

// A new file in the folder with what the file carries besides its bytes (as `how` says) and
// the bytes that `write` puts into it, flushed and then named. An unnamed temporary gets its
// name only now, so that a save killed before leaves nothing; as a save's first name it is
// the first fixed one, which it keeps until its rename, the save's last.
template <class Write>
Expected<Temporary> namedNewFile(const SaveTarget& target, Carry how, Write write)
{
    auto made = makeTemporary(target.folder.get(), target.base);
    if (!made)
        return made;
    Temporary& file = made.value();
    if (auto carried = carryAttributes(target.fd.get(), file.fd.get(), target.info, how); !carried)
        return carried.failure();
    if (auto written = write(file.fd.get()); !written)
        return written.failure();
    if (sys::fsync(file.fd.get()) != 0)
        return failed(errno);
    if (!file.name.named())
        if (auto named = nameTemporarily(file.fd.get(), target.folder.get(), target.base, file.name); !named)
            return named.failure();
    return made;
}

Status copyForBackup(const SaveTarget& target, Backup& backup)
{
    auto made = namedNewFile(target, Carry::AsBackup,
                             [&](int fd) { return copyAt(target.fd.get(), fd, 0, target.info.st_size); });
    if (!made)
        return made.failure();
    backup.name.set(made.value().name.name());
    made.value().name.keep();
    backup.copy = std::move(made.value().fd);
    return Done{};
}

// The old inode itself where `byLink` and the file system has hard links, else a copy.
Status prepareBackup(const SaveTarget& target, bool byLink, Backup& backup, SaveReport& report)
{
    std::string noLinks;
    if (byLink) {
        auto linked = nameTemporarily(target.fd.get(), target.folder.get(), target.base, backup.name);
        if (linked) {
            backup.isLink = true;
            return Done{};
        }
        if (!noHardLinks(linked.errorCode()))
            return missed(linked.failure(), report);
        noLinks = fileSystemOf(target.folder.get()) + " has no hard links, and a copy cannot be made: ";
    }
    auto copied = copyForBackup(target, backup);
    if (!copied)
        return missed({noLinks + copied.error(), copied.errorCode()}, report);
    return Done{};
}

// Gives the backup its name, replacing an older backup only now, when nothing that may fail
// for want of room is left before the file changes.
Status nameBackup(const SaveTarget& target, Backup& backup, SaveReport& report)
{
    const int folder = target.folder.get();
    if (sys::rename(folder, backup.name.name(), folder, target.backupName().c_str()) != 0) {
        const DocumentError why = failed(errno);
        backup.name.remove();
        return missed(why, report);
    }
    backup.name.keep();
    report.backupKept = true;
    return Done{};
}

// A new file with the content and all the old one carries, under the file's name, with the
// backup named just before. Until then nothing of the file or its folder has changed: a
// failure comes back with the file untouched.
Status replaceFile(SaveTarget& target, const Content& content, const SaveOptions& options, SaveReport& report)
{
    const int folder = target.folder.get();
    auto made =
        namedNewFile(target, Carry::Exactly, [&](int fd) { return writeContent(target, fd, content); });
    if (!made)
        return made.failure();
    Temporary& temporary = made.value();
    Backup backup(folder);
    if (options.KeepBackup)
        if (auto prepared = prepareBackup(target, true, backup, report); !prepared)
            return prepared;
    if (auto unchanged = checkUnchanged(target); !unchanged)
        return unchanged;
    if (backup.ready())
        if (auto named = nameBackup(target, backup, report); !named)
            return named;
    if (sys::rename(folder, temporary.name.name(), folder, target.base.c_str()) != 0) {
        const DocumentError why = failed(errno);
        if (!(backup.isLink && report.backupKept))
            return why;
        // The old inode named NAME.bak would take a write in place too: the save stops, and
        // the file, untouched, keeps one name.
        sys::unlink(folder, target.backupName().c_str());
        report.backupKept = false;
        return DocumentError{why.message};
    }
    temporary.name.keep();
    report.way = SaveReport::Way::Replaced;
    // Until the folder is on disk, a power cut may bring back the old file.
    if (auto flushed = flushFolder(target); !flushed)
        report.trouble = flushed.error();
    return Done{};
}

// The changed bytes written into the file, then flushed; a copy of it first for the backup.
Status writeInPlace(SaveTarget& target, const Content& content, const SaveOptions& options,
                    SaveReport& report)
{
    Backup backup(target.folder.get());
    if (options.KeepBackup && !report.backupKept && report.backupTrouble.empty())
        if (auto prepared = prepareBackup(target, false, backup, report); !prepared)
            return prepared;
    if (auto unchanged = checkUnchanged(target); !unchanged)
        return unchanged;
    if (backup.ready()) {
        if (auto named = nameBackup(target, backup, report); !named)
            return named;
        if (auto flushed = flushFolder(target); report.backupKept && !flushed)
            return flushed;
    }

    report.way = SaveReport::Way::InPlace;
    const auto& from = content.oldBytes;
    const auto& to = content.bytes;
    const auto first = std::mismatch(from.begin(), from.end(), to.begin()).first - from.begin();
    const auto last = std::mismatch(from.rbegin(), from.rend(), to.rbegin()).first - from.rbegin();
    const auto end = static_cast<std::ptrdiff_t>(from.size()) - last;
    if (auto written = writeAt(target.fd.get(), to.subspan(first, end - first), content.offset + first);
        !written) {
        std::string why = written.error() + "; it may hold part of the changes";
        if (report.backupKept)
            why += ", and the state from before is in \"" + target.backupName() + "\"";
        return DocumentError{why};
    }
    if (sys::fdatasync(target.fd.get()) != 0)
        report.trouble = reason(errno);
    return Done{};
}

Expected<SaveReport> save(SaveTarget& target, const Content& content, const SaveOptions& options)
{
    // A leftover name of the file itself counted among its links.
    if (removeLeftovers(target) && sys::fstat(target.fd.get(), &target.info, true) != 0)
        return failed(errno);
    SaveReport report;
    if (!content.whole &&
        std::equal(content.oldBytes.begin(), content.oldBytes.end(), content.bytes.begin())) {
        // The file holds these bytes already; they need only be on disk.
        if (sys::fdatasync(target.fd.get()) != 0)
            return failed(errno);
        return report;
    }
    auto way = chooseWay(target);
    if (!way)
        return way.failure();
    if (way.value().replace) {
        auto replaced = replaceFile(target, content, options, report);
        if (replaced)
            return report;
        way = chooseWay(target, &replaced.failure());
        if (!way)
            return way.failure();
    }
    if (content.whole)
        return DocumentError{"no new file can take its place without a loss (" + way.value().reason +
                             "); nothing was written"};
    report.wayReason = way.value().reason;
    if (auto written = writeInPlace(target, content, options, report); !written)
        return written.failure();
    return report;
}

}  // namespace

Expected<SaveReport> saveAt(SaveTarget& target, off_t offset, std::span<const std::uint8_t> oldBytes,
                            std::span<const std::uint8_t> newBytes, const SaveOptions& options,
                            std::span<const std::uint8_t> file)
{
    if (oldBytes.size() != newBytes.size() || offset < 0 ||
        offset + static_cast<off_t>(newBytes.size()) > target.info.st_size)
        return DocumentError{"the bytes to save do not fit the file"};
    // A file read whole that is not as long as it was when opened changed meanwhile.
    if (!file.empty() && file.size() != static_cast<std::size_t>(target.info.st_size))
        return DocumentError{"its length changed while it was being saved"};
    return save(target, {offset, oldBytes, newBytes, false, file}, options);
}

Expected<SaveReport> saveWhole(SaveTarget& target, std::span<const std::uint8_t> content,
                               const SaveOptions& options)
{
    return save(target, {0, {}, content, true, {}}, options);
}

Expected<SaveReport> saveUnchanged(SaveTarget& target)
{
    // No bytes to change are no bytes changed.
    return save(target, {}, {});
}

Expected<SaveReport> saveFile(SaveTarget& target, std::span<const std::uint8_t> oldFile,
                              std::span<const std::uint8_t> newFile, bool inPlaceAllowed,
                              const SaveOptions& options)
{
    if (std::ranges::equal(oldFile, newFile))
        return saveUnchanged(target);
    if (inPlaceAllowed && oldFile.size() == newFile.size())
        return saveAt(target, 0, oldFile, newFile, options, oldFile);
    return saveWhole(target, newFile, options);
}

}  // namespace tessaril::fileio
