/*
 * Holds the strip's 1-based selection and turns mouse presses, arrow keys and Ctrl+Tab into
 * selection changes. Every change goes through setSelectedIndex, which repaints, tells assistive
 * tools when the selection moved and always emits click(). Key presses raise keyDown first, before
 * any arrow moves the selection.
 */
#include "widgets/tab_strip.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "widgets/virtual_keys.h"

namespace tessaril {

TabStrip::TabStrip(Placement placement, std::vector<Tab> tabs, QWidget* parent)
    : QWidget(parent),
      m_placement(placement),
      m_tabs(std::move(tabs))
{
    setFocusPolicy(Qt::StrongFocus);
    // With no tabs the selection is 0, a value setSelectedIndex can never set because it accepts
    // only 1..count.
    if (m_tabs.empty())
        m_selected = 0;
}

int TabStrip::count() const
{
    return int(m_tabs.size());
}

int TabStrip::selectedIndex() const
{
    return m_selected;
}

void TabStrip::selectNextOnCtrlTab(int keyCode, int shift)
{
    constexpr int vkTab = 9;
    constexpr int ctrlOnly = 2;
    // From the last tab, 4 of 4, this asks for tab 1; with no tabs, 0 == 0 also asks for 1, which
    // setSelectedIndex rejects.
    if (keyCode == vkTab && shift == ctrlOnly)
        setSelectedIndex(m_selected == count() ? 1 : m_selected + 1);
}

void TabStrip::setSelectedIndex(int index)
{
    if (index < 1 || index > count())
        return;
    const int old = m_selected;
    m_selected = index;
    update();
    // Assistive children are 0-based, so tab 3 is child 2; reselecting the same tab sends no event
    // but still emits click().
    if (QAccessible::isActive() && old != index) {
        QAccessibleEvent selection(this, QAccessible::Selection);
        selection.setChild(index - 1);
        QAccessible::updateAccessibility(&selection);
        if (hasFocus()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(index - 1);
            QAccessible::updateAccessibility(&focus);
        }
    }
    emit click();
}

QString TabStrip::caption(int index) const
{
    if (index < 1 || index > count())
        return {};
    return m_tabs[index - 1].caption;
}

void TabStrip::setBandHeight(int pixels)
{
    m_bandHeight = std::max(0, pixels);
    update();
}

void TabStrip::mousePressEvent(QMouseEvent* event)
{
    // Ignored, so the press goes on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // tabAt gives 0 outside every tab, and such a press does nothing.
    if (const int index = tabAt(event->position().toPoint()); index > 0)
        setSelectedIndex(index);
}

void TabStrip::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(VirtualKey(*event), ShiftMask(*event));
    // An arrow at either end is swallowed without a change; only keys other than Left and Right
    // reach QWidget.
    if (event->key() == Qt::Key_Left && m_selected > 1)
        setSelectedIndex(m_selected - 1);
    else if (event->key() == Qt::Key_Right && m_selected < count())
        setSelectedIndex(m_selected + 1);
    else if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)
        QWidget::keyPressEvent(event);
}

void TabStrip::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Repainted so the tab's focus look follows focus.
    update();
}

void TabStrip::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace tessaril
