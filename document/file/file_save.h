#pragma once
// Saving a file so that nothing is ever lost: the new bytes are on disk before the save
// reports success, a save killed at any instant leaves the old file or the new one whole, and
// the file stays the same file.
//
// One function chooses the way. A save replaces the file through a new inode (a temporary in
// the same folder, written, flushed, checked to still hold the opened file's name, renamed
// over it, the folder flushed) when that loses nothing. Otherwise it writes the changed
// bytes into the file itself and flushes them: when the file has more than one link, is
// reached through a symbolic link, has inode flags (chattr) or attributes a new inode would not carry, when
// its folder cannot be read or is sticky and neither file nor folder ours, and when the
// temporary cannot be made, given all the file carries besides its bytes, or written, for a
// reason by which a replace cannot be done by design (a short table of errnos). Any other
// failure (a disk error, a failed look at the name) stops the save with the file untouched.
//
// Another program (an emulator) may write the file while it is saved: it truncates the file
// and writes it again, or renames a file of its own over it. Just before the rename, and
// before a write in place, the opened file is looked at again: its length, its modification
// and change times (in ns) and the bytes the save read. Changed, the save stops with nothing
// written (ChangedWhileSaving). The new file takes the name by exchanging the two names
// (RENAME_EXCHANGE); the temporary's name then holds what the file's name held. Not the
// opened file (a file renamed over it), the two are exchanged back and the save stops as
// changed. The opened file written meanwhile is kept as the backup, and the report says so
// (newerKept). Where the names cannot be exchanged (Windows among them), the opened file is looked at after
// the rename and kept the same way, as a copy. A write in place writes the changed bytes in one call, from
// the first to the last, right after the look has found the read's bytes between them in the file; written
// run by run, a save killed between two runs would leave part.
//
// A backup, when asked for, is named NAME.bak (or NAME.1.bak, see SaveOptions) before the
// file changes: the old inode itself when the file is replaced and the file system has hard
// links, else a flushed copy with the file's owner, mode and ACL. An older backup of that
// name stays under a temporary name until the file has its new bytes, and is put back when
// the save stops.

#include <cstdint>
#include <span>
#include <string>

#include "document/expected.h"
#include "document/file/file_open.h"

namespace tessaril::fileio {

struct SaveOptions {
    // Keep the file as it stands beside it as NAME.bak, replacing an older one. A backup
    // that cannot be made does not stop the save; the report says why.
    bool KeepBackup = false;
    // Any backup of this save, asked for or kept because the file changed meanwhile, goes to
    // NAME.1.bak: NAME.bak holds the first backup of this run and stays.
    bool BesideFirst = false;
};

// How a save went.
struct SaveReport {
    enum class Way {
        Replaced,  // a new file took the name
        InPlace,   // the changed bytes were written into the file
        Unchanged  // the file already held the bytes: nothing was written, they were flushed
    };
    Way way = Way::Unchanged;
    std::string wayReason;    // why in place, in plain words
    bool backupKept = false;  // backupName holds the file as it stood before this save
    std::string backupName;   // in the file's folder: NAME.bak or NAME.1.bak
    // Another program wrote the file during the save, after its read: the file holds this
    // save's bytes, and what the other program wrote is backupName.
    bool newerKept = false;
    std::string backupTrouble;  // why no backup was kept, when one was asked for
    std::string trouble;        // the new bytes are in place, but making them permanent failed
};

// Replaces the bytes at `offset` of the file (which hold `oldBytes`) by `newBytes` of the same
// length; every other byte stays the file's own. Memory does not grow with the file: the
// rest reaches a new file by copy_file_range or in bounded blocks. A caller that read the
// whole file under the lock gives it as `file`, and a new file is written from it instead.
Expected<SaveReport> saveAt(SaveTarget& target, std::int64_t offset, std::span<const std::uint8_t> oldBytes,
                            std::span<const std::uint8_t> newBytes, const SaveOptions& options,
                            std::span<const std::uint8_t> file = {});
// Makes `content`, of any length, the whole file, always by a replace. Where a replace
// would lose something it refuses and says why; nothing is written.
// `read`, when given, is the whole file as the save read it: the file must still hold it.
Expected<SaveReport> saveWhole(SaveTarget& target, std::span<const std::uint8_t> content,
                               const SaveOptions& options, std::span<const std::uint8_t> read = {});
// The save of a file that holds already what it would write: nothing is written, the file's
// data are only flushed, so that they are on disk when the save reports success.
Expected<SaveReport> saveUnchanged(SaveTarget& target);

}  // namespace tessaril::fileio
