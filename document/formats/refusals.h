#pragma once
// The sentences a refused file gets, after its name.

#include <cstddef>
#include <string>
#include <string_view>

#include "document/expected.h"

namespace tessaril::formats {

inline DocumentError notAState()
{
    return {"is not a save state of an emulator the editor knows"};
}

// What a player reads first of a file that is of a known form but damaged, cut short, or
// built in a way no emulator builds it; the details follow for whoever looks further.
inline constexpr std::string_view Damaged = "is damaged or cut short: save the state again in the emulator";

inline DocumentError unreadable(const std::string& problem)
{
    return {std::string(Damaged) + ". In detail: " + problem};
}

// A refusal with the name of the backup a save of the editor kept beside the file, when it is
// of a damaged state: the player can go back to it.
inline std::string withBackup(const std::string& refusal, const std::string& backup)
{
    if (refusal.compare(0, Damaged.size(), Damaged) != 0)
        return refusal;
    return std::string(Damaged) + "; \"" + backup + "\" holds the earlier state" +
           refusal.substr(Damaged.size());
}

// A known form of a version the editor does not know.
inline DocumentError otherVersion(const std::string& what, const std::string& version,
                                  const std::string& known)
{
    return {"is " + what + " of " + version + "; the editor knows " + known + " only"};
}

inline std::string mebibytes(std::size_t bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace tessaril::formats
