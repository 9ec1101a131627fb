/*
 * Lays out, paints and runs a strip of page tabs drawn with the current style, with tabs in one
 * row along the top or bottom, or in several justified rows on top. Tabs are numbered from 1 and 0
 * means no tab is selected. geometry() rebuilds every tab's rectangle and the page frame from the
 * widget's size on each call, and painting, hit testing and tabRect() all go through it. Key
 * presses are reported through keyDown as Windows virtual key codes with a 1/2/4 shift mask, and
 * selectNextOnCtrlTab() reads them back in that same form. An accessibility factory, installed on
 * the first construction, shows the strip as a page tab list whose children are the tabs.
 */
#include "shell/widgets/tab_strip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace tessaril {

namespace {

constexpr int IconSize = 16;
constexpr int IconGap = 3;     // between icon and caption
constexpr int Padding = 4;     // left and right of a tab's content
constexpr int Indent = 2;      // first tab from the strip's edge
// Every row is at least this tall; otherwise it is the font height plus 8, so a 16-pixel font
// gives 24.
constexpr int MinRowHeight = 22;

// Windows virtual key codes for the keys a US keyboard has.
int virtualKey(const QKeyEvent& e)
{
    // Qt's codes for the main digits and for A to Z are the same as their ASCII codes, which the
    // Windows codes share, so those are returned unchanged. Keypad 5 gives 96 + 5 = 101, and F5
    // gives 112 + 4 = 116.
    const int key = e.key();
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return 96 + (key - Qt::Key_0);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // This comes before the main switch because the same Qt keys appear there again as
    // main-keyboard keys; keypad + must give 107, not the 187 of the = key.
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Help: return 47;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // Shifted digits report the digit key.
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    // Punctuation keys, either shift level.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    // Any key without a code here reports 0.
    default: return 0;
    }
}

// 1 Shift, 2 Ctrl, 4 Alt. The press of a modifier key itself already counts as held.
int shiftMask(const QKeyEvent& e)
{
    // For example, Ctrl+Shift gives 1 | 2 = 3, and Ctrl alone gives 2.
    const Qt::KeyboardModifiers m = e.modifiers();
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// Splits `widths` in order into the fewest rows that fit `room`, then evens the rows out:
// the widest row is made as narrow as that number of rows allows. Returns each row's first tab.
std::vector<int> breakRows(const std::vector<int>& widths, int room)
{
    // Fills each row until the next tab would pass `limit`, then starts a new one. A tab wider
    // than `limit` still gets a row of its own, so the result never has fewer starts than the row
    // count.
    const auto greedy = [&](int limit) {
        std::vector<int> starts;
        int used = 0;
        for (int i = 0; i < int(widths.size()); ++i) {
            if (starts.empty() || used + widths[i] > limit) {
                starts.push_back(i);
                used = 0;
            }
            used += widths[i];
        }
        return starts;
    };
    // Binary search for the smallest limit that needs no more rows than the full room does. With
    // widths 50,50,50,50 and room 150, the full room gives rows {0,1,2},{3}; a limit of 99 needs
    // four rows and 100 needs two, so the result is {0,2}.
    const std::size_t rows = greedy(room).size();
    // The widest tab is the lowest limit worth trying. `widths` must not be empty; geometry()
    // returns before calling with no tabs.
    int lo = *std::max_element(widths.begin(), widths.end());
    // If one tab is wider than the room, hi equals lo and the search ends at once.
    int hi = std::max(lo, room);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (greedy(mid).size() <= rows)
            hi = mid;
        else
            lo = mid + 1;
    }
    return greedy(lo);
}

// Declared here because the constructor installs the factory, which is defined at the end of the
// file.
QAccessibleInterface* tabStripFactory(const QString& className, QObject* object);

}  // namespace

