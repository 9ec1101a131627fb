#pragma once
// Layout positions are given in twips; 15 twips make one pixel at 96 dpi.

#include <QRect>

namespace tessaril {

constexpr int TwipsPerPixel = 15;
constexpr int px(int twips)
{
    return twips / TwipsPerPixel;
}

// A control's place in its container, as the design gives it.
struct Twips {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

inline QRect twipsRect(Twips rect)
{
    return QRect(px(rect.left), px(rect.top), px(rect.width), px(rect.height));
}

}  // namespace tessaril
