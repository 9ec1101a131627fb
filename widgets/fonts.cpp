/*
 * Builds a font from a Latin-1 family name, a size in pixels and a weight.
 */
#include "widgets/fonts.h"

namespace tessaril::fonts {

QFont Make(const char* family, int pixels, QFont::Weight weight)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

}  // namespace tessaril::fonts
