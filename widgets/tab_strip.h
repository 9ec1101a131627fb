#pragma once
// A strip of numbered tabs with captions and 16 x 16 icons. It is not a container:
// pages are separate widgets placed over the strip's page area.

#include <QPixmap>
#include <QString>
#include <QTabBar>
#include <QWidget>
#include <vector>

class QStylePainter;

namespace tessaril {

class TabStrip : public QWidget {
    Q_OBJECT
public:
    enum class Placement {
        TopRows,  // several rows filling the band above the page area
        Top,      // one row along the top edge
        Bottom,   // one row along the bottom edge
    };
    struct Tab {
        QString caption;
        QPixmap icon;
    };

    TabStrip(Placement placement, std::vector<Tab> tabs, QWidget* parent = nullptr);

    int count() const;
    int selectedIndex() const;  // 1-based; tab 1 is selected at start
    // Selects tab `index` (1-based) and raises click(), also when it is already selected.
    void setSelectedIndex(int index);
    // The KeyDown rule of every strip: Ctrl+Tab alone (key 9, mask exactly 2) selects the next
    // tab, the last wrapping to the first, and raises click(). Any other key does nothing.
    void selectNextOnCtrlTab(int keyCode, int shift);
    QString caption(int index) const;  // 1-based
    QRect tabRect(int index) const;    // 1-based, in the strip's coordinates
    // For the character strip: the band the tab rows may fill, from the top edge down.
    void setBandHeight(int pixels);

signals:
    void click();
    // keyCode is a virtual key code (9 Tab, 13 Return, 16 Shift, 17 Ctrl, 18 Alt, 37..40 arrows,
    // letters and digits as their ASCII capitals); shift is the mask 1 Shift, 2 Ctrl, 4 Alt.
    void keyDown(int keyCode, int shift);

public:
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Where the tabs lie: computed from the size, the font and the selection at each use.
    struct Geometry {
        std::vector<QRect> rects;  // by tab, 0-based
        std::vector<int> row;      // by tab: the row it was laid out in
        QRect frame;               // the page area's frame
        QTabBar::Shape shape = QTabBar::RoundedNorth;
    };
    Geometry geometry() const;
    void drawTab(QStylePainter& painter, const Geometry& g, int index) const;  // 0-based
    int tabAt(const QPoint& pos) const;                                        // 1-based, 0 for none
    int naturalWidth(int index) const;                                         // 1-based

    Placement m_placement;
    std::vector<Tab> m_tabs;
    int m_selected = 1;
    int m_bandHeight = 0;
};

}  // namespace tessaril
