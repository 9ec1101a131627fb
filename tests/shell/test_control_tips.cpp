// Tooltips and accessible descriptions of the terse captions, the fields they name and the
// grants: present, spoken as shown, and saying what a grant does and how long it lasts.
#include <QtTest>

#include <QTextDocumentFragment>
#include <QWidget>
#include <memory>

#include "harness/editor_window.h"

using namespace tessaril;

namespace {

// Every grant's tip must end with one of the two endings built here. Both share this opening and
// differ only in what stops the grant: a box being unticked, or the option that leaves things
// alone being chosen again.
const QString Lasting = "Applied at every save, to whichever file is loaded, until ";
const QString UntilUnticked = Lasting + "this box is unticked.";
// The option name contains a non-ASCII accent character, built from a UTF-8 literal. The tip must
// carry that exact character for the endsWith check to pass.
const QString UntilUnchanged = Lasting + QString::fromUtf8("\"Don\u00B4t change anything\" is chosen again.");

// The tooltip shows the accessible description's text (as rich text, so that it wraps).
bool shownAsTip(const QWidget* widget, const QString& text)
{
    // The tooltip is parsed as HTML and its markup dropped. A tip wrapped in tags for wrapping
    // still equals the plain description, while a tooltip with other wording or extra text fails.
    return QTextDocumentFragment::fromHtml(widget->toolTip()).toPlainText() == text;
}

}  // namespace

class ControlTipsTest : public QObject {
    Q_OBJECT
private slots:
    // One window serves every row of both tests, built once here and destroyed in cleanupTestCase.
    // The rows only read descriptions and tooltips, so no row changes what a later row sees.
    void initTestCase() { m_w = std::make_unique<testing::EditorWindow>(); }
    void cleanupTestCase() { m_w.reset(); }

    void tipSaysWhatTheControlIs_data();
    void tipSaysWhatTheControlIs();
    void everyGrantSaysHowLongItLasts_data();
    void everyGrantSaysHowLongItLasts();

private:
    // Callers check the result for null and report the name, so a renamed or missing control fails
    // with its name instead of crashing.
    QWidget* control(const QString& name) const { return m_w->control(name); }
    std::unique_ptr<testing::EditorWindow> m_w;
};

void ControlTipsTest::tipSaysWhatTheControlIs_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    // Parts are substrings, so the wording around them can change without failing a row.
    QTest::addColumn<QStringList>("parts");  // each must be in the tip

    // A caption's tip names both boxes it labels, while each box's tip names only its own value.
    QTest::newRow("HP caption") << "Label1(3)" << QStringList{"current (left box)", "maximum (right box)"};
    QTest::newRow("left HP box") << "txtHPL" << QStringList{"Current hit points"};
    QTest::newRow("right HP box") << "txtHPR" << QStringList{"Maximum hit points"};
    QTest::newRow("MP caption") << "Label1(4)" << QStringList{"current (left box)", "maximum (right box)"};
    QTest::newRow("left MP box") << "txtMPL" << QStringList{"Current magic points"};
    QTest::newRow("right MP box") << "txtMPR" << QStringList{"Maximum magic points"};
    QTest::newRow("Float") << "chkFloat" << QStringList{"255", "Float", "set to 0"};
    QTest::newRow("No Ailmnts") << "Check1" << QStringList{"No ailments", "character shown", "brings nothing back"};
    // These are the caption indices for the four characters. Row i pairs Label1(tmrLabels[i]) with
    // txtBTime(i): for i = 2 that is Label1(35) and txtBTime(2), and both must contain "Battle
    // timer of Chr #3".
    const int tmrLabels[4] = {26, 31, 35, 39};
    for (int i = 0; i < 4; ++i) {
        // The box index starts at 0 while the character number shown in the tip starts at 1, hence
        // i + 1.
        const QString chr = QStringLiteral("Chr #%1").arg(i + 1);
        QTest::newRow(qPrintable("Tmr caption of " + chr))
            << QStringLiteral("Label1(%1)").arg(tmrLabels[i]) << QStringList{"Battle timer of " + chr, "0 to 255"};
        QTest::newRow(qPrintable("Tmr box of " + chr))
            << QStringLiteral("txtBTime(%1)").arg(i) << QStringList{"Battle timer of " + chr, "0 to 255"};
    }
    QTest::newRow("Coarl caption") << "Label1(47)" << QStringList{"one byte", "0 to 255"};
    QTest::newRow("Coarl box") << "txtCoarl" << QStringList{"one byte", "0 to 255"};
    QTest::newRow("Morph caption") << "Label1(48)" << QStringList{"Morph power", "battle in progress"};
    QTest::newRow("Morph box") << "txtMorph" << QStringList{"Morph power", "battle in progress"};
    // The choices that leave a thing alone, and the caption beside one of them, only need to say
    // so; they grant nothing, so they carry no duration.
    QTest::newRow("airship left alone") << "optAirship(0)" << QStringList{"leave the airship"};
    QTest::newRow("inventory left alone") << "optItems(5)" << QStringList{"leave the inventory"};
    QTest::newRow("its caption") << "lblItems(5)" << QStringList{"leave the inventory"};
    // clang-format on
}