// Built fresh by each geometry() call and never stored, so it always matches the current size,
// font, tabs and selection.
struct TabStrip::Geometry {
    std::vector<QRect> rects;  // by tab, 0-based
    std::vector<int> row;      // by tab: the row it was laid out in
    QRect frame;               // the page area's frame
    QTabBar::Shape shape = QTabBar::RoundedNorth;
};

TabStrip::TabStrip(Placement placement, std::vector<Tab> tabs, QWidget* parent)
    : QWidget(parent), m_placement(placement), m_tabs(std::move(tabs))
{
    // A function-local static with a comma expression, so the factory is installed once per
    // process, when the first strip is built.
    static const bool accessible = (QAccessible::installFactory(tabStripFactory), true);
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    // With no tabs, 0 marks that nothing is selected.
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

// Takes keys in the form keyDown emits them. 9 is Tab and 2 is Ctrl with neither Shift nor Alt.
// From the last tab it wraps to tab 1, and with no tabs the call to select 1 is refused.
void TabStrip::selectNextOnCtrlTab(int keyCode, int shift)
{
    constexpr int vkTab = 9;
    constexpr int ctrlOnly = 2;
    if (keyCode == vkTab && shift == ctrlOnly)
        setSelectedIndex(m_selected == count() ? 1 : m_selected + 1);
}

// Indexes outside 1..count() are ignored, and then click is not raised. Selecting the tab already
// selected still raises click, but accessibility events go out only on a real change, with 0-based
// child numbers.
void TabStrip::setSelectedIndex(int index)
{
    if (index < 1 || index > count())
        return;
    const int old = m_selected;
    m_selected = index;
    update();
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

QRect TabStrip::tabRect(int index) const
{
    if (index < 1 || index > count())
        return {};
    // Rebuilds the whole layout for one rectangle, in widget coordinates.
    return geometry().rects[index - 1];
}

void TabStrip::setBandHeight(int pixels)
{
    m_bandHeight = std::max(0, pixels);
    update();
}

QSize TabStrip::sizeHint() const
{
    // The natural widths of all tabs side by side, plus an indent at each end; the height is one
    // row plus 100 pixels for the page area.
    int width = 2 * Indent;
    for (int i = 1; i <= count(); ++i)
        width += naturalWidth(i);
    const int rowHeight = std::max(MinRowHeight, fontMetrics().height() + 8);
    return {width, rowHeight + 100};
}

int TabStrip::naturalWidth(int index) const
{
    const Tab& tab = m_tabs[index - 1];
    const int icon = tab.icon.isNull() ? 0 : IconSize + IconGap;
    // Rounded up, so fractional text widths never leave a caption a pixel short of room.
    const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(tab.caption)));
    return Padding + icon + text + Padding;
}

