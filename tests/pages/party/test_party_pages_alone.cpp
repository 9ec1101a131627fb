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

// Every page is placed at this x. The strip test treats a page that is still at this x, and
// enabled, as the page being shown.
constexpr int PagesLeft = 30;  // where this test puts every page

// Holds the seven party pages with no editor window around them. It makes two tab strips and seven
// page widgets, all children of host, and only then builds PartyPages over the filled containers.
// Each test slot makes its own BarePages, so no state carries over between tests.
struct BarePages {
    BarePages()
    {
        // Each strip gets the given number of tabs, all labelled "tab" with an empty second
        // member. It is parented to host, so host's destruction deletes it.
        const auto strip = [this](int tabs) {
            return new TabStrip(TabStrip::Placement::Top,
                                std::vector<TabStrip::Tab>(std::size_t(tabs), {QStringLiteral("tab"), {}}),
                                &host);
        };
        // Every page gets the same geometry, 257 by 185 at (PagesLeft, 20). The strips are left to
        // decide which page sits where.
        const auto page = [this] {
            auto* p = new QWidget(&host);
            p->setGeometry(PagesLeft, 20, 257, 185);
            return p;
        };
        // The first strip has four tabs for the first four pages, and the second has three for the
        // rest. This matches control(), which looks up pages 0 to 3 in picOptions1 and later pages
        // in picOptions2.
        containers.tbsOptions1 = strip(4);
        for (QWidget*& p : containers.picOptions1)
            p = page();
        containers.tbsOptions2 = strip(3);
        for (QWidget*& p : containers.picOptions2)
            p = page();
        // PartyPages is built last, because its rows make their controls inside containers that
        // must already exist.
        party = new PartyPages(containers);
    }

    // Finds a named control on one page's container. The page's enum value is the index: for
    // example, index 5 maps to picOptions2[5 - 4], which is picOptions2[1]. findChild searches
    // nested children too. It returns null if no child has that name and type, which makes the
    // caller's dereference fail.
    template <class T = QWidget>
    T* control(PartyPages::Page page, const char* name) const
    {
        const std::size_t i = std::size_t(page);
        QWidget* container = i < 4 ? containers.picOptions1[i] : containers.picOptions2[i - 4];
        return container->findChild<T*>(QString::fromLatin1(name));
    }

    // host is declared first, so it is destroyed last; destroying it deletes every strip and page
    // parented to it.
    QWidget host;
    // Value-initialised, so every strip and page pointer is null until the constructor fills it.
    PartyContainers containers{};
    PartyPages* party = nullptr;
};

using Page = PartyPages::Page;

// Sends one synthetic mouse move with no buttons held, at the control's centre, giving both local
// and global coordinates. sendEvent delivers it synchronously, so the caller can check its effect
// on the next line.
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
    void textsReadAsNumbers_data();
    void textsReadAsNumbers();
    void textsThatDoNotFit_data();
    void textsThatDoNotFit();
};

// For each page, checks the first and last names in its focus order. It also checks that every
// widget in that order is the very widget findChild returns by name on that page's own container.
// So the order holds only that page's controls, and their names lead back to them.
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
    // The airship message box is read-only. The airship grant starts as Unchanged, and clicking
    // the third radio button sets it to Deactivate.
    QVERIFY(b.control<QPlainTextEdit>(Page::Airship, "txtAirshipMessage")->isReadOnly());
    QCOMPARE(b.party->grants().Airship, AirshipChoice::Unchanged);
    b.control<QRadioButton>(Page::Airship, "optAirship(2)")->click();
    QCOMPARE(b.party->grants().Airship, AirshipChoice::Deactivate);
}

void PartyPagesAloneTest::misc()
{
    BarePages b;
    // txtMinutes limits what it holds as soon as text is set: "75" becomes "59". texts() reports
    // the field as it now stands.
    auto* minutes = b.control<LimitedLineEdit>(Page::Misc, "txtMinutes");
    minutes->setText(QStringLiteral("75"));
    QCOMPARE(minutes->text(), QStringLiteral("59"));
    b.control<LimitedLineEdit>(Page::Misc, "txtMoney")->setText(QStringLiteral("1234567"));
    // Checking Rages grants only Rages; Blitz, a separate grant, stays off.
    b.control<QCheckBox>(Page::Misc, "chkRages")->setChecked(true);
    QCOMPARE(b.party->texts().Money, "1234567");
    QCOMPARE(b.party->texts().Minutes, "59");
    QVERIFY(b.party->grants().Rages);
    QVERIFY(!b.party->grants().Blitz);
}

