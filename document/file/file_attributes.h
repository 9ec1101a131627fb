#pragma once
// What a file carries besides its bytes, given to a new file that takes its place or keeps
// a copy of it: owner and group, extended attributes (ACLs among them), mode; and the flags
// that no new file gets.

#include "document/expected.h"
#include "document/file/file_system.h"

namespace tessaril::fileio {

enum class Carry {
    Exactly,  // all of it, or the error: a file that will take the old one's place
    AsBackup  // a copy of it: the owner and group where they can be kept, see below
};

// Gives `to` the owner and group, the extended attributes and the mode of `from` (described
// by `info`), and no attribute that `from` lacks, such as an ACL inherited from the folder.
// As a backup, where the owner or the group cannot be given the saver keeps the copy, its
// group bits are cut to the "other" bits when the group is not the file's, and set-id bits
// are left out: nobody may read more of a backup than of the file.
Status carryAttributes(int from, int to, const sys::Info& info, Carry how);

// True when the file has flags (chattr: append-only, no copy-on-write, no dump...; the hidden
// or system attribute) that a new file would not get. A file system without flags has none.
Expected<bool> hasOwnFlags(int fd);

}  // namespace tessaril::fileio