TabStrip::Geometry TabStrip::geometry() const
{
    Geometry g;
    const int n = count();
    // The page frame starts this many pixels inside the tab row, so the selected tab can cover the
    // frame's edge.
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    const int rowHeight = std::max(MinRowHeight, fontMetrics().height() + 8);
    // Kept at least 1, so a widget narrower than its two indents still gives breakRows a positive
    // limit.
    const int room = std::max(1, width() - 2 * Indent);
    std::vector<int> widths(n);
    for (int i = 0; i < n; ++i)
        widths[i] = naturalWidth(i + 1);

    if (m_placement != Placement::TopRows) {
        // One row, tabs at their natural width, squeezed only if they cannot all fit.
        const int total = std::accumulate(widths.begin(), widths.end(), 0);
        // In the bottom placement the single row lies along the widget's lower edge and the page
        // sits above it.
        const int top = m_placement == Placement::Top ? 0 : height() - rowHeight;
        int x = Indent;
        // A running total in long long, so done * room cannot overflow int on wide strips.
        long long done = 0;
        for (int i = 0; i < n; ++i) {
            done += widths[i];
            // Squeezed right edges follow the running width, so rounding never builds up and the
            // last tab ends exactly at Indent + room. With widths 100,100 and room 150, the edges
            // fall at Indent+75 and Indent+150.
            const int right = total > room ? Indent + int(done * room / total) : x + widths[i];
            g.rects.emplace_back(x, top, right - x, rowHeight);
            g.row.push_back(0);
            x = right;
        }
        if (m_placement == Placement::Top) {
            g.shape = QTabBar::RoundedNorth;
            g.frame = QRect(0, rowHeight - overlap, width(), height() - rowHeight + overlap);
        } else {
            g.shape = QTabBar::RoundedSouth;
            g.frame = QRect(0, 0, width(), height() - rowHeight + overlap);
        }
        return g;
    }

    // Several rows, each justified to the full width. The row holding the selected tab lies
    // next to the page; the others keep their order above it, wrapping round.
    g.shape = QTabBar::RoundedNorth;
    if (n == 0) {
        g.frame = rect();
        return g;
    }
    const std::vector<int> starts = breakRows(widths, room);
    const int rows = int(starts.size());
    // A band height set through setBandHeight() overrides the natural rows * rowHeight and is
    // shared equally among the rows. A band of 60 across 2 rows gives rows 30 high, and rowH stays
    // at least 1.
    const int band = m_bandHeight > 0 ? m_bandHeight : rows * rowHeight;
    const int rowH = std::max(1, band / rows);
    g.rects.resize(n);
    g.row.resize(n);
    int selectedRow = 0;
    for (int r = 0; r < rows; ++r) {
        const int first = starts[r];
        const int last = r + 1 < rows ? starts[r + 1] : n;
        const int sum = std::accumulate(widths.begin() + first, widths.begin() + last, 0);
        long long done = 0;
        int x = Indent;
        for (int i = first; i < last; ++i) {
            done += widths[i];
            // Each row is stretched across the full room in proportion to its tabs' widths. sum is
            // positive because every natural width includes 2 * Padding.
            const int right = Indent + int(done * room / sum);
            g.rects[i] = QRect(x, 0, right - x, rowH);
            g.row[i] = r;
            x = right;
            // m_selected counts from 1 and i from 0, hence i + 1.
            if (i + 1 == m_selected)
                selectedRow = r;
        }
    }
    for (int i = 0; i < n; ++i) {
        // With 3 rows and the selected tab in row 1, row 1 gets slot 0 at the bottom of the band,
        // row 2 slot 1, and row 0 slot 2 at the top.
        const int slot = (g.row[i] - selectedRow + rows) % rows;  // 0: next to the page
        g.rects[i].moveTop(band - (slot + 1) * rowH);
    }
    // The page frame fills everything below the band, starting overlap pixels up into it.
    g.frame = QRect(0, band - overlap, width(), height() - band + overlap);
    return g;
}

// Returns the 1-based tab under pos, or 0 if no tab is there.
int TabStrip::tabAt(const QPoint& pos) const
{
    const Geometry g = geometry();
    // The selected tab is drawn over its neighbours, so it wins where they touch.
    if (m_selected > 0 && g.rects[m_selected - 1].contains(pos))
        return m_selected;
    for (int i = 0; i < count(); ++i)
        if (g.rects[i].contains(pos))
            return i + 1;
    return 0;
}

