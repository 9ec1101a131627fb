#include "widgets/pictures.h"

#include <QBitmap>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <map>

#include "widgets/fonts.h"

namespace tessaril::pictures {

namespace {

const QColor MaskGreen(0, 255, 0);
const QColor PanelBlue(48, 64, 144);
const QColor TitleBlue(96, 112, 192);

using PixelRows = std::array<const char*, 16>;

// Paints a 16 x 16 pixel drawing: each character picks a colour from `colours`; characters
// without one are left as they are.
void paintPixels(QImage& image, const PixelRows& rows, const std::map<char, QColor>& colours)
{
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16 && rows[y][x] != '\0'; ++x)
            if (const auto it = colours.find(rows[y][x]); it != colours.end())
                image.setPixelColor(x, y, it->second);
}

QPixmap maskedGreen(const QImage& image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(pixmap.createMaskFromColor(MaskGreen));
    return pixmap;
}

// A white glove pointing right: o outline, w white, g its shade.
// clang-format off
const PixelRows Hand = {
    "................",
    "................",
    "................",
    "................",
    "....ooo.........",
    "...owwwoooooooo.",
    ".oowwwwwwwwwwwwo",
    "owwowwwwgggggggo",
    "owgowwwwoooooooo",
    "owgowwwwwwwwo...",
    "owgowwwwggggo...",
    "owgowwwwooooo...",
    "owgowwwwwwwo....",
    "owwowwwgggo.....",
    ".ooooooooo......",
    "................",
};
// clang-format on

QImage handImage(const QColor& background)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(background);
    paintPixels(image, Hand,
                {{'o', QColor(0, 0, 0)}, {'w', QColor(255, 255, 255)}, {'g', QColor(176, 184, 208)}});
    return image;
}

// Head-and-shoulders glyphs: o outline, h hair or helmet, H its shade, s skin, S its shade,
// e eye, c clothes, C their shade.
// clang-format off
const PixelRows ShortHair = {
    "................",
    ".....oooooo.....",
    "....ohhhhhho....",
    "...ohhhhhhhho...",
    "..ohhhhhhhhhho..",
    "..ohhssssssHho..",
    "..ohssssssssho..",
    "..oHseSsseSsHo..",
    "..oHssssssssHo..",
    "...oHssSSssHo...",
    "....osssssso....",
    "....ooSssSoo....",
    "...occoSSocco...",
    "..occcccccccco..",
    ".occcCccccCccco.",
    ".occcCccccCccco.",
};
// clang-format on

// clang-format off
const PixelRows LongHair = {
    "................",
    ".....oooooo.....",
    "....ohhhhhho....",
    "...ohhhhhhhho...",
    "..ohhhhhhhhhho..",
    "..ohhssssssHho..",
    "..ohssssssssho..",
    "..ohseSsseSsho..",
    "..ohsssssssshho.",
    ".ohhhssSSsshhho.",
    ".ohhhHssssHhhho.",
    ".ohhhhoSSohhhho.",
    ".ohhocoSSocohho.",
    "..ooccccccccoo..",
    ".occcCccccCccco.",
    ".occcCccccCccco.",
};
// clang-format on

// clang-format off
const PixelRows Helmet = {
    "................",
    "......oooo......",
    "....oohhhhoo....",
    "...ohhhhhhhho...",
    "..ohhhhhhhhhho..",
    "..ohhhhhhhhhho..",
    "..oHHHHHHHHHHo..",
    "..oHssssssssHo..",
    "..oHseSsseSsHo..",
    "..oHssssssssHo..",
    "...oHssSSssHo...",
    "....ooSssSoo....",
    "...occoSSocco...",
    "..occcccccccco..",
    ".occcCccccCccco.",
    ".occcCccccCccco.",
};
// clang-format on

struct Portrait {
    const PixelRows* rows;
    QColor hair;
    QColor clothes;
    QColor skin;
};

