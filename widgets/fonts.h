#pragma once
// The window's fonts. The design names Windows faces; on this desktop they are mapped to
// metric twins or the closest shapes, and sizes go in pixels so the desktop's dpi cannot
// move text against the pixel layout.

#include <QFont>

namespace tessaril::fonts {

// Maps "MS Sans Serif", "Small Fonts" and "Haettenschweiler" to installed faces.
// Safe to call more than once; must run before the first widget is built.
void InstallSubstitutions();

QFont Make(const char* family, int pixels, QFont::Weight weight = QFont::Normal);

// 8.25 pt
inline QFont Window()
{
    return Make("Arial", 11);
}
// 8.25 pt bold
inline QFont RowCaption()
{
    return Make("Arial", 11, QFont::Bold);
}
// 8.25 pt
inline QFont CharacterPage()
{
    return Make("MS Sans Serif", 11);
}
// 9 pt
inline QFont ItemsPage()
{
    return Make("Arial", 12);
}
// 6.75 pt bold
inline QFont SmallCaption()
{
    return Make("Small Fonts", 9, QFont::Bold);
}
// 26.25 pt
inline QFont AboutTitle()
{
    return Make("Haettenschweiler", 35, QFont::ExtraBold);
}

}  // namespace tessaril::fonts