// Hovering an item label picks that item choice and moves the imgPoint pointer to x 8 at the
// label's y. Hovering the clear-out label picks ClearOut and parks the pointer at y -300, above
// the page.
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
    // The grants hold one bool per entry of the spell table. Checking box 4 sets only element 4.
    std::array<bool, layout::SpellTable.count> expected{};
    expected[4] = true;
    QCOMPARE(b.party->grants().Spells, expected);
}

// showLoaded puts each value of state.Party into the field at its layout address. A negative HP
// shows as "-1", so the battle fields are signed.
void PartyPagesAloneTest::battleCharacters()
{
    BarePages b;
    GameState state;
    state.Party[layout::BattleTimer.at(2)] = 200;
    state.Party[layout::BattleHP.at(3)] = -1;
    b.party->showLoaded(state);
    auto* timer = b.control<LimitedLineEdit>(Page::BattleCharacters, "txtBTime(2)");
    QCOMPARE(timer->text(), QStringLiteral("200"));
    QCOMPARE(b.control<LimitedLineEdit>(Page::BattleCharacters, "txtBHP(3)")->text(), QStringLiteral("-1"));
    // Typing 300 into a timer is capped at a byte, so texts() reads "255". values() still reads HP
    // 3 as the loaded -1, because it is built from the current texts.
    timer->setText(QStringLiteral("300"));
    QCOMPARE(b.party->texts().BattleTimer[2], "255");
    QCOMPARE(b.party->values().value()[layout::BattleHP.at(3)], -1);
}

void PartyPagesAloneTest::battleEnemies()
{
    BarePages b;
    GameState state;
    // Enemies 0 to 4 get HP 1 to 5, and enemy 5 gets -200. Reading the texts back then gives
    // exactly the loaded party array.
    for (std::size_t i = 0; i < layout::EnemyHP.count; ++i)
        state.Party[layout::EnemyHP.at(i)] = i < 5 ? int(i) + 1 : -200;
    b.party->showLoaded(state);
    QCOMPARE(b.control<LimitedLineEdit>(Page::BattleEnemies, "txtEHP(5)")->text(), QStringLiteral("-200"));
    QCOMPARE(b.party->texts().EnemyHP, (std::array<std::string, 6>{"1", "2", "3", "4", "5", "-200"}));
    QCOMPARE(b.party->values().value(), state.Party);
}

void PartyPagesAloneTest::other()
{
    BarePages b;
    auto* clothes = b.control<ClickCombo>(Page::Other, "cboLocke");
    // lockeClothes() is empty until a load picks an entry. Loading byte 48 picks the "48-Merchant"
    // entry.
    QCOMPARE(b.party->lockeClothes(), std::nullopt);
    GameState state;
    state.Party[layout::LockeClothes] = 48;
    state.Party[layout::Coarl] = 250;
    b.party->showLoaded(state);
    QCOMPARE(clothes->currentText(), QStringLiteral("48-Merchant"));
    QCOMPARE(b.party->lockeClothes(), std::optional<std::uint8_t>(48));
    auto* coarl = b.control<LimitedLineEdit>(Page::Other, "txtCoarl");
    QCOMPARE(coarl->text(), QStringLiteral("250"));
    // The Coarl field is capped at a byte as text is set: "300" becomes "255".
    coarl->setText(QStringLiteral("300"));
    QCOMPARE(coarl->text(), QStringLiteral("255"));
    // A byte the list has no entry for leaves the list as it was.
    state.Party[layout::LockeClothes] = 41;
    b.party->showLoaded(state);
    QCOMPARE(b.party->lockeClothes(), std::optional<std::uint8_t>(48));
}

