#pragma once
// What the whole application needs before the editor's first window is built: the style with
// compact drop-down lists and the accessibility of the tab strips. main() and the window tests call it once
// the QApplication exists.

namespace tessaril {

void PrepareApplication();

}  // namespace tessaril