void TabStrip::paintEvent(QPaintEvent*)
{
    // Draws the frame first and then the tabs, with the selected tab last so it lies over its
    // neighbours and over the frame edge.
    QStylePainter p(this);
    const Geometry g = geometry();

    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = g.frame;
    frame.shape = g.shape;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // Gives the style the selected tab's place, so it can leave the frame open where that tab
    // meets the page.
    if (m_selected > 0)
        frame.selectedTabRect = g.rects[m_selected - 1];
    p.drawPrimitive(QStyle::PE_FrameTabWidget, frame);

    const bool south = g.shape == QTabBar::RoundedSouth;
    const int shiftY = style()->pixelMetric(QStyle::PM_TabBarTabShiftVertical, nullptr, this);
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    const auto drawTab = [&](int i) {
        const bool selected = i + 1 == m_selected;
        // First and last are judged within the tab's own row, so each row of a multi-row strip
        // gets its own end pieces.
        const bool first = i == 0 || g.row[i - 1] != g.row[i];
        const bool last = i + 1 == count() || g.row[i + 1] != g.row[i];
        QStyleOptionTab tab;
        tab.initFrom(this);
        // Focus is cleared from every tab's style option because the strip draws its own focus
        // rectangle, inside the selected tab only.
        tab.state &= ~QStyle::State_HasFocus;
        if (selected)
            tab.state |= QStyle::State_Selected;
        tab.shape = g.shape;
        tab.rect = g.rects[i];
        tab.position = first && last ? QStyleOptionTab::OnlyOneTab
                       : first       ? QStyleOptionTab::Beginning
                       : last        ? QStyleOptionTab::End
                                     : QStyleOptionTab::Middle;
        tab.selectedPosition = QStyleOptionTab::NotAdjacent;
        // The tab here is 0-based i and m_selected is 1-based. m_selected == i means tab i - 1 is
        // selected, the previous one, and m_selected == i + 2 means the next one. For i = 3, a
        // selection of 3 is the previous tab and 5 is the next.
        if (m_selected > 0 && g.row[m_selected - 1] == g.row[i]) {
            if (m_selected == i)
                tab.selectedPosition = QStyleOptionTab::PreviousIsSelected;
            else if (m_selected == i + 2)
                tab.selectedPosition = QStyleOptionTab::NextIsSelected;
        }
        // The style receives the 0-based index.
        tab.tabIndex = i;
        p.save();
        // Styles draw a tab as if it stood at the top of its own bar (some flip it about
        // that bar for the bottom edge), and some paint a selected tab's background well
        // past its rectangle.
        p.translate(0, tab.rect.top());
        tab.rect.moveTop(0);
        // The selected tab also covers the frame's edge where it opens onto the page.
        QRect clip = tab.rect;
        // Only the selected tab's clip reaches overlap pixels toward the page: downward for top
        // rows and upward along the bottom edge.
        if (selected)
            clip.adjust(0, south ? -overlap : 0, 0, south ? 0 : overlap);
        p.setClipRect(clip);
        p.drawControl(QStyle::CE_TabBarTabShape, tab);
        p.restore();
        // Back to widget coordinates, now that the painter's translation is undone, for placing
        // the icon and caption.
        tab.rect = g.rects[i];

        // Icon and caption, centred as one block; tabs not selected sit a little lower
        // (higher along the bottom edge), as the style's own tab bar would draw them.
        const Tab& t = m_tabs[i];
        QRect content = tab.rect.adjusted(Padding, 0, -Padding, 0);
        if (!selected)
            content.translate(0, south ? -shiftY : shiftY);
        const int iconWidth = t.icon.isNull() ? 0 : IconSize + IconGap;
        const int room = std::max(0, content.width() - iconWidth);
        const QFontMetricsF metrics(font());
        // The caption is cut with an ellipsis only when it does not fit beside the icon.
        const QString text = metrics.horizontalAdvance(t.caption) <= room
                                 ? t.caption
                                 : metrics.elidedText(t.caption, Qt::ElideRight, room);
        const int block = iconWidth + int(std::ceil(metrics.horizontalAdvance(text)));
        // The icon and caption block is centred; when it is wider than the content it starts at
        // the left edge instead.
        const int left = content.left() + std::max(0, (content.width() - block) / 2);
        if (!t.icon.isNull()) {
            const QRect iconRect(left, content.center().y() - IconSize / 2 + 1, IconSize,
                                 IconSize);
            p.drawPixmap(iconRect, t.icon);
        }
        const QRect textRect(left + iconWidth, content.top(), block - iconWidth,
                             content.height());
        style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), true,
                              text, QPalette::WindowText);
        if (selected && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            const int h = fontMetrics().height();
            // The focus rectangle hugs the icon and caption block, but is kept 2 pixels inside the
            // tab.
            focus.rect = QRect(left - 2, content.center().y() - h / 2 - 1, block + 4, h + 3)
                             .intersected(tab.rect.adjusted(2, 2, -2, -2));
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    };
    // Unselected tabs are drawn first, in order, so the selected tab painted afterwards wins
    // wherever they overlap.
    for (int i = 0; i < count(); ++i)
        if (i + 1 != m_selected)
            drawTab(i);
    if (m_selected > 0)
        drawTab(m_selected - 1);
}

