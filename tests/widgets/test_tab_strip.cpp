/*
 * Tests TabStrip, whose tabs count from 1, in the three layouts the window uses: several rows
 * above a page band, one row below the pages, and one row above them. Host builds a window with
 * one strip, placed and sized from setupFor, plus a line edit that can take the focus. Each test
 * then drives the strip by program sets, mouse presses, or keys sent through the window. Spies
 * record click and keyDown, and keyTrace turns keyDown arguments into code/mask text. The geometry
 * tests read tabRect for every tab under every selection, and the last test checks the strip's
 * accessible interfaces after InstallTabStripAccessibility.
 */
#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "widgets/tab_strip.h"
#include "widgets/tab_strip_accessible.h"

using tessaril::TabStrip;

namespace {

// Sixteen captions for the multi-row strip, more than one row of its width can hold.
const QStringList Characters = {"Terra", "Locke",  "Cyan", "Shadow", "Edgar", "Sabin", "Celes", "Strago",
                                "Relm",  "Setzer", "Mog",  "Gau",    "Gogo",  "Umaro", "Leo",   "Kefka"};
const QStringList PartyPages = {"Airship", "Misc.", "Items", "Spells"};
const QStringList BattlePages = {"Battle C", "Battle E", "Other"};

// The three strips as the window places them, with the rows their pages cover inside
// each strip (pageTop up to but not including pageEnd): tabs must stay clear of them.
struct StripSetup {
    TabStrip::Placement placement;
    QStringList captions;
    QSize size;
    // The first row inside the strip that its page covers. For the multi-row strip it is also the
    // band height passed to setBandHeight.
    int pageTop;
    // The first row below the page. A tab must lie wholly above pageTop or start at or below
    // pageEnd.
    int pageEnd;
};

// Any name other than character or party gives the battle strip.
StripSetup setupFor(const QString& name)
{
    // The character page covers rows 72 to 400 of a 409-row strip, so all its tab rows must fit in
    // the top 72.
    if (name == "character")
        return {TabStrip::Placement::TopRows, Characters, {393, 409}, 72, 401};
    // The party pages cover rows 8 to 200, leaving the bottom 24 rows of the strip for its one row
    // of tabs.
    if (name == "party")
        return {TabStrip::Placement::Bottom, PartyPages, {273, 225}, 8, 201};
    // The battle pages start at row 24, below the single top row of tabs.
    return {TabStrip::Placement::Top, BattlePages, {273, 169}, 24, 161};
}

// A distinct 16 x 16 icon per tab, with a transparent corner as the window's masked icons have.
QPixmap iconFor(int tab)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // The hue steps 37 degrees per tab and wraps at 360, so tab 10 gets 370 % 360 = 10. Since 37
    // and 360 share no factor, tabs 1 to 16 all get different hues.
    image.fill(QColor::fromHsv((tab * 37) % 360, 200, 180));
    // The first four pixels of the top row are made fully transparent, and eachTabShowsItsIcon
    // skips them when matching.
    for (int x = 0; x < 4; ++x)
        image.setPixel(x, 0, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(image);
}

// A window holding one strip (and a line edit to take the focus from it).
struct Host {
    QWidget window;
    TabStrip* strip = nullptr;
    QLineEdit* other = nullptr;

    explicit Host(const QString& name)
    {
        const StripSetup setup = setupFor(name);
        // The window's font is set to 11 pixels. The strip inherits it, and tabsStayOffThePage
        // measures captions with it.
        QFont arial("Arial");
        arial.setPixelSize(11);
        window.setFont(arial);
        // The extra 40 by 60 pixels hold the strip's offset of 8 and the line edit below it.
        window.resize(setup.size + QSize(40, 60));
        std::vector<TabStrip::Tab> tabs;
        for (int i = 0; i < setup.captions.size(); ++i)
            tabs.push_back({setup.captions[i], iconFor(i + 1)});
        strip = new TabStrip(setup.placement, std::move(tabs), &window);
        strip->setGeometry(QRect(QPoint(8, 8), setup.size));
        // Only the multi-row strip is told its band height, which is the line its selected row is
        // placed against.
        if (setup.placement == TabStrip::Placement::TopRows)
            strip->setBandHeight(setup.pageTop);
        other = new QLineEdit(&window);
        // The line edit sits below the strip, clear of it, so plain Tab in keyDownCodes has
        // somewhere to move the focus.
        other->setGeometry(8, setup.size.height() + 20, 100, 20);
        window.show();
        window.activateWindow();
    }
};

// Turns each keyDown emission into code/mask and joins them with spaces. For example, Ctrl+Tab
// gives 17/2 9/2.
QString keyTrace(const QList<QList<QVariant>>& emitted)
{
    QStringList parts;
    for (const auto& args : emitted)
        parts << QString("%1/%2").arg(args.at(0).toInt()).arg(args.at(1).toInt());
    return parts.join(' ');
}

}  // namespace

