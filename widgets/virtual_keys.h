#pragma once
// Key presses as the classic KeyDown event reports them: a Windows virtual key code and a
// modifier mask.

class QKeyEvent;

namespace tessaril {

// The virtual key code of a key a US keyboard has (9 Tab, 13 Return, 16 Shift, 17 Ctrl, 18 Alt,
// 37..40 arrows, letters and digits as their ASCII capitals); 0 for any other key.
int VirtualKey(const QKeyEvent& e);
// 1 Shift, 2 Ctrl, 4 Alt.
int ShiftMask(const QKeyEvent& e);

}  // namespace tessaril