void PartyPagesAloneTest::stripsSwitchThePages()
{
    BarePages b;
    // After index 3 is selected on the first strip, only picOptions1[2] is left at PagesLeft and
    // enabled. The test checks position and enabled state for each of the four pages.
    b.containers.tbsOptions1->setSelectedIndex(3);
    for (std::size_t i = 0; i < b.containers.picOptions1.size(); ++i) {
        QCOMPARE(b.containers.picOptions1[i]->x() == PagesLeft, i == 2);
        QCOMPARE(b.containers.picOptions1[i]->isEnabled(), i == 2);
    }
    // After this Ctrl+Tab step on the second strip, picOptions2[1] is shown and picOptions2[0] is
    // disabled.
    b.containers.tbsOptions2->selectNextOnCtrlTab(9, 2);
    QCOMPARE(b.containers.picOptions2[1]->x(), PagesLeft);
    QVERIFY(!b.containers.picOptions2[0]->isEnabled());
}

namespace {

// A field's text set through the party's texts, by the field's address.
void setText(PartyTexts& t, std::size_t address, const std::string& text)
{
    using namespace layout;
    // The addresses this file's data rows use, each paired with its text field. An address missing
    // from this table leaves the texts unchanged.
    const std::pair<std::size_t, std::string*> fields[] = {{Money, &t.Money},
                                                           {Steps, &t.Steps},
                                                           {PlayHours, &t.Hours},
                                                           {PlayMinutes, &t.Minutes},
                                                           {PlaySeconds, &t.Seconds},
                                                           {MorphPower, &t.Morph},
                                                           {Coarl, &t.Coarl},
                                                           {BattleHP.at(0), &t.BattleHP[0]},
                                                           {BattleMP.at(3), &t.BattleMP[3]},
                                                           {BattleTimer.at(1), &t.BattleTimer[1]},
                                                           {EnemyHP.at(0), &t.EnemyHP[0]},
                                                           {EnemyHP.at(5), &t.EnemyHP[5]}};
    // The whole table is scanned, and every entry whose address matches is set.
    for (const auto& [at, field] : fields)
        if (at == address)
            *field = text;
}

// Every field "0", as a load of zeros leaves them.
PartyTexts zeros()
{
    // Positional initialisation in PartyTexts's member order: the five scalar texts, then the four
    // arrays left empty, then the last two texts. The arrays are filled with "0" below.
    PartyTexts t{"0", "0", "0", "0", "0", {}, {}, {}, {}, "0", "0"};
    t.BattleHP.fill("0");
    t.BattleMP.fill("0");
    t.BattleTimer.fill("0");
    t.EnemyHP.fill("0");
    return t;
}

}  // namespace

// Each row sets one field, and all the others stay "0". The expected values show the reading
// rules: empty or non-numeric text reads 0, blanks and leading zeros are ignored, halves round to
// even, exponents are read, and "&H" marks hexadecimal.
void PartyPagesAloneTest::textsReadAsNumbers_data()
{
    QTest::addColumn<qulonglong>("address");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("money") << qulonglong(layout::Money) << "131071" << 131071;
    QTest::newRow("empty money reads 0") << qulonglong(layout::Money) << "" << 0;
    QTest::newRow("money with a leading zero") << qulonglong(layout::Money) << "0131071" << 131071;
    QTest::newRow("hours with blanks") << qulonglong(layout::PlayHours) << " 012" << 12;
    // 2.5 lies halfway between 2 and 3 and goes to the even 2. In the next row, 3.5 goes to the
    // even 4.
    QTest::newRow("minutes, a half rounds down to even") << qulonglong(layout::PlayMinutes) << "2.5" << 2;
    QTest::newRow("seconds, a half rounds up to even") << qulonglong(layout::PlaySeconds) << "3.5" << 4;
    QTest::newRow("morph power without a number reads 0") << qulonglong(layout::MorphPower) << "abc" << 0;
    // 65535e-5 is 0.65535, which rounds to 1.
    QTest::newRow("battle HP with an exponent") << qulonglong(layout::BattleHP.at(0)) << "65535e-5" << 1;
    // &HFF is hexadecimal FF, which is 255, the top of the timer's byte range.
    QTest::newRow("timer in hexadecimal") << qulonglong(layout::BattleTimer.at(1)) << "&HFF" << 255;
    QTest::newRow("enemy HP at the word's bottom") << qulonglong(layout::EnemyHP.at(5)) << "-32768" << -32768;
    // The blanks inside " 1 000" are dropped, so the text reads 1000.
    QTest::newRow("enemy HP with blanks inside") << qulonglong(layout::EnemyHP.at(0)) << " 1 000" << 1000;
}