const QColor Fair(248, 208, 168);
const QColor Tan(216, 168, 120);

// Images 1..16 of the image list (16 is not used by any tab).
const std::array<Portrait, 16> Portraits = {{
    {&LongHair, QColor(64, 176, 128), QColor(200, 48, 64), Fair},
    {&ShortHair, QColor(120, 120, 168), QColor(48, 96, 200), Fair},
    {&Helmet, QColor(96, 96, 104), QColor(40, 48, 112), Tan},
    {&Helmet, QColor(40, 40, 48), QColor(80, 80, 88), Tan},
    {&ShortHair, QColor(232, 200, 80), QColor(56, 80, 176), Fair},
    {&ShortHair, QColor(240, 216, 112), QColor(224, 120, 40), Tan},
    {&LongHair, QColor(232, 224, 176), QColor(104, 136, 120), Fair},
    {&ShortHair, QColor(232, 232, 232), QColor(136, 96, 56), Tan},
    {&LongHair, QColor(248, 184, 72), QColor(216, 80, 152), Fair},
    {&LongHair, QColor(192, 192, 208), QColor(32, 32, 40), Fair},
    {&Helmet, QColor(248, 248, 248), QColor(152, 72, 184), Fair},
    {&LongHair, QColor(72, 104, 56), QColor(152, 112, 64), Tan},
    {&Helmet, QColor(176, 72, 200), QColor(216, 176, 48), Fair},
    {&ShortHair, QColor(244, 244, 255), QColor(136, 184, 232), Fair},
    {&ShortHair, QColor(64, 64, 72), QColor(200, 160, 48), Tan},
    {&ShortHair, QColor(160, 160, 160), QColor(112, 112, 112), QColor(200, 200, 200)},
}};

QImage portraitImage(const Portrait& p)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(MaskGreen);
    paintPixels(image, *p.rows,
                {{'o', QColor(24, 16, 16)},
                 {'h', p.hair},
                 {'H', p.hair.darker(140)},
                 {'s', p.skin},
                 {'S', p.skin.darker(125)},
                 {'e', QColor(24, 24, 64)},
                 {'c', p.clothes},
                 {'C', p.clothes.darker(150)}});
    return image;
}

// The program's icon: a floppy disk with the save crystal on its label. o outline, b disk,
// m shutter, M its shade, w label, d crystal edge, c its light, a its face, t its shade.
// clang-format off
const PixelRows FloppyWithCrystal = {
    "oooooooooooooo..",
    "obbmmmmmmmmbbbo.",
    "obbmmmmmbbmbbbbo",
    "obbmmmmmbbmbbbbo",
    "obbmmmmmbbmbbbbo",
    "obbMMMMMMMMbbbbo",
    "obbbbbbbbbbbbbbo",
    "obwwwwwwwwwwwwbo",
    "obwwwddddddwwwbo",
    "obwwdcacaatdwwbo",
    "obwwddddddddwwbo",
    "obwwwdcaatdwwwbo",
    "obwwwwdatdwwwwbo",
    "obwwwwwddwwwwwbo",
    "obwwwwwwwwwwwwbo",
    "oooooooooooooooo",
};
// clang-format on

// The save crystal: a cut gem, drawn into a square of `size` pixels.
QPolygonF gemOutline(double size)
{
    const double s = size;
    return QPolygonF({QPointF(s * 0.50, s * 0.04), QPointF(s * 0.92, s * 0.38), QPointF(s * 0.50, s * 0.96),
                      QPointF(s * 0.08, s * 0.38)});
}

}  // namespace