void TabStrip::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are left for the parent widget to handle.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (const int index = tabAt(event->position().toPoint()); index > 0)
        setSelectedIndex(index);
}

void TabStrip::keyPressEvent(QKeyEvent* event)
{
    // keyDown is raised for every key before the arrows are handled. Left on tab 1 and Right on
    // the last tab are consumed without moving and without reaching the base class.
    emit keyDown(virtualKey(*event), shiftMask(*event));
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
    // Repaints so the focus rectangle on the selected tab appears or disappears.
    update();
}

void TabStrip::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// Accessibility: the strip is a page tab list whose children are its tabs.

namespace {

// Stands for one tab and holds its 1-based index. The QPointer becomes null once the strip is
// destroyed, and isValid() then turns false, so every query answers empty.
class TabAccessible : public QAccessibleInterface {
public:
    TabAccessible(TabStrip* strip, int index) : m_strip(strip), m_index(index) {}

    bool isValid() const override { return m_strip && m_index <= m_strip->count(); }
    // A tab is not a QObject of its own, so no object backs it.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_strip);
    }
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
        // Accessibility wants screen coordinates, so the tab rectangle is moved from strip
        // coordinates to global ones.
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
        s.focused = s.selected && m_strip->hasFocus();
        s.invisible = !m_strip->isVisible();
        return s;
    }

private:
    QPointer<TabStrip> m_strip;
    int m_index;
};

// Creates tab interfaces lazily on the first child() for each index and registers them with
// QAccessible. Their ids are kept in m_children under 0-based indexes and released in the
// destructor.
class TabStripAccessible : public QAccessibleWidget {
public:
    explicit TabStripAccessible(TabStrip* strip)
        : QAccessibleWidget(strip, QAccessible::PageTabList)
    {
    }
    ~TabStripAccessible() override
    {
        for (const auto& [index, id] : m_children)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return strip()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        // Child numbers here are 0-based, while the strip's own API counts tabs from 1.
        if (index < 0 || index >= strip()->count())
            return nullptr;
        auto it = m_children.find(index);
        if (it == m_children.end()) {
            auto* tab = new TabAccessible(strip(), index + 1);
            it = m_children.emplace(index, QAccessible::registerAccessibleInterface(tab)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [index, id] : m_children)
            if (QAccessible::accessibleInterface(id) == child)
                return index;
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        // A tab has focus only while the strip has focus and a tab is selected.
        return strip()->hasFocus() && strip()->selectedIndex() > 0
                   ? child(strip()->selectedIndex() - 1)
                   : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y arrive in screen coordinates and are mapped back to the strip before tabRect()
        // is tested.
        const QPoint local = strip()->mapFromGlobal(QPoint(x, y));
        for (int i = 1; i <= strip()->count(); ++i)
            if (strip()->tabRect(i).contains(local))
                return child(i - 1);
        return nullptr;
    }

private:
    TabStrip* strip() const { return static_cast<TabStrip*>(widget()); }
    // Mutable because the const child() fills this cache.
    mutable std::map<int, QAccessible::Id> m_children;
};

QAccessibleInterface* tabStripFactory(const QString& className, QObject* object)
{
    // Only an object whose class name equals TabStrip's exactly gets this interface; any other
    // object gets nullptr, leaving it to Qt's other factories.
    if (className == QLatin1String(TabStrip::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new TabStripAccessible(static_cast<TabStrip*>(object));
    return nullptr;
}

}  // namespace

}  // namespace tessaril
