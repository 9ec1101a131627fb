#pragma once
// Saving a file whose first bytes change and whose length does not, so that nothing is ever
// lost: the new bytes are on disk before the save reports success, a save killed at any
// instant leaves the old file or the new one whole, and the file stays the same file.
//
// The save replaces the file through a new inode (a temporary in the same folder, written,
// flushed, renamed over the file, the folder flushed) when that loses nothing. Otherwise it
// writes the changed bytes into the file itself and flushes them: when the file has more
// than one link, when the folder forbids the temporary or the rename (read-only; sticky and
// neither file nor folder ours), and when the temporary cannot be made or given all the file
// carries besides its bytes (owner and group, extended attributes and ACLs, mode) or cannot
// be written (a full disk: writing in place needs no new block).

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "document/expected.h"
#include "document/file/file_io.h"

namespace tessaril::fileio {

// How a file was opened for reading or saving, or why it was not.
struct OpenedFile {
    enum class Refusal { None, Failed, Folder, NotRegular };
    Descriptor fd;
    struct stat info {};
    Refusal refusal = Refusal::None;
    int error = 0;  // errno when Failed
};

// Opens without waiting (a FIFO would block the caller for ever in a plain open) and then
// refuses, closed again, whatever is not a regular file.
OpenedFile openRegular(const std::string& path, int flags);

// The file a save writes: the canonical path (a symbolic link is saved through), open for
// reading and writing.
struct SaveTarget {
    std::string path;
    std::string folder;
    std::string base;  // the name within the folder
    Descriptor fd;
    struct stat info {};
};

// Refusals come back as reasons: "it is a folder", "it is not a regular file",
// "it is read-only", "permission denied".
Expected<SaveTarget> openForSave(const std::string& fileName);

struct HeadSave {
    // Before the save changes the file, keep the file as it stands beside it as NAME.bak,
    // replacing an older one. A backup that cannot be made does not stop the save; why goes
    // to standard error.
    bool KeepBackup = false;
};

// Replaces the first oldHead.size() bytes of the file (which hold `oldHead`) by `newHead`
// of the same length; every later byte stays the file's own. Memory does not grow with the
// file: the rest reaches a new file by copy_file_range or in bounded blocks.
Status saveHead(SaveTarget& target, std::span<const std::uint8_t> oldHead,
                std::span<const std::uint8_t> newHead, const HeadSave& options);

// The name a save of the file `base` gives its temporaries in the folder: short whatever
// the length of `base`, recognisable, carrying the saving process's id so that a later save
// of the same file can tell and remove the leftovers of a save that was killed.
std::string temporaryName(const std::string& base, pid_t pid, unsigned serial);
// True when `name` is a temporary of a save of `base`; `pid` is then the saving process.
bool isTemporaryOf(const std::string& base, const std::string& name, pid_t& pid);

}  // namespace tessaril::fileio