class TestTabStrip : public QObject {
    Q_OBJECT
private slots:
    void startsOnFirstTab();
    void selection_data();
    void selection();
    void keyDownCodes_data();
    void keyDownCodes();
    void ctrlTabHandlerMovesOn();
    void tabsStayOffThePage_data();
    void tabsStayOffThePage();
    void rowOfSelectedTabLiesNextToThePage();
    void eachTabShowsItsIcon_data();
    void eachTabShowsItsIcon();
    void tabsAreAccessible();
};

void TestTabStrip::startsOnFirstTab()
{
    for (const QString name : {"character", "party", "battle"}) {
        Host host(name);
        // Every strip starts on tab 1, and caption(2) is the second caption because indices count
        // from 1.
        QCOMPARE(host.strip->selectedIndex(), 1);
        QCOMPARE(host.strip->count(), setupFor(name).captions.size());
        QCOMPARE(host.strip->caption(2), setupFor(name).captions[1]);
        QCOMPARE(host.strip->focusPolicy(), Qt::StrongFocus);
    }
}

// These are the ways selection() acts on the strip.
enum class Act { Set, LeftPress, RightPress, PressOnPage, KeyLeft, KeyRight };
// Declaring Act as a metatype lets it be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Act)

void TestTabStrip::selection_data()
{
    // clang-format off
    QTest::addColumn<QString>("strip");
    QTest::addColumn<int>("start");  // selected by program before the act, spy not yet on
    QTest::addColumn<Act>("act");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("clicks");

    QTest::newRow("a program set selects and clicks") << "character" << 1 << Act::Set << 5 << 5 << 1;
    QTest::newRow("a program set of the selected tab clicks") << "character" << 4 << Act::Set << 4 << 4 << 1;
    // Tab 5 is beyond the four party tabs.
    QTest::newRow("a set beyond the last tab does nothing") << "party" << 2 << Act::Set << 5 << 2 << 0;
    QTest::newRow("a set of tab 0 does nothing") << "party" << 2 << Act::Set << 0 << 2 << 0;
    for (const QString name : {"character", "party", "battle"}) {
        const QByteArray n = name.toLatin1();
        QTest::newRow(n + ": a left press on another tab") << name << 1 << Act::LeftPress << 3 << 3 << 1;
        QTest::newRow(n + ": a left press on the selected tab") << name << 2 << Act::LeftPress << 2 << 2 << 1;
        QTest::newRow(n + ": a right press changes nothing") << name << 1 << Act::RightPress << 3 << 1 << 0;
        // The tab column is unused here, and the press lands 20 rows into the page.
        QTest::newRow(n + ": a press on the page area changes nothing") << name << 1 << Act::PressOnPage << 0 << 1 << 0;
    }
    // Tab 16 is a valid target even though, per the row name, it lies in an upper row while tab 1
    // is selected.
    QTest::newRow("a press on a tab of an upper row") << "character" << 1 << Act::LeftPress << 16 << 16 << 1;
    QTest::newRow("Right moves to the next tab") << "character" << 6 << Act::KeyRight << 0 << 7 << 1;
    QTest::newRow("Left moves to the previous tab") << "battle" << 3 << Act::KeyLeft << 0 << 2 << 1;
    // Moving past either end neither changes the selection nor clicks.
    QTest::newRow("Left on the first tab stays") << "party" << 1 << Act::KeyLeft << 0 << 1 << 0;
    QTest::newRow("Right on the last tab stays") << "character" << 16 << Act::KeyRight << 0 << 16 << 0;
    // clang-format on
}

