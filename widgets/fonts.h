#pragma once
// The window's fonts. The design names Windows faces: Arial, MS Sans Serif, Small Fonts and
// Haettenschweiler. Windows has them (Haettenschweiler with Office; Arial Narrow and Arial
// stand in where it is missing), and there the window asks for them. Elsewhere no font
// replaces MS Sans Serif and Small Fonts, and one family stands in for them all, Liberation
// Sans, Arial's metric twin, asked for by its own name: each other name would cost a search of
// the font configuration of its own at start-up. Sizes go in pixels, so that the desktop's dpi
// cannot move text against the pixel layout.

#include <QFont>
#include <QStringList>

namespace tessaril::fonts {

#ifdef _WIN32
inline constexpr const char* Family = "Arial";
inline constexpr const char* SmallFamily = "Small Fonts";
#else
inline constexpr const char* Family = "Liberation Sans";
inline constexpr const char* SmallFamily = Family;
#endif

QFont Make(const char* family, int pixels, QFont::Weight weight = QFont::Normal);

// Arial 8.25 pt: the application's font, which every control without a font of its own takes;
// the character page's MS Sans Serif 8.25 pt comes out the same here, so the page takes it too.
inline QFont Window()
{
    return Make(Family, 11);
}
// Arial 8.25 pt bold
inline QFont RowCaption()
{
    return Make(Family, 11, QFont::Bold);
}
// Arial 9 pt
inline QFont ItemsPage()
{
    return Make(Family, 12);
}
// Small Fonts 6.75 pt bold
inline QFont SmallCaption()
{
    return Make(SmallFamily, 9, QFont::Bold);
}
// Haettenschweiler 26.25 pt, a condensed face: the narrow cut keeps the title within its label.
// Only the About window uses it.
inline QFont AboutTitle()
{
#ifdef _WIN32
    QFont font = Make("Haettenschweiler", 35, QFont::ExtraBold);
    font.setFamilies(QStringList{QStringLiteral("Haettenschweiler"), QStringLiteral("Arial Narrow"),
                                 QStringLiteral("Arial")});
    return font;
#else
    return Make("Liberation Sans Narrow", 35, QFont::ExtraBold);
#endif
}

}  // namespace tessaril::fonts
