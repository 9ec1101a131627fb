#pragma once
// The editor's pictures, drawn in code.

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace tessaril::pictures {

QPixmap WindowIcon();  // 48 x 48: the program's icon at its natural size
// The program's icon, a 16 x 16 pixel drawing scaled by whole factors: `size` x `size` pixels.
QImage ProgramIcon(int size);
// The sizes come from the build (ICON_SIZES), which installs the icon files at the same ones.
inline constexpr int ProgramIconSizes[] = {TESSARIL_ICON_SIZES};
QIcon ProgramIconSet();      // every size of ProgramIconSizes
QIcon AboutIcon();           // 32 x 32 and 16 x 16
QPixmap TabIcon(int image);  // image 1..19 of the image list, 16 x 16, green already masked
QPixmap ItemsBackground();   // 257 x 185, the game's menu panel
QPixmap PointingHand();      // 16 x 16, white hand on the panel's blue

}  // namespace tessaril::pictures
