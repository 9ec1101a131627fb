// Page switching of the two party strips, by mouse and by Ctrl+Tab, on the real window.

#include <QTest>
#include <QWidget>

#include "harness/editor_window.h"
#include "widgets/twips.h"

using namespace tessaril;
using namespace tessaril::testing;

namespace {

// Both Lefts are converted by px from the twips header; the selected page stands at ShownLeft,
// every other page is moved to HiddenLeft.
const int ShownLeft = px(6360);
const int HiddenLeft = px(-20000);

// Pages are named pageName(0) up to count-1, while tabs count from 1, so tab t shows page t-1.
struct StripPages {
    QString strip;
    QString pageName;
    int count;
};
const StripPages Strip1{"tbsOptions1", "picOptions1", 4};
const StripPages Strip2{"tbsOptions2", "picOptions2", 3};

// Any name other than Strip1's gives Strip2.
const StripPages& stripNamed(const QString& name)
{
    return name == Strip1.strip ? Strip1 : Strip2;
}

// e.g. pageName(Strip1, 2) gives "picOptions1(2)".
QString pageName(const StripPages& s, int i)
{
    return QStringLiteral("%1(%2)").arg(s.pageName).arg(i);
}

// Geometry and enabled state of every page of both strips and of the character page.
struct Arrangement {
    // Holds the four Strip1 pages, then the three Strip2 pages, then picOptions, in that order,
    // eight entries each; the defaulted == compares both lists.
    QList<QRect> geometry;
    QList<bool> enabled;
    bool operator==(const Arrangement&) const = default;
};

Arrangement arrangement(EditorWindow& w)
{
    Arrangement a;
    for (const StripPages* s : {&Strip1, &Strip2})
        for (int i = 0; i < s->count; ++i) {
            QWidget* page = w.control(pageName(*s, i));
            a.geometry << page->geometry();
            a.enabled << page->isEnabled();
        }
    QWidget* characterPage = w.control("picOptions");
    a.geometry << characterPage->geometry();
    a.enabled << characterPage->isEnabled();
    return a;
}

// Exactly the selected page of the strip stands in place and is enabled; Top and size as laid out.
void verifyShown(EditorWindow& w, const StripPages& s, int selected, const QList<QRect>& laidOut)
{
    // selectedIndex counts from 1: with tab 2 selected, picOptions1(1) stands at ShownLeft and is
    // enabled, the others sit at HiddenLeft disabled; Top and size must stay as laid out, so only
    // Left and enabled may change.
    QCOMPARE(w.strip(s.strip)->selectedIndex(), selected);
    for (int i = 0; i < s.count; ++i) {
        QWidget* page = w.control(pageName(s, i));
        const bool chosen = i + 1 == selected;
        QCOMPARE(page->x(), chosen ? ShownLeft : HiddenLeft);
        QCOMPARE(page->isEnabled(), chosen);
        QCOMPARE(page->y(), laidOut[i].y());
        QCOMPARE(page->size(), laidOut[i].size());
    }
}

QList<QRect> geometries(EditorWindow& w, const StripPages& s)
{
    QList<QRect> result;
    for (int i = 0; i < s.count; ++i)
        result << w.control(pageName(s, i))->geometry();
    return result;
}

}  // namespace

class TestPartyPageSwitching : public QObject {
    Q_OBJECT
private slots:
    void nothingMovesBeforeTheFirstClick();
    void clickShowsThePageOfTheTab_data();
    void clickShowsThePageOfTheTab();
    void reclickArrangesThePagesAgain();
    void ctrlTabSelectsTheNextTab_data();
    void ctrlTabSelectsTheNextTab();
    void otherKeysLeaveTheSelection_data();
    void otherKeysLeaveTheSelection();
};

// Before any tab click every page stands at ShownLeft and is enabled, and a load and save must
// leave the arrangement as it was.
void TestPartyPageSwitching::nothingMovesBeforeTheFirstClick()
{
    EditorWindow w;
    for (const StripPages* s : {&Strip1, &Strip2})
        for (int i = 0; i < s->count; ++i) {
            QWidget* page = w.control(pageName(*s, i));
            QCOMPARE(page->x(), ShownLeft);
            QVERIFY(page->isEnabled());
        }
    const Arrangement atStart = arrangement(w);
    w.load();
    w.save();
    QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    QCOMPARE(arrangement(w), atStart);
}

