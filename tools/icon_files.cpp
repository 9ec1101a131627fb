/*
 * Chooses the picture for each icon size: the pixel drawing up to LargestPixelSize, the rendered
 * vector file above it; FileName names each PNG.
 */
#include "tools/icon_files.h"

#include <QPainter>
#include <QSvgRenderer>

#include "widgets/pictures.h"

namespace tessaril::icon_files {

QString FileName(int size)
{
    return QStringLiteral("tessaril-editor-%1.png").arg(size);
}

QImage RenderVectors(const QString& svgPath, int size)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return {};
    // Painted in premultiplied form from a transparent start, then converted to straight ARGB32 at
    // the end.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage Icon(const QString& svgPath, int size)
{
    return size <= LargestPixelSize ? pictures::ProgramIcon(size) : RenderVectors(svgPath, size);
}

}  // namespace tessaril::icon_files