void TestTabStrip::selection()
{
    QFETCH(QString, strip);
    QFETCH(int, start);
    QFETCH(Act, act);
    QFETCH(int, tab);
    QFETCH(int, selected);
    QFETCH(int, clicks);

    Host host(strip);
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    TabStrip& s = *host.strip;
    // start is set before the spy exists, so its click is not counted.
    s.setSelectedIndex(start);
    QSignalSpy clicked(&s, &TabStrip::click);
    switch (act) {
    case Act::Set: s.setSelectedIndex(tab); break;
    // Presses aim at the centre of the tab's current rectangle.
    case Act::LeftPress: QTest::mousePress(&s, Qt::LeftButton, {}, s.tabRect(tab).center()); break;
    case Act::RightPress: QTest::mousePress(&s, Qt::RightButton, {}, s.tabRect(tab).center()); break;
    case Act::PressOnPage:
        // For each strip, pageTop + 20 lies inside the page area and outside every tab.
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(s.width() / 2, setupFor(strip).pageTop + 20));
        break;
    case Act::KeyLeft:
    case Act::KeyRight:
        // Arrow keys act only while the strip has the focus.
        s.setFocus();
        QTest::keyClick(&s, act == Act::KeyLeft ? Qt::Key_Left : Qt::Key_Right);
        break;
    }
    QCOMPARE(s.selectedIndex(), selected);
    QCOMPARE(clicked.count(), clicks);
    // A left press on a tab also gives the strip the focus.
    if (act == Act::LeftPress)
        QVERIFY(s.hasFocus());
}

void TestTabStrip::keyDownCodes_data()
{
    // clang-format off
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("trace");  // every keyDown as code/mask, modifier presses included

    // The rows show the masks Shift 1, Ctrl 2 and Alt 4. Each modifier press is reported before
    // the key, with a mask that already includes that modifier.
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << "17/2 9/2";
    // Shift is pressed first, so 16 carries mask 1. Ctrl then raises the mask to 3 for both itself
    // and the Tab.
    QTest::newRow("Ctrl+Shift+Tab arrives as Backtab") << int(Qt::Key_Backtab) << (ctrl | shift) << "16/1 17/3 9/3";
    QTest::newRow("Alt+X") << int(Qt::Key_X) << alt << "18/4 88/4";
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << "13/0";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "27/0";
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << "40/0";
    QTest::newRow("Right also moves") << int(Qt::Key_Right) << 0 << "39/0";
    QTest::newRow("letter") << int(Qt::Key_Q) << 0 << "81/0";
    QTest::newRow("shifted digit reports the digit key") << int(Qt::Key_Exclam) << shift << "16/1 49/1";
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << "112/0";
    QTest::newRow("F12 with Ctrl") << int(Qt::Key_F12) << ctrl << "17/2 123/2";
    // Plain Tab is taken by focus navigation and never reaches the strip.
    QTest::newRow("plain Tab moves the focus instead") << int(Qt::Key_Tab) << 0 << "";
    // clang-format on
}

void TestTabStrip::keyDownCodes()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, trace);

    Host host("character");
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    host.strip->setFocus();
    QVERIFY(host.strip->hasFocus());
    QSignalSpy keys(host.strip, &TabStrip::keyDown);
    // Through the window, as a real key press: it goes to the focus widget unless a
    // shortcut or focus navigation claims it first.
    QTest::keyClick(host.window.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(keyTrace(keys), trace);
    // The strip keeps the focus exactly when it received keys. After plain Tab the focus is
    // elsewhere.
    QCOMPARE(host.strip->hasFocus(), !trace.isEmpty());
}