void PartyPagesAloneTest::textsReadAsNumbers()
{
    QFETCH(qulonglong, address);
    QFETCH(QString, text);
    QFETCH(int, value);
    // Starting from the all-zero texts, only the row's field differs. Every other expected value
    // is therefore 0.
    PartyTexts t = zeros();
    setText(t, address, text.toStdString());
    // The second argument ends up in LockeClothes, as the expected values below show with 40.
    const Expected<PartyValues> read = ReadPartyTexts(t, 40);
    // On failure, ReadPartyTexts's message becomes the test's message. error() is read only when
    // the read failed.
    QVERIFY2(read.ok(), read.ok() ? "" : read.error().c_str());
    PartyValues expected;
    expected[address] = value;
    expected[layout::LockeClothes] = 40;
    QCOMPARE(read.value(), expected);
}

// Each row puts one out-of-range text in the all-zero texts. The complaint names the field, quotes
// its text and gives its range: 0 to 16777215 for 24-bit values, 0 to 255 for bytes, and -32768 to
// 32767 for signed words.
void PartyPagesAloneTest::textsThatDoNotFit_data()
{
    QTest::addColumn<qulonglong>("address");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("complaint");
    const auto row = [](const char* what, std::size_t address, const char* text, const char* complaint) {
        QTest::newRow(what) << qulonglong(address) << text << complaint;
    };
    using namespace layout;
    row("money above 24 bits", Money, "99999999", "Money: \"99999999\" does not fit (0 to 16777215)");
    // 1e999 is beyond any double. It is rejected with the same range message as a finite number
    // that is too large.
    row("money too large for any number", Money, "1e999", "Money: \"1e999\" does not fit (0 to 16777215)");
    row("steps below 0", Steps, "-1", "Steps: \"-1\" does not fit (0 to 16777215)");
    row("hours above a byte", PlayHours, "256", "Time (hours): \"256\" does not fit (0 to 255)");
    row("minutes infinite", PlayMinutes, "1e999", "Time (minutes): \"1e999\" does not fit (0 to 255)");
    // Rounding comes before the range check: -0.6 rounds to -1, which is below 0.
    row("seconds rounding below 0", PlaySeconds, "-0.6", "Time (seconds): \"-0.6\" does not fit (0 to 255)");
    row("battle HP above a word", BattleHP.at(0), "32768",
        "HP of Chr #1: \"32768\" does not fit (-32768 to 32767)");
    row("battle MP below a word", BattleMP.at(3), "-32769",
        "MP of Chr #4: \"-32769\" does not fit (-32768 to 32767)");
    // 255.5 is a half, so it goes to the even 256, which is one past the byte range.
    row("timer rounding above a byte", BattleTimer.at(1), "255.5",
        "Tmr of Chr #2: \"255.5\" does not fit (0 to 255)");
    row("enemy HP above a word", EnemyHP.at(5), "40000", "HP #6: \"40000\" does not fit (-32768 to 32767)");
    row("morph power above a byte", MorphPower, "300",
        "Morph Power (Battle): \"300\" does not fit (0 to 255)");
    row("coarl infinitely low", Coarl, "-1e999", "Coarl: \"-1e999\" does not fit (0 to 255)");
}

void PartyPagesAloneTest::textsThatDoNotFit()
{
    QFETCH(qulonglong, address);
    QFETCH(QString, text);
    QFETCH(QString, complaint);
    PartyTexts t = zeros();
    setText(t, address, text.toStdString());
    // A failed read gives only the message, with no values.
    const Expected<PartyValues> read = ReadPartyTexts(t, 0);
    QVERIFY(!read.ok());
    QCOMPARE(QString::fromStdString(read.error()), complaint);
    // Of two, the first in the order the save reads them is the one named: the hours first.
    setText(t, layout::PlayHours, "-5");
    QCOMPARE(ReadPartyTexts(t, 0).error(), std::string("Time (hours): \"-5\" does not fit (0 to 255)"));
}

QTEST_MAIN(PartyPagesAloneTest)
#include "test_party_pages_alone.moc"
