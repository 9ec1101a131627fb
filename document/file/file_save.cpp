#include "document/file/file_save.h"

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
    const std::uint32_t self = sys::effectiveUser();
    if (self == 0 || target.info.owner == self)
        return false;
    sys::Info folder;
    if (sys::fstat(target.folder.get(), &folder) != 0)
        return failed(errno);
    return folder.sticky() && folder.owner != self;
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
        if (replaceFailed->code == EOPNOTSUPP || replaceFailed->code == ENOSYS) {
            const sys::Call call = sys::lastFailure();
            why = fileSystemOf(target.folder.get()) + " cannot do this (" + sys::callName(call) +
                  " is not supported)";
        }
        return Way{false, "a new file cannot take its place: " + why};
    }
    // Without a folder that can be flushed there is no durable rename.
    if (!target.folderReadable)
        return Way{false, "its folder cannot be read"};
    if (target.throughLink)
        return Way{false, "it is reached through a symbolic link"};
    if (target.info.links > 1)
        return Way{false, "it has more than one hard link"};
    auto sticky = stickyForbids(target);
    if (!sticky)
        return chooseWay(target, &sticky.failure());
    if (sticky.value())
        return Way{false, "its folder is sticky and neither the folder nor the file is yours"};
    auto flags = hasOwnFlags(target.fd.get());
    if (!flags)
        return chooseWay(target, &flags.failure());
    if (flags.value())
        return Way{false, "it has flags (chattr) or attributes that a new file would not get"};
    return Way{true, {}};
}

// What the new file holds: `bytes` at `offset` among the old file's own bytes (copied from it,
// or written from `file` when the caller read it whole), or (whole) nothing but `bytes`.
struct Content {
    std::int64_t offset = 0;
    std::span<const std::uint8_t> oldBytes;
    std::span<const std::uint8_t> bytes;
    bool whole = false;
    std::span<const std::uint8_t> file;
    // What the save read, at readAt: the file must still hold it when it changes.
    std::span<const std::uint8_t> read;
    std::int64_t readAt = 0;
};

Status writeContent(const SaveTarget& target, int to, const Content& content)
{
    if (content.whole)
        return writeAt(to, content.bytes, 0);
    const std::int64_t end = content.offset + static_cast<std::int64_t>(content.bytes.size());
    const auto rest = [&](std::int64_t from, std::int64_t length) {
        if (content.file.empty())
            return copyAt(target.fd.get(), to, from, length);
        return writeAt(
            to, content.file.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(length)), from);
    };
    if (auto before = rest(0, content.offset); !before)
        return before;
    if (auto written = writeAt(to, content.bytes, content.offset); !written)
        return written;
    return rest(end, target.info.size - end);
}

const DocumentError Changed{"it changed while it was being saved", ChangedWhileSaving};

// Whether the opened file holds still what the save read: the bytes read, then its length,
// its modification time and (`changeToo`) change time. The bytes are compared block by block,
// so a write that lands among blocks already compared is seen by the times looked at after
// them. The change time moves with a rename or a link of the file too, so it is left out once
// the save has renamed it.
Expected<bool> stillAsRead(const SaveTarget& target, const Content& content, bool changeToo = true)
{
    if (!content.read.empty()) {
        auto holds = holdsAt(target.fd.get(), content.read, content.readAt);
        if (!holds || !holds.value())
            return holds;
    }
    sys::Info now;
    if (sys::fstat(target.fd.get(), &now, true) != 0)
        return failed(errno);
    return now.size == target.info.size && now.modifiedNs == target.info.modifiedNs &&
           (!changeToo || now.changedNs == target.info.changedNs);
}

// A failed look at the name stops the save: it is no reason to write in place.
DocumentError lookFailed(int error)
{
    return {reason(error), 0};
}

// After the save's own link or rename of the opened file: its new change time is the one to
// compare with, when nothing else of it moved.
Status ownNameChange(SaveTarget& target)
{
    sys::Info now;
    if (sys::fstat(target.fd.get(), &now, true) != 0)
        return lookFailed(errno);
    if (now.size == target.info.size && now.modifiedNs == target.info.modifiedNs)
        target.info.changedNs = now.changedNs;
    return Done{};
}

