/*
 * Pushes the wait cursor when built and pops it when destroyed, so nested instances stack.
 */
#include "widgets/busy_cursor.h"

#include <QApplication>

namespace tessaril {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

}  // namespace tessaril
