#include "shell/application.h"

#include <QApplication>

#include "widgets/compact_list_style.h"
#include "widgets/tab_strip_accessible.h"

namespace tessaril {

void PrepareApplication()
{
    // One style serves every widget; preparing twice keeps the style already set.
    if (!dynamic_cast<CompactListStyle*>(QApplication::style()))
        QApplication::setStyle(new CompactListStyle);
    InstallTabStripAccessibility();
}

}  // namespace tessaril
