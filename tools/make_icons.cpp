// Writes the program's icon as PNG files, one per size, named tessaril-editor-SIZE.png: the
// pixel drawing of widgets/pictures.cpp at the small sizes, the vector drawing above.
// Usage: make_icons <vector drawing> <folder> <size>...
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "tools/icon_files.h"

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fputs("usage: make_icons <vector drawing> <folder> <size>...\n", stderr);
        return 2;
    }
    const QString svg = QString::fromLocal8Bit(argv[1]);
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 16) {
            std::fprintf(stderr, "make_icons: no icon of size '%s'\n", argv[i]);
            return 2;
        }
        const QImage icon = tessaril::icon_files::Icon(svg, size);
        if (icon.isNull()) {
            std::fprintf(stderr, "make_icons: %s is no vector drawing\n", argv[1]);
            return 1;
        }
        const QString path = folder.filePath(tessaril::icon_files::FileName(size));
        if (!icon.save(path, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