// The file is still the one opened, under its name, as the save read it; else nothing is
// written.
Status checkUnchanged(const SaveTarget& target, const Content& content)
{
    sys::Info named;
    if (sys::statAt(target.folder.get(), target.base.c_str(), &named, target.throughLink) != 0)
        return errno == ENOENT ? Changed : lookFailed(errno);
    if (!sys::sameFile(named, target.info))
        return Changed;
    auto still = stillAsRead(target, content);
    if (!still)
        return lookFailed(still.errorCode());
    if (!still.value())
        return Changed;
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

// Exchange is not to be had on this file system or kernel.
bool noExchange(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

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
Expected<Temporary> namedNewFile(const SaveTarget& target, Carry how, Write write, bool unnamed = true)
{
    auto made = makeTemporary(target.folder.get(), target.base, unnamed);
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
        if (auto named = nameTemporarily(file.fd.get(), target.folder.get(), target.base, file.name);
            !named) {
            // A kernel that will not name an unnamed file (linkat of an O_TMPFILE file refused
            // without /proc): a named one from the start.
            if (named.errorCode() == ENOENT)
                return namedNewFile(target, how, write, false);
            return named.failure();
        }
    return made;
}

Status copyForBackup(const SaveTarget& target, Backup& backup)
{
    auto made = namedNewFile(target, Carry::AsBackup,
                             [&](int fd) { return copyAt(target.fd.get(), fd, 0, target.info.size); });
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
        // The opened file has no name left: another file was renamed over it.
        if (linked.errorCode() == ENOENT)
            return Changed;
        if (!noHardLinks(linked.errorCode()))
            return missed(linked.failure(), report);
        noLinks = fileSystemOf(target.folder.get()) + " has no hard links, and a copy cannot be made: ";
    }
    auto copied = copyForBackup(target, backup);
    if (!copied)
        return missed({noLinks + copied.error(), copied.errorCode()}, report);
    return Done{};
}

// An older backup of the name a save's backup takes: exchanged with the new backup, it keeps
// the new one's temporary name until the save has written the file, and comes back when the
// save stops.
class OlderBackup {
public:
    OlderBackup(const SaveTarget& target, std::string backupName)
        : m_folder(target.folder.get()),
          m_backupName(std::move(backupName)),
          m_held(m_folder)
    {
    }
    ~OlderBackup() { putBack(); }
    OlderBackup(const OlderBackup&) = delete;
    OlderBackup& operator=(const OlderBackup&) = delete;

    const std::string& backupName() const { return m_backupName; }
    // Gives `backup` the backup's name; an older one there takes the name `backup` had.
    Status take(FolderName& backup)
    {
        if (sys::exchange(m_folder, backup.name(), m_folder, m_backupName.c_str()) == 0) {
            m_held.set(backup.name());
            backup.keep();
            return Done{};
        }
        // No older backup, or a file system that cannot exchange: a plain rename.
        if ((errno != ENOENT && !noExchange(errno)) ||
            sys::rename(m_folder, backup.name(), m_folder, m_backupName.c_str()) != 0)
            return failed(errno);
        backup.keep();
        return Done{};
    }
    // Back under its name, over the save's own backup.
    void putBack()
    {
        if (m_held.named() && sys::rename(m_folder, m_held.name(), m_folder, m_backupName.c_str()) == 0)
            m_held.keep();
    }
    // The save is done: it goes. False when it stays, a leftover for the next save.
    bool drop()
    {
        const bool gone = !m_held.named() || sys::unlink(m_folder, m_held.name()) == 0;
        m_held.keep();
        return gone;
    }

private:
    int m_folder;
    std::string m_backupName;
    FolderName m_held;
};

// Gives the backup its name, the older backup of that name held aside, only now, when nothing
// that may fail for want of room is left before the file changes.
Status nameBackup(Backup& backup, OlderBackup& older, SaveReport& report)
{
    if (auto taken = older.take(backup.name); !taken) {
        backup.name.remove();
        return missed(taken.failure(), report);
    }
    report.backupKept = true;
    report.backupName = older.backupName();
    return Done{};
}

// A backup that a stopped save named goes again: the older one comes back in its place.
void unnameBackup(const SaveTarget& target, OlderBackup& older, SaveReport& report)
{
    if (!report.backupKept)
        return;
    sys::unlink(target.folder.get(), older.backupName().c_str());
    older.putBack();
    report.backupKept = false;
    report.backupName.clear();
}

// The opened file, written by another program during the save and no longer under the
// file's name, kept: under `held` (a temporary name of the folder) or only open. It becomes
// the backup; when that fails, it stays under the temporary name, which the report gives.
void keepNewer(SaveTarget& target, FolderName& held, Backup& backup, OlderBackup& older, SaveReport& report)
{
    report.newerKept = true;
    // A backup that is the opened inode holds already what was written.
    if (backup.isLink && report.backupKept)
        return;
    const int folder = target.folder.get();
    if (!held.named()) {
        Backup copy(folder);
        if (auto copied = copyForBackup(target, copy); !copied) {
            report.newerKept = false;
            report.backupTrouble =
                "it was written during the save, and a copy of that cannot be kept: " + copied.error();
            return;
        }
        held.set(copy.name.name());
        copy.name.keep();
    }
    // Over a backup this save named, or an older one of that name.
    if (sys::rename(folder, held.name(), folder, older.backupName().c_str()) == 0) {
        report.backupName = older.backupName();
    } else {
        report.backupName = held.name();
    }
    held.keep();
    report.backupKept = true;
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
    if (backup.isLink)
        if (auto looked = ownNameChange(target); !looked)
            return looked;
    if (auto unchanged = checkUnchanged(target, content); !unchanged)
        return unchanged;
    OlderBackup older(target, target.backupName(options.BesideFirst));
    if (backup.ready())
        if (auto named = nameBackup(backup, older, report); !named)
            return named;
    // A backup named without a link of the opened file (a copy) leaves it as it was.
    const char* const base = target.base.c_str();
    bool exchanged = sys::exchange(folder, temporary.name.name(), folder, base) == 0;
    if (!exchanged && (!noExchange(errno) || sys::rename(folder, temporary.name.name(), folder, base) != 0)) {
        // The file, untouched, keeps one name (the old inode named as the backup would take
        // a write in place too), and an older backup comes back.
        const DocumentError why = failed(errno);
        unnameBackup(target, older, report);
        return why;
    }
    report.way = SaveReport::Way::Replaced;
    if (exchanged) {
        // The temporary's name holds what the file's name held: the opened file, or one that
        // another program put there during the save, which gets its name back.
        sys::Info held;
        if (sys::statAt(folder, temporary.name.name(), &held, false) == 0 &&
            !sys::sameFile(held, target.info)) {
            if (sys::exchange(folder, temporary.name.name(), folder, base) == 0) {
                unnameBackup(target, older, report);
                return Changed;
            }
            keepNewer(target, temporary.name, backup, older, report);
        } else {
            auto still = stillAsRead(target, content, false);
            if (!still || !still.value())
                keepNewer(target, temporary.name, backup, older, report);
        }
    } else {
        temporary.name.keep();
        auto still = stillAsRead(target, content, false);
        if (!still || !still.value()) {
            FolderName none(folder);
            keepNewer(target, none, backup, older, report);
        }
    }
    // The temporary's name (which holds the old file now) goes before the folder is flushed,
    // so that a power cut does not bring it back; and after the older backup, as a save's first
    // name is the last to go: a leftover older backup is found by it.
    if (older.drop())
        temporary.name.remove();
    else
        temporary.name.keep();
    // Until the folder is on disk, a power cut may bring back the old file.
    if (auto flushed = flushFolder(target); !flushed)
        report.trouble = flushed.error();
    return Done{};
}

// Writes the bytes of `to` from the first that differs from `from` to the last, at `offset` of
// the file, in one call: a save killed at any instant leaves all of them or none. The bytes
// between two changes are the read's, which the look just before has found in the file.
Status writeChanged(int fd, std::span<const std::uint8_t> from, std::span<const std::uint8_t> to,
                    std::int64_t offset)
{
    const auto first = std::mismatch(from.begin(), from.end(), to.begin()).first - from.begin();
    const auto last = std::mismatch(from.rbegin(), from.rend(), to.rbegin()).first - from.rbegin();
    const auto end = static_cast<std::ptrdiff_t>(from.size()) - last;
    if (first >= end)
        return Done{};
    return writeAt(fd, to.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(end - first)),
                   offset + static_cast<std::int64_t>(first));
}