void ControlTipsTest::tipSaysWhatTheControlIs()
{
    QFETCH(QString, name);
    QFETCH(QStringList, parts);
    QWidget* widget = control(name);
    QVERIFY2(widget, qPrintable(name));
    // The parts are checked against the accessible description, then shownAsTip requires the
    // tooltip to show that same text, so a screen reader and the mouse give the same words.
    const QString tip = widget->accessibleDescription();
    for (const QString& part : parts)
        QVERIFY2(tip.contains(part), qPrintable(tip));
    QVERIFY(shownAsTip(widget, tip));
}

void ControlTipsTest::everyGrantSaysHowLongItLasts_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("writes");  // part of what the tip says the grant writes
    QTest::addColumn<QString>("until");

    // Option buttons end with UntilUnchanged and check boxes with UntilUnticked, matching how each
    // kind of control is undone.
    QTest::newRow("Activate Airship") << "optAirship(1)" << "airship on" << UntilUnchanged;
    QTest::newRow("Deactivate Airship") << "optAirship(2)" << "airship off" << UntilUnchanged;
    QTest::newRow("All Blitzs") << "chkBlitz" << "every Blitz" << UntilUnticked;
    QTest::newRow("All Espers") << "chkEspers" << "every Esper" << UntilUnticked;
    QTest::newRow("All Rages") << "chkRages" << "every Rage" << UntilUnticked;
    QTest::newRow("All Dances") << "chkDances" << "every Dance" << UntilUnticked;
    QTest::newRow("All Lores") << "chkLores" << "every Lore" << UntilUnticked;
    QTest::newRow("All Swd T.") << "chkSwdTechs" << "every Sword Tech" << UntilUnticked;
    // The caption's tip must match its option's tip, since both rows share the writes text and the
    // ending.
    QTest::newRow("Clear out Item List") << "optItems(6)" << "Empties the inventory." << UntilUnchanged;
    QTest::newRow("its caption") << "lblClearout" << "Empties the inventory." << UntilUnchanged;
    // fills[i] is expected in both optItems(i) and lblItems(i) for i from 0 to 4. For example, i =
    // 1 requires "every weapon and tool" in optItems(1) and lblItems(1).
    const char* const fills[5] = {"99 of each", "every weapon and tool", "every helmet, shield and armour",
                                  "every relic", "every normal item"};
    for (int i = 0; i < 5; ++i) {
        QTest::newRow(qPrintable(QStringLiteral("item option %1").arg(i)))
            << QStringLiteral("optItems(%1)").arg(i) << fills[i] << UntilUnchanged;
        QTest::newRow(qPrintable(QStringLiteral("item caption %1").arg(i)))
            << QStringLiteral("lblItems(%1)").arg(i) << fills[i] << UntilUnchanged;
    }
    const char* const names[12] = {"Terra", "Locke", "Cyan", "Shadow", "Edgar", "Sabin",
                                   "Celes", "Strago", "Relm", "Setzer", "Mog", "Gau"};
    // names[i] goes with chkSpells(i), and here writes is a whole sentence. For example,
    // chkSpells(10) must contain "Teaches Mog every spell."
    for (int i = 0; i < 12; ++i)
        QTest::newRow(qPrintable(QStringLiteral("All Spells / %1").arg(names[i])))
            << QStringLiteral("chkSpells(%1)").arg(i) << QStringLiteral("Teaches %1 every spell.").arg(names[i])
            << UntilUnticked;
    QTest::newRow("Have all Rare Items") << "chkSItems" << "every rare item" << UntilUnticked;
    // clang-format on
}

void ControlTipsTest::everyGrantSaysHowLongItLasts()
{
    QFETCH(QString, name);
    QFETCH(QString, writes);
    QFETCH(QString, until);
    QWidget* widget = control(name);
    QVERIFY2(widget, qPrintable(name));
    const QString tip = widget->accessibleDescription();
    QVERIFY2(tip.contains(writes), qPrintable(tip));
    // endsWith rather than contains: the duration must be the tip's last text, so a tip that adds
    // anything after it fails.
    QVERIFY2(tip.endsWith(until), qPrintable(tip));
    QVERIFY(shownAsTip(widget, tip));
}

QTEST_MAIN(ControlTipsTest)
#include "test_control_tips.moc"
