#pragma once
// The sentences a refused file gets, after its name.

#include <cstddef>
#include <string>

#include "document/expected.h"

namespace tessaril::formats {

inline DocumentError notAState()
{
    return {"is not a save state of an emulator the editor knows"};
}

// A file that is of a known form but damaged, or built in a way no emulator builds it.
inline DocumentError unreadable(const std::string& problem)
{
    return {"cannot be read as a save state: " + problem};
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