QImage ProgramIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QImage art(16, 16, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    paintPixels(art, FloppyWithCrystal,
                {{'o', QColor(16, 20, 48)},
                 {'b', QColor(44, 64, 150)},
                 {'m', QColor(200, 204, 214)},
                 {'M', QColor(140, 144, 160)},
                 {'w', QColor(250, 248, 236)},
                 {'d', QColor(10, 40, 90)},
                 {'c', QColor(200, 255, 255)},
                 {'a', QColor(40, 200, 220)},
                 {'t', QColor(20, 80, 160)}});
    // Each drawing pixel becomes a square of whole pixels, centred; a size that is no multiple
    // of 16 (24) gets the largest whole scale with a clear margin round it.
    const int scale = std::max(1, size / 16);
    const int margin = (size - 16 * scale) / 2;
    // Nearest-neighbour scaling by a whole factor repeats each pixel exactly.
    const QImage scaled = art.scaled(16 * scale, 16 * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(margin, margin, scaled);
    painter.end();
    return image;
}

QPixmap WindowIcon()
{
    return QPixmap::fromImage(ProgramIcon(48));
}

QIcon ProgramIconSet()
{
    QIcon icon;
    for (const int size : ProgramIconSizes)
        icon.addPixmap(QPixmap::fromImage(ProgramIcon(size)));
    return icon;
}

QIcon AboutIcon()
{
    // Only colours of the classic 16-colour palette, no smoothing.
    const QColor navy(0, 0, 128), teal(0, 128, 128), aqua(0, 255, 255), white(255, 255, 255), blue(0, 0, 255),
        yellow(255, 255, 0);
    QIcon icon;
    for (const int size : {32, 16}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        const QPolygonF gem = gemOutline(size);
        const double s = size;
        p.setPen(Qt::NoPen);
        p.setBrush(teal);
        p.drawPolygon(gem);
        p.setBrush(aqua);
        p.drawPolygon(QPolygonF(
            {QPointF(s * 0.50, s * 0.04), QPointF(s * 0.50, s * 0.96), QPointF(s * 0.08, s * 0.38)}));
        p.setBrush(blue);
        p.drawPolygon(QPolygonF(
            {QPointF(s * 0.50, s * 0.38), QPointF(s * 0.92, s * 0.38), QPointF(s * 0.50, s * 0.96)}));
        p.setPen(navy);
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(gem);
        p.setPen(white);
        p.drawLine(QPointF(s * 0.30, s * 0.30), QPointF(s * 0.42, s * 0.20));
        if (size >= 32) {
            p.setPen(yellow);
            p.drawLine(QPointF(s * 0.80, s * 0.06), QPointF(s * 0.80, s * 0.20));
            p.drawLine(QPointF(s * 0.73, s * 0.13), QPointF(s * 0.87, s * 0.13));
        }
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QPixmap TabIcon(int image)
{
    if (image == 17 || image == 19)
        return maskedGreen(handImage(MaskGreen));
    if (image == 18)
        return maskedGreen(portraitImage(Portraits[15]));
    if (image < 1 || image > 16)
        return {};
    return maskedGreen(portraitImage(Portraits[image - 1]));
}

QPixmap ItemsBackground()
{
    QImage image(257, 185, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A menu window: a light double border with round corners round a flat fill.
    const auto box = [&p](const QRectF& r, const QColor& fill) {
        p.setPen(QPen(QColor(232, 232, 240), 2));
        p.setBrush(fill);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
        p.setPen(QPen(QColor(136, 144, 184), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(2.5, 2.5, -2.5, -2.5), 2.5, 2.5);
    };
    const QRectF itemBox(4, 2, 49, 21);
    box(itemBox, PanelBlue);
    box(QRectF(56, 2, 195, 21), TitleBlue);
    box(QRectF(0, 25, 257, 160), PanelBlue);

    p.setFont(fonts::Make(fonts::Family, 10, QFont::Bold));
    p.setPen(QColor(255, 255, 255));
    p.drawText(itemBox, Qt::AlignCenter, QStringLiteral("Item"));
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap PointingHand()
{
    return QPixmap::fromImage(handImage(PanelBlue));
}

}  // namespace tessaril::pictures
