#pragma once
// Loading and writing a save state: one read of the bytes the editor knows, and a save that
// is on disk when it reports success and leaves the old file or the new one whole.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/character_record.h"
#include "document/expected.h"
#include "document/file/file_open.h"
#include "document/file/file_save.h"
#include "document/formats/state_formats.h"
#include "document/grants.h"
#include "document/layout.h"

namespace tessaril {

// The party-wide values as the texts of the fields that show them.
struct PartyTexts {
    std::string Money;
    std::string Steps;
    std::string Hours;
    std::string Minutes;
    std::string Seconds;
    std::array<std::string, layout::BattleHP.count> BattleHP;
    std::array<std::string, layout::BattleMP.count> BattleMP;
    std::array<std::string, layout::BattleTimer.count> BattleTimer;
    std::array<std::string, layout::EnemyHP.count> EnemyHP;
    std::string Morph;
    std::string Coarl;

    friend bool operator==(const PartyTexts&, const PartyTexts&) = default;
};

struct LoadedState {
    CharacterSlots Slots;
    PartyTexts Party;
    // The clothes byte, when the clothes list has an entry for it (the entry's id); nothing
    // otherwise, and the list is then left as it is.
    std::optional<std::uint8_t> LockeClothes;
    // The file as the load read it: which file, and the bytes that a save of it reads, compares
    // and writes (the values' part of work RAM, in every form).
    // Left empty by ReadState, which reads no file.
    fileio::Snapshot Snapshot;
};

struct SaveRequest {
    CharacterSlots Slots;
    PartyTexts Party;
    std::optional<std::uint8_t> LockeClothes;  // the id of the clothes entry shown; nothing: not written
    GrantChoices Grants;
};

// Reads a save state of any form the editor knows (formats/state_formats.h) whole, in one
// pass. Fails, naming the file and the
// reason, when it cannot be read, is not a regular file (never waiting on a FIFO or a
// device), is no save state the editor knows or a damaged one, or is too short to hold
// every value.
// Of an archive of several states, `entry` names the one to read (SaveStateEntries); empty,
// the newest.
Expected<LoadedState> LoadSaveState(const std::string& fileName, const std::string& entry = {});
// The states a file holds when it is an archive of several, in its order, with the times the
// emulator wrote them; empty for a file of one state, or one that cannot be read.
std::vector<formats::StateEntry> SaveStateEntries(const std::string& fileName);
// The values in work RAM (at least layout::RequiredLength bytes of it).
LoadedState ReadState(std::span<const std::uint8_t> workRam);
// The step of LoadSaveState after its read, on bytes in memory: recognises the form and reads
// the values, or refuses with the load's message, naming fileName. Snapshot is left empty.
Expected<LoadedState> ParseSaveState(std::span<const std::uint8_t> bytes, const std::string& fileName);

struct SaveOptions {
    // Keep the file as it stood before this save beside it, as NAME.bak, replacing an older
    // one. A backup that cannot be made does not stop the save; the report says why. A file
    // that is not the one `Loaded` saw (another inode, length or time) gets a backup anyway.
    bool KeepBackup = false;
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
    // When Failed; after SaveAndReload also when the saved file could not be read back.
    std::string Error;
    std::optional<LoadedState> Reloaded;  // SaveAndReload: what the file now holds

    bool ok() const { return Result == Outcome::Saved; }
    const std::string& error() const { return Error; }
};

// Checks every text, reads the bytes a save may change as the file holds them now, compares
// them with what was loaded, applies all changes to them in memory and writes them back in
// the file's own form (document/file/file_save.h says how). A state that is not compressed
// keeps its length, owner, mode, links and attributes, and only the changed bytes are
// written. A compressed one is written whole as a new file that takes the file's name, with
// its owner, mode and attributes; where that would lose something (a second link, a symbolic
// link, inode flags), it is refused. Reports success only once the bytes are on disk. A
// refused save (a text that does not fit, a file that cannot be written) writes nothing and
// keeps no backup.
SaveResult WriteSaveState(const std::string& fileName, const SaveRequest& request,
                          const SaveOptions& options = {});
// A save followed by a load of the same file: Reloaded is what the file now holds.
SaveResult SaveAndReload(const std::string& fileName, const SaveRequest& request,
                         const SaveOptions& options = {});
// The in-memory part of the save on work RAM (at least layout::RequiredLength bytes of it):
// refuses a text that does not fit its field, and then changes nothing.
Status ApplySave(std::span<std::uint8_t> workRam, const SaveRequest& request);

}  // namespace tessaril
