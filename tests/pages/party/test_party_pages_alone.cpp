// The seven party pages built into bare widgets, with strips of their own and no window: each
// page's rows make its controls, and its handlers, values and grants work as in the window.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "pages/party/party_pages.h"
#include "widgets/click_combo.h"
#include "widgets/limited_line_edit.h"
#include "widgets/tab_strip.h"

using namespace tessaril;

namespace {

constexpr int PagesLeft = 30;  // where this test puts every page

struct BarePages {
    BarePages()
    {
        const auto strip = [this](int tabs) {
            return new TabStrip(TabStrip::Placement::Top,
                                std::vector<TabStrip::Tab>(std::size_t(tabs), {QStringLiteral("tab"), {}}),
                                &host);
        };
        const auto page = [this] {
            auto* p = new QWidget(&host);
            p->setGeometry(PagesLeft, 20, 257, 185);
            return p;
        };
        containers.tbsOptions1 = strip(4);
        for (QWidget*& p : containers.picOptions1)
            p = page();
        containers.tbsOptions2 = strip(3);
        for (QWidget*& p : containers.picOptions2)
            p = page();
        party = new PartyPages(containers);
    }

    template <class T = QWidget>
    T* control(PartyPages::Page page, const char* name) const
    {
        const std::size_t i = std::size_t(page);
        QWidget* container = i < 4 ? containers.picOptions1[i] : containers.picOptions2[i - 4];
        return container->findChild<T*>(QString::fromLatin1(name));
    }

