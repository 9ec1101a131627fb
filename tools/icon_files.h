#pragma once
// The icon files that are installed beside the scalable icon, one PNG per size: the program's
// 16-pixel drawing in whole pixels at the small sizes, where it is sharper than any rendering
// of the vectors, and the vector drawing rendered at the large ones.

#include <QImage>
#include <QString>

namespace tessaril::icon_files {

// Up to three times its size the drawing still reads as pixel art; 48 is also the window's
// own icon size, which the About window shows.
inline constexpr int LargestPixelSize = 48;

QString FileName(int size);  // tessaril-editor-SIZE.png
// The vector drawing at `size` x `size` pixels; a null image if the file is no drawing.
QImage RenderVectors(const QString& svgPath, int size);
// What the file of `size` holds.
QImage Icon(const QString& svgPath, int size);

}  // namespace tessaril::icon_files
