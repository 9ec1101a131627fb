// The character page built on a bare widget, with a strip of its own and no window: its rows
// make its controls, and selection and editing work as they do in the window.
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "document/catalogues.h"
#include "pages/character/character_page.h"
#include "widgets/click_combo.h"
#include "widgets/limited_line_edit.h"
#include "widgets/tab_strip.h"

using namespace tessaril;

class CharacterPageAloneTest : public QObject {
    Q_OBJECT
private slots:
    void buildsSelectsAndEditsOnABareWidget();
};

void CharacterPageAloneTest::buildsSelectsAndEditsOnABareWidget()
{
    QWidget host;
    auto* strip =
        new TabStrip(TabStrip::Placement::TopRows,
                     std::vector<TabStrip::Tab>(layout::SlotCount, {QStringLiteral("tab"), {}}), &host);
    auto* page = new QWidget(&host);
    auto* characters = new CharacterPage(strip, page);

    auto* level = page->findChild<LimitedLineEdit*>("txtLevel");
    auto* helmet = page->findChild<ClickCombo*>("cboHelmet");
    auto* floating = page->findChild<QCheckBox*>("chkFloat");
    QVERIFY(level && helmet && floating);
    QCOMPARE(level->limit(), 2);
    QCOMPARE(helmet->count(), int(catalogues::Helmets.entries.size()));
    QCOMPARE(page->findChild<QLabel*>("Label1(16)")->buddy(), helmet);

    // The Tab key's order: the page's controls, all of them on the page.
    const std::vector<QWidget*> order = characters->focusOrder();
    QCOMPARE(order.size(), std::size_t(24));
    QCOMPARE(order.front()->objectName(), QStringLiteral("txtName"));
    QCOMPARE(order.back()->objectName(), QStringLiteral("cboRelic_2"));
    for (QWidget* w : order)
        QVERIFY2(w->parentWidget() == page, qPrintable(w->objectName()));

    CharacterSlots records{};
    records[0].Level = 38;
    records[0].Helmet = 107;
    records[0].StatusB = 0xFF;
    records[1].Level = 7;
    characters->showLoaded(records);
    QCOMPARE(level->text(), QStringLiteral("38"));
    QCOMPARE(helmet->currentText(), QStringLiteral("107-Plumed Hat"));
    QVERIFY(floating->isChecked());

    QTest::keyClick(level, Qt::Key_Backspace);
    QTest::keyClicks(level, QStringLiteral("5"));
    QCOMPARE(characters->state().Working.Level, 35);
    strip->setSelectedIndex(2);
    QCOMPARE(characters->state().Slots[0].Level, 35);
    QCOMPARE(level->text(), QStringLiteral("7"));
    QVERIFY(!floating->isChecked());
}

QTEST_MAIN(CharacterPageAloneTest)
#include "test_character_page_alone.moc"
