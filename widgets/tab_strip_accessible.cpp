// Accessibility: the strip is a page tab list whose children are its tabs.
#include "widgets/tab_strip_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <map>

#include "widgets/tab_strip.h"

namespace tessaril {

namespace {

// One tab as an assistive interface with no QObject of its own; m_index is 1-based and the
// QPointer turns null when the strip is destroyed.
class TabAccessible : public QAccessibleInterface {
public:
    TabAccessible(TabStrip* strip, int index) : m_strip(strip), m_index(index) {}

    bool isValid() const override { return m_strip && m_index <= m_strip->count(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_strip); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_strip->caption(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_strip->tabRect(m_index);
        // tabRect is in strip coordinates; assistive tools expect screen coordinates.
        return QRect(m_strip->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = m_strip->selectedIndex() == m_index;
        // Only the selected tab reports focus, and only while the strip has it, matching the focus
        // event setSelectedIndex sends.
        s.focused = s.selected && m_strip->hasFocus();
        s.invisible = !m_strip->isVisible();
        return s;
    }

private:
    QPointer<TabStrip> m_strip;
    int m_index;
};

class TabStripAccessible : public QAccessibleWidget {
public:
    explicit TabStripAccessible(TabStrip* strip) : QAccessibleWidget(strip, QAccessible::PageTabList) {}
    // The tab interfaces are registered, so they are deleted through their ids when the strip's
    // interface goes.
    ~TabStripAccessible() override
    {
        for (const auto& [index, id] : m_children)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return strip()->count(); }
    // Child i stands for tab i + 1; it is made and registered on first request, then the cached id
    // returns the same interface, which lets indexOfChild match by pointer.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= strip()->count())
            return nullptr;
        auto it = m_children.find(index);
        if (it == m_children.end()) {
            auto* tab = new TabAccessible(strip(), index + 1);
            it = m_children.emplace(index, QAccessible::registerAccessibleInterface(tab)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    // Only children already handed out can be matched; anything else gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [index, id] : m_children)
            if (QAccessible::accessibleInterface(id) == child)
                return index;
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        // The focused child is the selected tab, converted from 1-based to 0-based.
        return strip()->hasFocus() && strip()->selectedIndex() > 0 ? child(strip()->selectedIndex() - 1)
                                                                   : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Assistive tools ask with screen coordinates; tab rectangles are in strip coordinates.
        const QPoint local = strip()->mapFromGlobal(QPoint(x, y));
        for (int i = 1; i <= strip()->count(); ++i)
            if (strip()->tabRect(i).contains(local))
                return child(i - 1);
        return nullptr;
    }

private:
    TabStrip* strip() const { return static_cast<TabStrip*>(widget()); }
    mutable std::map<int, QAccessible::Id> m_children;
};

QAccessibleInterface* tabStripFactory(const QString& className, QObject* object)
{
    // Matched on TabStrip's own class name; any other object gets nullptr, so other factories or
    // the default interface serve it.
    if (className == QLatin1String(TabStrip::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new TabStripAccessible(static_cast<TabStrip*>(object));
    return nullptr;
}

}  // namespace

void InstallTabStripAccessibility()
{
    // Installing twice would ask the same factory twice for every object.
    QAccessible::removeFactory(tabStripFactory);
    QAccessible::installFactory(tabStripFactory);
}

}  // namespace tessaril
