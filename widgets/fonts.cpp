#include "widgets/fonts.h"

namespace tessaril::fonts {

void InstallSubstitutions()
{
    static const bool installed = [] {
        // Windows bitmap faces with no Debian counterpart: Liberation Sans is Arial's metric
        // twin, and its narrow cut keeps the condensed title within its label.
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Small Fonts"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Haettenschweiler"),
                                  QStringLiteral("Liberation Sans Narrow"));
        return true;
    }();
    (void)installed;
}

QFont Make(const char* family, int pixels, QFont::Weight weight)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

}  // namespace tessaril::fonts
