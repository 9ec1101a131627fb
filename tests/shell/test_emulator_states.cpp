// The states of every emulator the editor reads, through the real window: each shows what the
// ZSNES state of the same data shows, a file the editor cannot read leaves the window as it
// was, and the open dialog offers every kind.
#include <QtTest>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include "fixture/state_forms.h"
#include "harness/editor_window.h"
#include "shell/dialogs.h"

using namespace tessaril;

namespace {

// What every text field and list of the window shows, for each of the sixteen characters.
QStringList shownValues(testing::EditorWindow& w)
{
    QStringList values;
    for (int tab = 1; tab <= 16; ++tab) {
        w.clickTab(QStringLiteral("tbsOptions"), tab);
        for (const QLineEdit* box : w.frm.findChildren<QLineEdit*>())
            if (!box->objectName().isEmpty())
                values << box->objectName() + '=' + box->text();
        for (const QComboBox* list : w.frm.findChildren<QComboBox*>())
            values << list->objectName() + '=' + list->currentText();
    }
    return values;
}

// A real state, written into the window's folder.
QString placed(testing::EditorWindow& w, const QString& name, const testing::Bytes& bytes)
{
    const QString path = w.filePath(name);
    testing::writeFile(testing::nativePath(path), bytes);
    return path;
}

QString placed(testing::EditorWindow& w, const QString& name)
{
    return placed(w, name, testing::realState(name.toStdString()));
}

}  // namespace

class EmulatorStatesTest : public QObject {
    Q_OBJECT
private slots:
    void everyFormShowsWhatTheZsnesStateShows_data();
    void everyFormShowsWhatTheZsnesStateShows();
    void unknownFileLeavesTheWindowAsItWas();
    void saveOfAnotherFormIsRefusedForNow();
    void openDialogOffersEveryEmulator();
};

void EmulatorStatesTest::everyFormShowsWhatTheZsnesStateShows_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("a snes9x snapshot") << "snes9x.state";
    QTest::newRow("a snes9x slot, gzip-compressed") << "snes9x.000";
    QTest::newRow("snes9x in RetroArch's compressed container") << "snes9x-retroarch.state";
    QTest::newRow("a bsnes-mercury state") << "bsnes-mercury.state";
    QTest::newRow("bsnes-mercury saved by RetroArch") << "bsnes-mercury-retroarch.state";
}

void EmulatorStatesTest::everyFormShowsWhatTheZsnesStateShows()
{
    QFETCH(QString, file);
    testing::EditorWindow w;
    w.load(placed(w, QStringLiteral("flat.zst")));
    const QStringList zsnes = shownValues(w);
    QCOMPARE(w.errors, QStringList());
    QVERIFY(!w.control<QLineEdit>("txtMoney")->text().isEmpty());

    w.load(placed(w, file));
    QCOMPARE(w.errors, QStringList());
    QCOMPARE(shownValues(w), zsnes);
}

void EmulatorStatesTest::unknownFileLeavesTheWindowAsItWas()
{
    testing::EditorWindow w;
    const QString flat = placed(w, QStringLiteral("flat.zst"));
    w.load(flat);
    const QStringList shown = shownValues(w);
    const testing::Bytes archive{0x28, 0xB5, 0x2F, 0xFD, 0x04, 0x58, 0x49, 0x00, 0x00, 'T', 'e', 's', 's'};
    const QString other = placed(w, QStringLiteral("x.zst"), archive);

    w.load(other);
    QCOMPARE(w.titles, QStringList{QStringLiteral("Load")});
    QCOMPARE(w.errors, QStringList{'"' + other +
                                   QStringLiteral("\" is not a save state of an emulator the editor knows")});
    QCOMPARE(testing::readFile(testing::nativePath(other)), archive);
    QCOMPARE(shownValues(w), shown);
    // The file loaded before stays the one a save writes.
    w.control<QLineEdit>("txtCoarl")->setText(QStringLiteral("7"));
    w.save();
    QCOMPARE(w.errors.size(), 1);
    QCOMPARE(testing::readFile(testing::nativePath(flat))[0x2BE3], std::uint8_t{7});
}

void EmulatorStatesTest::saveOfAnotherFormIsRefusedForNow()
{
    testing::EditorWindow w;
    const QString slot = placed(w, QStringLiteral("snes9x.000"));
    w.load(slot);
    w.control<QLineEdit>("txtCoarl")->setText(QStringLiteral("7"));
    w.save();
    QCOMPARE(w.titles, QStringList{QStringLiteral("Save")});
    QCOMPARE(w.errors,
             QStringList{'"' + slot +
                         QStringLiteral("\" cannot be saved: it is a gzip-compressed snes9x snapshot, "
                                        "and the editor saves only ZSNES states so far")});
    QCOMPARE(testing::readFile(testing::nativePath(slot)), testing::realState("snes9x.000"));
    QCOMPARE(QDir(QFileInfo(slot).path()).entryList(QDir::Files).contains(QStringLiteral("snes9x.000.bak")),
             false);
}

void EmulatorStatesTest::openDialogOffersEveryEmulator()
{
    const QStringList filters = Dialogs::OpenFilters();
    QCOMPARE(filters.size(), 4);
    QCOMPARE(filters[0], QStringLiteral("Zsnes Savestates (*.zs*)"));
    QCOMPARE(filters[1],
             QStringLiteral("snes9x states (*.000 *.001 *.002 *.003 *.004 *.005 *.006 *.007 *.008 *.009)"));
    QCOMPARE(filters[2], QStringLiteral("RetroArch states (*.state*)"));
    QCOMPARE(filters[3], QStringLiteral("All files (*)"));
    // Given as the window gives them, the dialog opens on the ZSNES states.
    QFileDialog dialog(nullptr, QString(), QString(), filters.join(QStringLiteral(";;")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(dialog.nameFilters(), filters);
    QCOMPARE(dialog.selectedNameFilter(), filters[0]);
}

QTEST_MAIN(EmulatorStatesTest)
#include "test_emulator_states.moc"
