#pragma once
// The program's version, stated once: the build passes CMake's project version in.

#include <QString>

namespace tessaril {

inline constexpr const char* Version = TESSARIL_VERSION;

// The main window's caption, which the About window's credits repeat:
// "Tessaril Save State Editor v1.0".
inline QString EditorCaption()
{
    return QStringLiteral("Tessaril Save State Editor v" TESSARIL_VERSION);
}

}  // namespace tessaril