void TestTabStrip::ctrlTabHandlerMovesOn()
{
    Host host("party");
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    TabStrip& s = *host.strip;
    // On Ctrl+Tab (code 9, mask 2) the handler moves to the next tab and wraps: with 4 tabs, 4 % 4
    // + 1 = 1.
    QObject::connect(&s, &TabStrip::keyDown, &s, [&s](int code, int shift) {
        if (code == 9 && shift == 2)
            s.setSelectedIndex(s.selectedIndex() % s.count() + 1);
    });
    s.setFocus();
    QSignalSpy clicked(&s, &TabStrip::click);
    for (const int expected : {2, 3, 4, 1}) {
        QTest::keyClick(host.window.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(s.selectedIndex(), expected);
    }
    // Ctrl+Shift+Tab arrives with mask 3, which the handler ignores, so the selection stays at 1.
    QTest::keyClick(host.window.windowHandle(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(s.selectedIndex(), 1);
    // There are four clicks, one per handled Ctrl+Tab. The modifier keyDowns select nothing.
    QCOMPARE(clicked.count(), 4);
}

void TestTabStrip::tabsStayOffThePage_data()
{
    QTest::addColumn<QString>("strip");
    QTest::newRow("16 character tabs in rows above the page") << "character";
    QTest::newRow("4 party tabs in one row below the pages") << "party";
    QTest::newRow("3 battle tabs in one row above the pages") << "battle";
}

void TestTabStrip::tabsStayOffThePage()
{
    QFETCH(QString, strip);
    Host host(strip);
    const StripSetup setup = setupFor(strip);
    TabStrip& s = *host.strip;
    // Captions are measured with the strip's own font, which it takes from the window.
    const QFontMetrics metrics(s.font());
    // tabRect is in the strip's coordinates, so the strip spans from 0,0 to its size.
    const QRect inside(QPoint(0, 0), setup.size);
    // Every selection is tried, because the multi-row strip moves its rows when the selection
    // changes.
    for (int selected = 1; selected <= s.count(); ++selected) {
        s.setSelectedIndex(selected);
        for (int i = 1; i <= s.count(); ++i) {
            const QRect r = s.tabRect(i);
            const QByteArray what = QString("tab %1 with tab %2 selected: (%3,%4 %5x%6)")
                                        .arg(i)
                                        .arg(selected)
                                        .arg(r.x())
                                        .arg(r.y())
                                        .arg(r.width())
                                        .arg(r.height())
                                        .toLatin1();
            QVERIFY2(inside.contains(r), what);
            // For the character strip this means a bottom above row 72 or a top at row 401 or
            // lower.
            QVERIFY2(r.bottom() < setup.pageTop || r.top() >= setup.pageEnd, what);
            // Icon, gap and caption, with a little room at both sides.
            QVERIFY2(r.width() >= 16 + 3 + metrics.horizontalAdvance(s.caption(i)) + 4, what);
            // The height must be at least the taller of icon and text, plus 4. By the width check
            // above, a caption 30 pixels wide needs 16 + 3 + 30 + 4 = 53.
            QVERIFY2(r.height() >= std::max(16, metrics.height()) + 4, what);
            // Each pair is checked once, since j starts past i.
            for (int j = i + 1; j <= s.count(); ++j)
                QVERIFY2(!r.intersects(s.tabRect(j)), what + " overlaps tab " + QByteArray::number(j));
        }
    }
    // A single row lies along its own edge.
    if (setup.placement == TabStrip::Placement::Bottom)
        for (int i = 1; i <= s.count(); ++i)
            QCOMPARE(s.tabRect(i).bottom(), setup.size.height() - 1);
    // The battle strip's tabs must all start at row 0. Likewise the party strip's tabs must all
    // end at row 224, its last row.
    if (setup.placement == TabStrip::Placement::Top)
        for (int i = 1; i <= s.count(); ++i)
            QCOMPARE(s.tabRect(i).top(), 0);
}

void TestTabStrip::rowOfSelectedTabLiesNextToThePage()
{
    Host host("character");
    TabStrip& s = *host.strip;
    // The band height of the character strip. Whatever is selected, its row must end at band - 1 =
    // 71.
    const int band = setupFor("character").pageTop;
    // The number of distinct tab tops is the number of rows.
    QSet<int> rowTops;
    for (int i = 1; i <= s.count(); ++i)
        rowTops.insert(s.tabRect(i).top());
    QVERIFY2(rowTops.size() > 1, "16 tabs at 11 px cannot fit one row of 393 px");
    for (int selected = 1; selected <= s.count(); ++selected) {
        s.setSelectedIndex(selected);
        // Each selected tab's row is moved so that it ends just above the page.
        QCOMPARE(s.tabRect(selected).bottom(), band - 1);
        // Tabs of one row move together: those that shared the selected tab's row still do.
        for (int i = 1; i <= s.count(); ++i)
            QCOMPARE(s.tabRect(i).bottom() == band - 1, s.tabRect(i).top() == s.tabRect(selected).top());
    }
}

void TestTabStrip::eachTabShowsItsIcon_data()
{
    tabsStayOffThePage_data();
}

void TestTabStrip::eachTabShowsItsIcon()
{
    QFETCH(QString, strip);
    Host host(strip);
    TabStrip& s = *host.strip;
    // The middle tab is selected, for example 16 / 2 + 1 = 9 for the characters, so unselected
    // tabs lie on both sides of it.
    s.setSelectedIndex(s.count() / 2 + 1);
    // The whole strip is grabbed once and searched in ARGB32, the icons' format.
    const QImage shot = s.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (int i = 1; i <= s.count(); ++i) {
        const QImage icon = iconFor(i).toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect r = s.tabRect(i);
        bool found = false;
        // Every 16 x 16 placement lying wholly inside the tab's rectangle is tried until one
        // matches.
        for (int y = r.top(); y + 16 <= r.bottom() + 1 && !found; ++y)
            for (int x = r.left(); x + 16 <= r.right() + 1 && !found; ++x) {
                // Only fully opaque icon pixels must equal the grab, so the transparent corner may
                // show any background.
                bool same = true;
                for (int v = 0; v < 16 && same; ++v)
                    for (int u = 0; u < 16 && same; ++u)
                        if (qAlpha(icon.pixel(u, v)) == 255)
                            same = icon.pixel(u, v) == shot.pixel(x + u, y + v);
                found = same;
            }
#ifdef _WIN32
        // Seen under Wine, not understood yet: Windows' style draws the raised tab's frame over
        // the top left corner of the party strip's selected icon.
        if (strip == QLatin1String("party") && i == s.count() / 2 + 1)
            QEXPECT_FAIL("", "the raised party tab's frame covers a corner of its icon", Continue);
#endif
        QVERIFY2(found, qPrintable(QString("icon of tab %1 not drawn inside its tab").arg(i)));
    }
}

void TestTabStrip::tabsAreAccessible()
{
    tessaril::InstallTabStripAccessibility();
    tessaril::InstallTabStripAccessibility();  // a second install changes nothing
    Host host("character");
    // The strip's own interface is the tab list.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(host.strip);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::PageTabList);
    QCOMPARE(list->childCount(), 16);
    // Accessible children count from 0, so child 3 is tab 4.
    QAccessibleInterface* shadow = list->child(3);
    QVERIFY(shadow);
    QCOMPARE(shadow->role(), QAccessible::PageTab);
    QCOMPARE(shadow->text(QAccessible::Name), QString("Shadow"));
    QCOMPARE(list->indexOfChild(shadow), 3);
    QCOMPARE(shadow->parent(), list);
    // The accessible selected state follows the strip: tab 1 at first, then tab 4 after
    // setSelectedIndex(4).
    QVERIFY(list->child(0)->state().selected);
    QVERIFY(!shadow->state().selected);
    host.strip->setSelectedIndex(4);
    QVERIFY(shadow->state().selected);
    QVERIFY(!list->child(0)->state().selected);
    const QRect r = host.strip->tabRect(4);
    // The accessible rectangle is the tab's rectangle mapped to screen coordinates.
    QCOMPARE(shadow->rect(), QRect(host.strip->mapToGlobal(r.topLeft()), r.size()));
}

QTEST_MAIN(TestTabStrip)
#include "test_tab_strip.moc"