// The changed bytes written into the file, then flushed; a copy of it first for the backup.
Status writeInPlace(SaveTarget& target, const Content& content, const SaveOptions& options,
                    SaveReport& report)
{
    Backup backup(target.folder.get());
    if (options.KeepBackup && !report.backupKept && report.backupTrouble.empty())
        if (auto prepared = prepareBackup(target, false, backup, report); !prepared)
            return prepared;
    OlderBackup older(target, target.backupName(options.BesideFirst));
    if (backup.ready()) {
        if (auto named = nameBackup(backup, older, report); !named)
            return named;
        if (auto flushed = flushFolder(target); report.backupKept && !flushed) {
            unnameBackup(target, older, report);
            return flushed;
        }
    }
    // Just before the write: a file written since the read is not written over.
    if (auto unchanged = checkUnchanged(target, content); !unchanged) {
        unnameBackup(target, older, report);
        return unchanged;
    }
    report.way = SaveReport::Way::InPlace;
    const Status written = writeChanged(target.fd.get(), content.oldBytes, content.bytes, content.offset);
    older.drop();
    if (!written) {
        std::string why = written.error() + "; it may hold part of the changes";
        if (report.backupKept)
            why += ", and the state from before is in \"" + report.backupName + "\"";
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
        const int code = replaced.failure().code;
        // The new file is the first the save makes in the folder.
        const sys::Call call = sys::lastFailure();
        const bool folderRefused = (call == sys::Call::OpenTemporary || call == sys::Call::Open) &&
                                   (code == EACCES || code == EPERM || code == EROFS);
        if (content.whole && folderRefused)
            return DocumentError{"its folder cannot be written (" + reason(code) +
                                     "): copy the state to a folder you can write to; nothing was written",
                                 FolderNotWritable};
        // Names the save gave the opened file and took again moved its change time.
        if (auto looked = ownNameChange(target); !looked)
            return looked.failure();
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

Expected<SaveReport> saveAt(SaveTarget& target, std::int64_t offset, std::span<const std::uint8_t> oldBytes,
                            std::span<const std::uint8_t> newBytes, const SaveOptions& options,
                            std::span<const std::uint8_t> file)
{
    if (oldBytes.size() != newBytes.size() || offset < 0 ||
        offset + static_cast<std::int64_t>(newBytes.size()) > target.info.size)
        return DocumentError{"the bytes to save do not fit the file"};
    // A file read whole that is not as long as it was when opened changed meanwhile.
    if (!file.empty() && file.size() != static_cast<std::size_t>(target.info.size))
        return DocumentError{"its length changed while it was being saved", ChangedWhileSaving};
    Content content{offset, oldBytes, newBytes, false, file, oldBytes, offset};
    if (!file.empty())
        content.read = file, content.readAt = 0;
    return save(target, content, options);
}

Expected<SaveReport> saveWhole(SaveTarget& target, std::span<const std::uint8_t> content,
                               const SaveOptions& options, std::span<const std::uint8_t> read)
{
    return save(target, {0, {}, content, true, {}, read, 0}, options);
}

Expected<SaveReport> saveUnchanged(SaveTarget& target)
{
    // No bytes to change are no bytes changed.
    return save(target, {}, {});
}

}  // namespace tessaril::fileio
