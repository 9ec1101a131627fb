#pragma once
// Screen readers see a tab strip as a page tab list whose children are its tabs.

namespace tessaril {

// Teaches the application's accessibility to describe every TabStrip; call once the
// application exists. Calling it again changes nothing.
void InstallTabStripAccessibility();

}  // namespace tessaril
