#pragma once
// Opening a state file for a load or a save. The system follows symbolic links, so that its
// protections (fs.protected_symlinks) apply; the type is checked through a handle that only
// looks (sys::PathOnly) before the file is opened for reading, so that a device or a FIFO is
// never opened at all. A save also opens the folder that names the file and takes the name
// from it, and holds an advisory lock on the file for as long as the target lives.

#include <cstdint>
#include <string>
#include <vector>

#include "document/expected.h"
#include "document/file/file_io.h"
#include "document/file/file_system.h"

namespace tessaril::fileio {

// The backups of the file `name` (a path or a name in a folder) beside it: NAME.bak, the
// first one a run of the editor makes, and NAME.1.bak, any later one of the same run.
inline std::string BackupOf(const std::string& name, bool later = false)
{
    return name + (later ? ".1.bak" : ".bak");
}

// Which file a read saw: the volume and the file's number on it (a device and an inode, or a
// volume's serial number and a file index), its length and the time of the last change of its
// bytes.
struct Identity {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;

    static Identity Of(const sys::Info& info)
    {
        return {info.volume, info.index, info.size, info.modifiedNs};
    }
    friend bool operator==(const Identity&, const Identity&) = default;
};

// What a read of a file saw: which file it was, and the bytes that a save of it reads and
// writes. A load keeps it for the save, which compares it with what the file holds then.
struct Snapshot {
    Identity File;  // the file the name reached
    std::vector<std::uint8_t> Bytes;
    bool ThroughLink = false;  // the name was a symbolic link
};

// How a file was opened, or why it was not.
struct OpenedFile {
    enum class Refusal { None, Failed, Folder, NotRegular };
    Descriptor fd;
    sys::Info info;  // with the times
    Refusal refusal = Refusal::None;
    int error = 0;  // errno when Failed
};

// Opens `name` in `folder` (sys::CurrentFolder: a path) with `flags` (sys::OpenFlag) once a
// handle that only looks has shown a regular file; whatever else is refused without being opened.
OpenedFile openRegular(int folder, const std::string& name, unsigned flags);

// The file a save writes, open for reading and writing and locked, and the folder its name
// is in.
struct SaveTarget {
    std::string base;  // the name within the folder
    Descriptor folder;
    bool folderReadable = false;  // false: only a handle that looks (no flush, no listing)
    bool throughLink = false;     // the name is a symbolic link that the kernel followed
    Descriptor fd;
    sys::Info info;  // with the times, as the save's read saw them

    Identity identity() const { return Identity::Of(info); }
    // The name of its backup in the same folder (BackupOf).
    std::string backupName(bool later = false) const { return BackupOf(base, later); }
};

// Refusals come back as reasons: "it is a folder", "it is not a regular file",
// "it is read-only", "permission denied", "it is in use".
Expected<SaveTarget> openForSave(const std::string& fileName);

// A state file opened for reading, once it has shown itself a regular file (openRegular), with
// which file it is (its length among that). A refusal is the sentence that follows the file's
// name: "cannot be opened: ...", "is a folder", "is not a regular file".
struct ReadableFile {
    Descriptor fd;
    Identity identity;
};
Expected<ReadableFile> openForLoad(const std::string& fileName);

// Whether the name is a symbolic link, looked at without following it.
Expected<bool> isSymbolicLink(const std::string& fileName);
// The file a symbolic link reaches, as a path: its text, taken from the link's folder when it
// is relative; the link's own name when it cannot be read.
std::string linkTargetOf(const std::string& fileName);
// Whether a regular file is at the path.
bool isRegularFile(const std::string& path);

}  // namespace tessaril::fileio
