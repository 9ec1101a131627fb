#pragma once
// File names between Qt and the file layer: the file system's own bytes on Linux (what
// QFile::encodeName gives, whatever the locale), UTF-8 on Windows, where the file layer turns
// them into UTF-16 names (the local code page of Windows cannot hold every name). The command
// line comes in the same form: on Windows main() takes it from the wide command line.

#include <QFile>
#include <QString>
#include <string>

namespace tessaril {

inline std::string NativePath(const QString& path)
{
#ifdef _WIN32
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

inline QString FromNativePath(const std::string& path)
{
#ifdef _WIN32
    return QString::fromStdString(path);
#else
    return QFile::decodeName(path.c_str());
#endif
}

}  // namespace tessaril
