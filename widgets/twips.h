#pragma once
// Layout positions are given in twips; 15 twips make one pixel at 96 dpi.

#include <QRect>

namespace tessaril {

constexpr int TwipsPerPixel = 15;
constexpr int px(int twips)
{
    return twips / TwipsPerPixel;
}
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

}  // namespace tessaril
