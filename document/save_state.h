#pragma once
// Loading and writing a save state: one read of the bytes the editor knows, and a save that
// is on disk when it reports success and leaves the old file or the new one whole.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/expected.h"
#include "document/file/file_open.h"
#include "document/file/file_save.h"
#include "document/formats/state_formats.h"
#include "document/game_state.h"
#include "document/layout.h"

namespace tessaril {

// A state as a load found it: its values, its form, and what a save compares.
struct LoadedState : GameState {
    formats::Form Form;
    // The file as the load read it: which file, and the bytes that a save of it reads, compares
    // and writes (the values' part of work RAM, in every form).
    // Left empty by ParseSaveState, which reads no file.
    fileio::Snapshot Snapshot;
};

// Reads a save state of any form the editor knows (formats/state_formats.h) whole, in one
// pass. Fails, naming the file and the reason, when it cannot be read, is not a regular file
// (never waiting on a FIFO or a device), is no save state the editor knows or a damaged one,
// or is too short to hold every value.
// Of an archive of several states, `entry` names the one to read (SaveStateEntries); empty,
// the newest.
Expected<LoadedState> LoadSaveState(const std::string& fileName, const std::string& entry = {});
// The states a file holds when it is an archive of several, in its order, with the times the
// emulator wrote them; empty for a file of one state, or one that cannot be read.
std::vector<formats::StateEntry> SaveStateEntries(const std::string& fileName);
// The step of LoadSaveState after its read, on bytes in memory: recognises the form and reads
// the values, or refuses with the load's message, naming fileName. Snapshot is left empty.
Expected<LoadedState> ParseSaveState(std::span<const std::uint8_t> bytes, const std::string& fileName);

struct SaveOptions {
    // Keep the file as it stood before this save beside it, as NAME.bak (NAME.1.bak when
    // FirstBackupMade), replacing an older one of that name only once the save succeeds. A backup that cannot
    // be made does not stop the save; the report says why. A file that is not the one `Loaded` saw (another
    // inode, length or time) gets a backup anyway.
    bool KeepBackup = false;
    // This run has made NAME.bak already: it stays, and a backup of this save goes beside it
    // as NAME.1.bak.
    bool FirstBackupMade = false;
    // What the load (or the last save's read-back) saw. A save whose file no longer holds
    // those bytes writes nothing and reports the file changed; without it nothing is compared.
    std::optional<fileio::Snapshot> Loaded;
    // Of an archive of several states, the one the load read (empty: the newest); the save
    // rewrites that one and keeps the others as they are.
    std::string Entry{};
};

// What a save did.
struct SaveResult {
    enum class Outcome {
        Saved,    // Report says how
        Changed,  // the file does not hold what was loaded: nothing was written
        Failed    // Error names the file and says why
    };
    Outcome Result = Outcome::Failed;
    fileio::SaveReport Report;
    // When Changed: what the file holds now. A save given it as Loaded writes over it.
    fileio::Snapshot Found;
    // When Changed because the name is now a symbolic link, or reaches another file through
    // one: the file it reaches, whatever the bytes hold.
    std::string LinkTarget;
    // When Failed; after SaveAndReload also when the saved file could not be read back.
    std::string Error;
    std::optional<LoadedState> Reloaded;  // SaveAndReload: what the file now holds
    // When Saved: what the save left in the file, as a load sees it. A later save given it as
    // Loaded asks when the file holds anything else.
    fileio::Snapshot Written;
    // SaveAndReload: the read-back is not what the save wrote. Another program (an emulator)
    // saved right after the save; Reloaded is its state.
    bool ChangedAfterSave = false;

    bool ok() const { return Result == Outcome::Saved; }
    const std::string& error() const { return Error; }
};

// Checks every value, reads the bytes a save may change as the file holds them now, compares
// them with what was loaded, applies all changes to them in memory and writes them back in
// the file's own form (document/file/file_save.h says how). A state that is not compressed
// keeps its length, owner, mode, links and attributes, and only the changed bytes are
// written. A compressed one is written whole as a new file that takes the file's name, with
// its owner, mode and attributes; where that would lose something (a second link, a symbolic
// link, inode flags), it is refused. Reports success only once the bytes are on disk. A
// refused save (a value that does not fit, a file that cannot be written) writes nothing and
// keeps no backup.
SaveResult WriteSaveState(const std::string& fileName, const SaveRequest& request,
                          const SaveOptions& options = {});
// A save followed by a load of the same file: Reloaded is what the file now holds, and
// ChangedAfterSave says when that is not what the save wrote.
SaveResult SaveAndReload(const std::string& fileName, const SaveRequest& request,
                         const SaveOptions& options = {});
}  // namespace tessaril