void TestPartyPageSwitching::clickShowsThePageOfTheTab_data()
{
    QTest::addColumn<QString>("strip");
    QTest::addColumn<QList<int>>("tabs");  // clicked in turn

    QTest::newRow("Airship first") << "tbsOptions1" << QList<int>{1};
    QTest::newRow("Misc.") << "tbsOptions1" << QList<int>{2};
    QTest::newRow("Items") << "tbsOptions1" << QList<int>{3};
    QTest::newRow("Spells, then back to Misc.") << "tbsOptions1" << QList<int>{4, 2};
    QTest::newRow("Battle C first") << "tbsOptions2" << QList<int>{1};
    QTest::newRow("Battle E") << "tbsOptions2" << QList<int>{2};
    QTest::newRow("Other, then Battle C") << "tbsOptions2" << QList<int>{3, 1};
}

void TestPartyPageSwitching::clickShowsThePageOfTheTab()
{
    QFETCH(QString, strip);
    QFETCH(QList<int>, tabs);
    EditorWindow w;
    w.load();
    const StripPages& s = stripNamed(strip);
    // stripNamed returns a reference to one of the two constants, so comparing addresses tells
    // which one it is.
    const StripPages& other = &s == &Strip1 ? Strip2 : Strip1;
    const QList<QRect> laidOut = geometries(w, s);
    const QList<QRect> otherLaidOut = geometries(w, other);
    QWidget* characterPage = w.control("picOptions");
    const QRect characterGeometry = characterPage->geometry();
    const int characterTab = w.strip("tbsOptions")->selectedIndex();

    for (const int tab : tabs) {
        w.clickTab(strip, tab);
        verifyShown(w, s, tab, laidOut);
    }
    // The other strip and the character page are as they were.
    QCOMPARE(geometries(w, other), otherLaidOut);
    for (int i = 0; i < other.count; ++i)
        QVERIFY(w.control(pageName(other, i))->isEnabled());
    // The other strip still reports tab 1, its selection before any click.
    QCOMPARE(w.strip(other.strip)->selectedIndex(), 1);
    QCOMPARE(characterPage->geometry(), characterGeometry);
    QVERIFY(characterPage->isEnabled());
    QCOMPARE(w.strip("tbsOptions")->selectedIndex(), characterTab);
}

void TestPartyPageSwitching::reclickArrangesThePagesAgain()
{
    EditorWindow w;
    const QList<QRect> laidOut = geometries(w, Strip1);
    w.clickTab("tbsOptions1", 2);
    verifyShown(w, Strip1, 2, laidOut);
    // Disturb the arrangement from outside; a click on the selected tab puts it right again.
    QWidget* airship = w.control("picOptions1(0)");
    airship->move(ShownLeft, airship->y());
    airship->setEnabled(true);
    w.clickTab("tbsOptions1", 2);
    verifyShown(w, Strip1, 2, laidOut);
}

void TestPartyPageSwitching::ctrlTabSelectsTheNextTab_data()
{
    QTest::addColumn<QString>("strip");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    // With no click the strip already reports tab 1, so Ctrl+Tab goes to 2; from the last tab it
    // wraps to 1 in either strip.
    QTest::newRow("Airship before any click goes to Misc.") << "tbsOptions1" << 0 << 2;
    QTest::newRow("Misc. goes to Items") << "tbsOptions1" << 2 << 3;
    QTest::newRow("Spells wraps to Airship") << "tbsOptions1" << 4 << 1;
    QTest::newRow("Battle C goes to Battle E") << "tbsOptions2" << 1 << 2;
    QTest::newRow("Other wraps to Battle C") << "tbsOptions2" << 3 << 1;
}

void TestPartyPageSwitching::ctrlTabSelectsTheNextTab()
{
    QFETCH(QString, strip);
    QFETCH(int, from);  // 0: no click before the key
    QFETCH(int, to);
    EditorWindow w;
    const StripPages& s = stripNamed(strip);
    const QList<QRect> laidOut = geometries(w, s);
    if (from > 0)
        w.clickTab(strip, from);
    TabStrip* tabs = w.strip(strip);
    // The key goes to the strip, so it needs focus first.
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    verifyShown(w, s, to, laidOut);
}

void TestPartyPageSwitching::otherKeysLeaveTheSelection_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    // Shift with Tab arrives as Key_Backtab; only plain Ctrl+Tab may change tabs, so every row
    // here must leave tab 2 selected and its page shown.
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab)
                                    << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Alt+Tab") << int(Qt::Key_Tab)
                                  << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("Alt+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Tab alone") << int(Qt::Key_Tab) << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestPartyPageSwitching::otherKeysLeaveTheSelection()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    EditorWindow w;
    const QList<QRect> laidOut = geometries(w, Strip2);
    w.clickTab("tbsOptions2", 2);
    TabStrip* tabs = w.strip("tbsOptions2");
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key(key), modifiers);
    // The layout must still be as the click on tab 2 left it.
    verifyShown(w, Strip2, 2, laidOut);
}

// Creates the QApplication and runs the slots in their declared order.
QTEST_MAIN(TestPartyPageSwitching)
#include "test_party_page_switching.moc"
