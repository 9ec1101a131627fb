// Where a strip's tabs lie and how they are drawn.
#include <QFontMetricsF>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "widgets/tab_strip.h"

namespace tessaril {

namespace {

constexpr int IconSize = 16;
constexpr int IconGap = 3;  // between icon and caption
constexpr int Padding = 4;  // left and right of a tab's content
constexpr int Indent = 2;   // first tab from the strip's edge
constexpr int MinRowHeight = 22;

// Splits `widths` in order into the fewest rows that fit `room`, then evens the rows out:
// the widest row is made as narrow as that number of rows allows. Returns each row's first tab.
std::vector<int> breakRows(const std::vector<int>& widths, int room)
{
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
    const std::size_t rows = greedy(room).size();
    int lo = *std::max_element(widths.begin(), widths.end());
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

}  // namespace

QRect TabStrip::tabRect(int index) const
{
    if (index < 1 || index > count())
        return {};
    return geometry().rects[index - 1];
}

QSize TabStrip::sizeHint() const
{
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
    const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(tab.caption)));
    return Padding + icon + text + Padding;
}

TabStrip::Geometry TabStrip::geometry() const
{
    Geometry g;
    const int n = count();
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    const int rowHeight = std::max(MinRowHeight, fontMetrics().height() + 8);
    const int room = std::max(1, width() - 2 * Indent);
    std::vector<int> widths(n);
    for (int i = 0; i < n; ++i)
        widths[i] = naturalWidth(i + 1);

    if (m_placement != Placement::TopRows) {
        // One row, tabs at their natural width, squeezed only if they cannot all fit.
        const int total = std::accumulate(widths.begin(), widths.end(), 0);
        const int top = m_placement == Placement::Top ? 0 : height() - rowHeight;
        int x = Indent;
        long long done = 0;
        for (int i = 0; i < n; ++i) {
            done += widths[i];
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
            const int right = Indent + int(done * room / sum);
            g.rects[i] = QRect(x, 0, right - x, rowH);
            g.row[i] = r;
            x = right;
            if (i + 1 == m_selected)
                selectedRow = r;
        }
    }
    for (int i = 0; i < n; ++i) {
        const int slot = (g.row[i] - selectedRow + rows) % rows;  // 0: next to the page
        g.rects[i].moveTop(band - (slot + 1) * rowH);
    }
    g.frame = QRect(0, band - overlap, width(), height() - band + overlap);
    return g;
}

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
    QStylePainter p(this);
    const Geometry g = geometry();

    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = g.frame;
    frame.shape = g.shape;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    if (m_selected > 0)
        frame.selectedTabRect = g.rects[m_selected - 1];
    p.drawPrimitive(QStyle::PE_FrameTabWidget, frame);

    for (int i = 0; i < count(); ++i)
        if (i + 1 != m_selected)
            drawTab(p, g, i);
    if (m_selected > 0)
        drawTab(p, g, m_selected - 1);
}

// One tab, its shape first, then its icon and caption; the selected tab also shows the focus.
void TabStrip::drawTab(QStylePainter& p, const Geometry& g, int i) const
{
    const bool south = g.shape == QTabBar::RoundedSouth;
    const int shiftY = style()->pixelMetric(QStyle::PM_TabBarTabShiftVertical, nullptr, this);
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    const bool selected = i + 1 == m_selected;
    const bool first = i == 0 || g.row[i - 1] != g.row[i];
    const bool last = i + 1 == count() || g.row[i + 1] != g.row[i];
    QStyleOptionTab tab;
    tab.initFrom(this);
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
    if (m_selected > 0 && g.row[m_selected - 1] == g.row[i]) {
        if (m_selected == i)
            tab.selectedPosition = QStyleOptionTab::PreviousIsSelected;
        else if (m_selected == i + 2)
            tab.selectedPosition = QStyleOptionTab::NextIsSelected;
    }
    tab.tabIndex = i;
    p.save();
    // Styles draw a tab as if it stood at the top of its own bar (some flip it about
    // that bar for the bottom edge), and some paint a selected tab's background well
    // past its rectangle.
    p.translate(0, tab.rect.top());
    tab.rect.moveTop(0);
    // The selected tab also covers the frame's edge where it opens onto the page.
    QRect clip = tab.rect;
    if (selected)
        clip.adjust(0, south ? -overlap : 0, 0, south ? 0 : overlap);
    p.setClipRect(clip);
    p.drawControl(QStyle::CE_TabBarTabShape, tab);
    p.restore();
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
    const QString text = metrics.horizontalAdvance(t.caption) <= room
                             ? t.caption
                             : metrics.elidedText(t.caption, Qt::ElideRight, room);
    const int block = iconWidth + int(std::ceil(metrics.horizontalAdvance(text)));
    const int left = content.left() + std::max(0, (content.width() - block) / 2);
    if (!t.icon.isNull()) {
        const QRect iconRect(left, content.center().y() - IconSize / 2 + 1, IconSize, IconSize);
        p.drawPixmap(iconRect, t.icon);
    }
    const QRect textRect(left + iconWidth, content.top(), block - iconWidth, content.height());
    style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), true, text,
                          QPalette::WindowText);
    if (selected && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        const int h = fontMetrics().height();
        focus.rect = QRect(left - 2, content.center().y() - h / 2 - 1, block + 4, h + 3)
                         .intersected(tab.rect.adjusted(2, 2, -2, -2));
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace tessaril
