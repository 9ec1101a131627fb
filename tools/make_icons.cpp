// Writes the program's icon as PNG files, one per size, from the drawing in widgets/pictures.cpp.
// Usage: make_icons <folder> <size>...   (48 becomes tessaril-editor.png, any other size N
// tessaril-editor-N.png)
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "widgets/pictures.h"

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fputs("usage: make_icons <folder> <size>...\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 16) {
            std::fprintf(stderr, "make_icons: no icon of size '%s'\n", argv[i]);
            return 2;
        }
        const QString name = size == 48 ? QStringLiteral("tessaril-editor.png")
                                        : QStringLiteral("tessaril-editor-%1.png").arg(size);
        const QString path = folder.filePath(name);
        if (!tessaril::pictures::ProgramIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