    QWidget host;
    PartyContainers containers{};
    PartyPages* party = nullptr;
};

using Page = PartyPages::Page;

void hover(QWidget* control)
{
    const QPointF local = QRectF(control->rect()).center();
    QMouseEvent move(QEvent::MouseMove, local, control->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(control, &move);
}

}  // namespace

class PartyPagesAloneTest : public QObject {
    Q_OBJECT
private slots:
    void eachPageHoldsItsFocusOrder();
    void airship();
    void misc();
    void items();
    void spells();
    void battleCharacters();
    void battleEnemies();
    void other();
    void stripsSwitchThePages();
};

void PartyPagesAloneTest::eachPageHoldsItsFocusOrder()
{
    BarePages b;
    const std::pair<Page, QStringList> firstAndLast[] = {
        {Page::Airship, {"txtAirshipMessage", "optAirship(2)"}},
        {Page::Misc, {"txtMoney", "chkSwdTechs"}},
        {Page::Items, {"optItems(0)", "optItems(5)"}},
        {Page::Spells, {"chkSpells(6)", "chkSpells(0)"}},
        {Page::BattleCharacters, {"txtBHP(0)", "txtBTime(3)"}},
        {Page::BattleEnemies, {"txtEHP(0)", "txtEHP(5)"}},
        {Page::Other, {"cboLocke", "txtMorph"}},
    };
    for (const auto& [page, ends] : firstAndLast) {
        const std::vector<QWidget*> order = b.party->focusOrder(page);
        QCOMPARE(order.front()->objectName(), ends.front());
        QCOMPARE(order.back()->objectName(), ends.back());
        for (QWidget* w : order)
            QVERIFY2(b.control(page, qPrintable(w->objectName())) == w, qPrintable(w->objectName()));
    }
}

void PartyPagesAloneTest::airship()
{
    BarePages b;
    QVERIFY(b.control<QPlainTextEdit>(Page::Airship, "txtAirshipMessage")->isReadOnly());
    QCOMPARE(b.party->grants().Airship, AirshipChoice::Unchanged);
    b.control<QRadioButton>(Page::Airship, "optAirship(2)")->click();
    QCOMPARE(b.party->grants().Airship, AirshipChoice::Deactivate);
}

void PartyPagesAloneTest::misc()
{
    BarePages b;
    auto* minutes = b.control<LimitedLineEdit>(Page::Misc, "txtMinutes");
    minutes->setText(QStringLiteral("75"));
    QCOMPARE(minutes->text(), QStringLiteral("59"));
    b.control<LimitedLineEdit>(Page::Misc, "txtMoney")->setText(QStringLiteral("1234567"));
    b.control<QCheckBox>(Page::Misc, "chkRages")->setChecked(true);
    QCOMPARE(b.party->texts().Money, "1234567");
    QCOMPARE(b.party->texts().Minutes, "59");
    QVERIFY(b.party->grants().Rages);
    QVERIFY(!b.party->grants().Blitz);
}

void PartyPagesAloneTest::items()
{
    BarePages b;
    auto* pointer = b.control<QLabel>(Page::Items, "imgPoint");
    QCOMPARE(b.party->grants().Items, ItemChoice::Unchanged);
    auto* relics = b.control<QLabel>(Page::Items, "lblItems(3)");
    hover(relics);
    QCOMPARE(b.party->grants().Items, ItemChoice::Relics);
    QCOMPARE(pointer->pos(), QPoint(8, relics->y()));
    hover(b.control<QLabel>(Page::Items, "lblClearout"));
    QCOMPARE(b.party->grants().Items, ItemChoice::ClearOut);
    QCOMPARE(pointer->pos(), QPoint(8, -300));
}

void PartyPagesAloneTest::spells()
{
    BarePages b;
    b.control<QCheckBox>(Page::Spells, "chkSpells(4)")->setChecked(true);
    std::array<bool, layout::SpellTable.count> expected{};
    expected[4] = true;
    QCOMPARE(b.party->grants().Spells, expected);
}

void PartyPagesAloneTest::battleCharacters()
{
    BarePages b;
    LoadedState state;
    state.Party.BattleTimer = {"1", "2", "300", "4"};
    state.Party.BattleHP = {"10", "20", "30", "-1"};
    b.party->showLoaded(state);
    QCOMPARE(b.control<LimitedLineEdit>(Page::BattleCharacters, "txtBTime(2)")->text(),
             QStringLiteral("255"));
    QCOMPARE(b.control<LimitedLineEdit>(Page::BattleCharacters, "txtBHP(3)")->text(), QStringLiteral("-1"));
    QCOMPARE(b.party->texts().BattleTimer[2], "255");
}

void PartyPagesAloneTest::battleEnemies()
{
    BarePages b;
    LoadedState state;
    state.Party.EnemyHP = {"1", "2", "3", "4", "5", "-200"};
    b.party->showLoaded(state);
    QCOMPARE(b.control<LimitedLineEdit>(Page::BattleEnemies, "txtEHP(5)")->text(), QStringLiteral("-200"));
    QCOMPARE(b.party->texts().EnemyHP, state.Party.EnemyHP);
}

void PartyPagesAloneTest::other()
{
    BarePages b;
    auto* clothes = b.control<ClickCombo>(Page::Other, "cboLocke");
    QCOMPARE(b.party->lockeClothes(), std::nullopt);
    LoadedState state;
    state.LockeClothes = 48;
    state.Party.Coarl = "300";
    b.party->showLoaded(state);
    QCOMPARE(clothes->currentText(), QStringLiteral("48-Merchant"));
    QCOMPARE(b.party->lockeClothes(), std::optional<std::uint8_t>(48));
    QCOMPARE(b.control<LimitedLineEdit>(Page::Other, "txtCoarl")->text(), QStringLiteral("255"));
    // A byte the list has no entry for leaves the list as it was.
    state.LockeClothes.reset();
    b.party->showLoaded(state);
    QCOMPARE(b.party->lockeClothes(), std::optional<std::uint8_t>(48));
}

void PartyPagesAloneTest::stripsSwitchThePages()
{
    BarePages b;
    b.containers.tbsOptions1->setSelectedIndex(3);
    for (std::size_t i = 0; i < b.containers.picOptions1.size(); ++i) {
        QCOMPARE(b.containers.picOptions1[i]->x() == PagesLeft, i == 2);
        QCOMPARE(b.containers.picOptions1[i]->isEnabled(), i == 2);
    }
    b.containers.tbsOptions2->selectNextOnCtrlTab(9, 2);
    QCOMPARE(b.containers.picOptions2[1]->x(), PagesLeft);
    QVERIFY(!b.containers.picOptions2[0]->isEnabled());
}

QTEST_MAIN(PartyPagesAloneTest)
#include "test_party_pages_alone.moc"
