// The states of every emulator the editor reads, through the real window: each shows what the
// ZSNES state of the same data shows and is saved in its own form, a compressed state that a
// new file cannot replace is refused, a save over one that changed on disk asks first, a file
// the editor cannot read leaves the window as it was, and the open dialog offers every kind.
#include <QtTest>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include "document/layout.h"
#include "fixture/state_forms.h"
#include "harness/editor_window.h"
#include "harness/message_box.h"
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
    if (!testing::writeFile(testing::nativePath(path), bytes))
        QTest::qFail(qPrintable("cannot write " + path), __FILE__, __LINE__);
    return path;
}

// The real states by their names, and the Mesen-S core's format 8, of which no real state is
// at hand: the tests make it of the core's format 9.
QString placed(testing::EditorWindow& w, const QString& name)
{
    if (name == QStringLiteral("mesen-s-format8.state"))
        return placed(w, name, testing::mesenSCompressed(testing::realState("mesen-s.state")));
    return placed(w, name, testing::realState(name.toStdString()));
}

bool exists(const QString& path)
{
    return std::filesystem::exists(testing::nativePath(path));
}

}  // namespace

class EmulatorStatesTest : public QObject {
    Q_OBJECT
private slots:
    void everyFormShowsWhatTheZsnesStateShows_data();
    void everyFormShowsWhatTheZsnesStateShows();
    void everyFormIsSavedInItsOwnForm_data();
    void everyFormIsSavedInItsOwnForm();
    void compressedStateWithASecondLinkIsRefused();
    void saveOverAChangedStateAsksFirst_data();
    void saveOverAChangedStateAsksFirst();
    void unknownFileLeavesTheWindowAsItWas();
    void openDialogOffersEveryEmulator();
    void openDialogShowsTheUsualStateFolders();
    void archiveOfSeveralStatesAsksWhichToLoad();
};

void EmulatorStatesTest::everyFormShowsWhatTheZsnesStateShows_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("a snes9x snapshot") << "snes9x.state";
    QTest::newRow("a snes9x slot, gzip-compressed") << "snes9x.000";
    QTest::newRow("snes9x in RetroArch's compressed container") << "snes9x-retroarch.state";
    QTest::newRow("a bsnes-mercury state") << "bsnes-mercury.state";
    QTest::newRow("bsnes-mercury saved by RetroArch") << "bsnes-mercury-retroarch.state";
    QTest::newRow("snes9x in RetroArch's Zstandard container") << "snes9x-retroarch-zstd.state";
    QTest::newRow("a snes9x2002 state") << "snes9x2002.state";
    QTest::newRow("a bsnes core state") << "bsnes.state";
    QTest::newRow("a bsnes v115 state") << "bsnes-v115.state";
    QTest::newRow("a bsnes-jg state") << "bsnes-jg.state";
    QTest::newRow("bsnes saved by RetroArch") << "bsnes-retroarch.state";
    QTest::newRow("a bsnes archive") << "bsnes-standalone.bsz";
    QTest::newRow("a Mesen-S core state") << "mesen-s.state";
    QTest::newRow("a Mesen-S core state of format 8") << "mesen-s-format8.state";
    QTest::newRow("a Mesen2 state") << "mesen2.mss";
}

void EmulatorStatesTest::everyFormShowsWhatTheZsnesStateShows()
{
    QFETCH(QString, file);
    testing::EditorWindow w;
    w.load(placed(w, QStringLiteral("flat.zst")));
    const QStringList zsnes = shownValues(w);
    QCOMPARE(w.errors, QStringList());
    QVERIFY(!w.control<QLineEdit>("txtMoney")->text().isEmpty());

    const QString path = placed(w, file);
    w.load(path);
    QCOMPARE(w.errors, QStringList());
    QCOMPARE(w.frm.fileName(), path);
    QCOMPARE(shownValues(w), zsnes);
}

void EmulatorStatesTest::everyFormIsSavedInItsOwnForm_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("header");  // the first bytes, which a save keeps
    QTest::newRow("a ZSNES state") << "flat.zst" << 28;
    QTest::newRow("a snes9x snapshot") << "snes9x.state" << 14;
    QTest::newRow("a snes9x slot, gzip-compressed") << "snes9x.000" << 10;
    QTest::newRow("snes9x in RetroArch's compressed container") << "snes9x-retroarch.state" << 20;
    QTest::newRow("a bsnes-mercury state") << "bsnes-mercury.state" << 8;
    QTest::newRow("bsnes-mercury saved by RetroArch") << "bsnes-mercury-retroarch.state" << 20;
    QTest::newRow("snes9x in RetroArch's Zstandard container") << "snes9x-retroarch-zstd.state" << 20;
    QTest::newRow("a snes9x2002 state") << "snes9x2002.state" << 14;
    QTest::newRow("a bsnes core state") << "bsnes.state" << 24;
    QTest::newRow("bsnes saved by RetroArch") << "bsnes-retroarch.state" << 20;
    QTest::newRow("a bsnes archive") << "bsnes-standalone.bsz" << 4;
    QTest::newRow("a Mesen-S core state") << "mesen-s.state" << 0x40;
    QTest::newRow("a Mesen2 state") << "mesen2.mss" << 189;
}

// Load, edit a field, tick a grant, Ctrl+S: the file keeps its form and, once unpacked, differs
// from what it was in the values' bytes of work RAM only, which hold the edit and the grant.
void EmulatorStatesTest::everyFormIsSavedInItsOwnForm()
{
    QFETCH(QString, file);
    QFETCH(int, header);
    const testing::RealForm& form = testing::realForm(file.toStdString());
    testing::EditorWindow w;
    const QString path = placed(w, file);
    const testing::Bytes before = testing::readFile(testing::nativePath(path));
    w.load(path);
    w.control<QLineEdit>("txtCoarl")->setText(QStringLiteral("7"));
    w.clickTab(QStringLiteral("tbsOptions2"), 3);
    w.clickButton(QStringLiteral("chkSItems"));
    QVERIFY(w.showActive());
    QTest::keyClick(&w.frm, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.errors, QStringList());

    const testing::Bytes after = testing::readFile(testing::nativePath(path));
    QVERIFY(std::equal(before.begin(), before.begin() + header, after.begin()));
    const testing::Bytes old = testing::unpacked(before, form.packing);
    const testing::Bytes now = testing::unpacked(after, form.packing);
    QCOMPARE(now.size(), old.size());
    const auto ram = std::span(now).subspan(form.workRam);
    QCOMPARE(ram[layout::Coarl], std::uint8_t{7});
    QCOMPARE(ram[layout::RareItemMask], std::uint8_t{0xC7});
    QCOMPARE(ram[layout::RareItemMask + 2], std::uint8_t{0x0F});
    const std::size_t valuesEnd = form.workRam + layout::RequiredLength;
    QVERIFY(std::equal(now.begin(), now.begin() + std::ptrdiff_t(form.workRam), old.begin()));
    QVERIFY(std::equal(now.begin() + std::ptrdiff_t(valuesEnd), now.end(),
                       old.begin() + std::ptrdiff_t(valuesEnd)));
    QCOMPARE(testing::readFile(testing::nativePath(path + ".bak")), before);
}

// A compressed state is saved as a new file; with a second hard link that file would part the
// two names, so the save is refused with its reason and the state stays as it was.
void EmulatorStatesTest::compressedStateWithASecondLinkIsRefused()
{
    testing::EditorWindow w;
    const QString slot = placed(w, QStringLiteral("snes9x.000"));
    std::filesystem::create_hard_link(testing::nativePath(slot),
                                      testing::nativePath(w.filePath("other.000")));
    w.load(slot);
    w.control<QLineEdit>("txtCoarl")->setText(QStringLiteral("7"));
    w.save();
    QCOMPARE(w.titles, QStringList{QStringLiteral("Save")});
    QCOMPARE(w.errors,
             QStringList{'"' + slot +
                         QStringLiteral("\" cannot be saved: it is a gzip-compressed snes9x snapshot, "
                                        "which a save writes as a new file: no new file can take its "
                                        "place without a loss (it has more than one hard link); "
                                        "nothing was written")});
    QCOMPARE(testing::readFile(testing::nativePath(slot)), testing::realState("snes9x.000"));
    QVERIFY(!exists(slot + ".bak"));
}

void EmulatorStatesTest::saveOverAChangedStateAsksFirst_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("a ZSNES state") << "flat.zst";
    QTest::newRow("a snes9x slot, gzip-compressed") << "snes9x.000";
}

// Open a state; the emulator saves a newer one in its place; Ctrl+S asks, and Escape leaves the
// newer file; Ctrl+S again and Alt+S save over it, in its form, keeping the newer state as the
// backup.
void EmulatorStatesTest::saveOverAChangedStateAsksFirst()
{
    QFETCH(QString, file);
    const testing::RealForm& form = testing::realForm(file.toStdString());
    testing::EditorWindow w;
    const QString path = placed(w, file);
    w.load(path);
    testing::Bytes data = testing::unpacked(testing::realState(form.file), form.packing);
    const std::uint8_t coarl = data[form.workRam + layout::Coarl];
    data[form.workRam + layout::Coarl] = static_cast<std::uint8_t>(coarl + 1);
    const testing::Bytes newer = testing::packed(data, form.packing);
    const QString replacement = w.filePath(QStringLiteral("emulator.tmp"));
    QVERIFY(testing::writeFile(testing::nativePath(replacement), newer));
    std::filesystem::rename(testing::nativePath(replacement), testing::nativePath(path));
    auto* hours = w.control<QLineEdit>("txtHours");
    hours->setText(QStringLiteral("5"));
    w.saveOver.reset();  // the real question box
    QVERIFY(w.showActive());

    testing::BoxSeen seen;
    testing::answerNextBox(seen, Qt::Key_Escape);
    QTest::keyClick(hours, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.questions.size(), 1);
    QVERIFY2(w.questions[0].startsWith("Save: \"" + path + "\" has changed on disk since it was loaded"),
             qPrintable(w.questions[0]));
    QCOMPARE(seen.title, QStringLiteral("Save"));
    QCOMPARE(seen.buttons, (QStringList{"&Save", "Cancel"}));
    QCOMPARE(seen.defaultButton, QStringLiteral("Cancel"));
    QCOMPARE(seen.escapeButton, QStringLiteral("Cancel"));
    QCOMPARE(testing::readFile(testing::nativePath(path)), newer);
    QVERIFY(!exists(path + ".bak"));

    QVERIFY(w.showActive());
    testing::BoxSeen again;
    testing::answerNextBox(again, Qt::Key_S, Qt::AltModifier);
    QTest::keyClick(hours, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.questions.size(), 2);
    QCOMPARE(w.errors, QStringList());
    const testing::Bytes saved = testing::readFile(testing::nativePath(path));
    QCOMPARE(saved[0], newer[0]);  // still in its form
    const testing::Bytes now = testing::unpacked(saved, form.packing);
    QCOMPARE(now[form.workRam + layout::PlayHours], std::uint8_t{5});
    QCOMPARE(now[form.workRam + layout::Coarl], coarl);  // the window's value, written over
    QCOMPARE(testing::readFile(testing::nativePath(path + ".bak")), newer);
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

// The window's own open dialog, cancelled: Qt's dialog, offering the ZSNES states first and
// chosen, then every other emulator's and every file.
void EmulatorStatesTest::openDialogOffersEveryEmulator()
{
    QStringList filters;
    QString chosenFilter;
    bool ownDialog = false;
    testing::ModalWait wait;
    wait.start<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        chosenFilter = dialog->selectedNameFilter();
        ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
        dialog->reject();
    });
    const std::optional<QString> chosen = Dialogs::Standard().openSaveState(nullptr);
    QVERIFY(!chosen);
    const QString retroArch = QStringLiteral("*.state *.state1 *.state2 *.state3 *.state4 *.state5 *.state6 "
                                             "*.state7 *.state8 *.state9 *.state.auto");
    const QString snes9x = QStringLiteral("*.000 *.001 *.002 *.003 *.004 *.005 *.006 *.007 *.008 *.009");
    QCOMPARE(filters, QStringList({
                          QStringLiteral("Zsnes Savestates (*.zs*)"),
                          QStringLiteral("All save states (*.zs* ") + snes9x + ' ' + retroArch +
                              QStringLiteral(" *.bsz *.bst *.mss)"),
                          QStringLiteral("snes9x states (") + snes9x + ')',
                          QStringLiteral("RetroArch states (") + retroArch + ')',
                          QStringLiteral("bsnes states (*.bsz *.bst)"),
                          QStringLiteral("Mesen2 states (*.mss)"),
                          QStringLiteral("All files (*)"),
                      }));
    QCOMPARE(chosenFilter, filters[0]);
    QVERIFY(ownDialog);
}

// The hidden folders where the emulators keep their states, on the dialog's side when they exist.
void EmulatorStatesTest::openDialogShowsTheUsualStateFolders()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QCOMPARE(Dialogs::StateFolders(home.path()), QStringList());
    const QStringList made{home.filePath(QStringLiteral(".config/retroarch/states")),
                           home.filePath(QStringLiteral(".config/Mesen2/SaveStates"))};
    for (const QString& folder : made)
        QVERIFY(QDir().mkpath(folder));
    QCOMPARE(Dialogs::StateFolders(home.path()), made);

    QList<QUrl> side;
    testing::ModalWait wait;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    wait.start<QFileDialog>([&](QFileDialog* dialog) {
        side = dialog->sidebarUrls();
        dialog->reject();
    });
    (void)Dialogs::Standard().openSaveState(nullptr);
    qputenv("HOME", oldHome);
    for (const QString& folder : made)
        QVERIFY2(side.contains(QUrl::fromLocalFile(folder)), qPrintable(folder));
}

// An archive of several states asks which: a box titled "Load" lists them with their times, the
// newest chosen; Cancel loads nothing, and the one chosen is loaded and saved.
void EmulatorStatesTest::archiveOfSeveralStatesAsksWhichToLoad()
{
    testing::EditorWindow w;
    w.load(placed(w, QStringLiteral("flat.zst")));
    const QStringList zsnes = shownValues(w);
    const QString flat = w.frm.fileName();
    const QString path =
        placed(w, QStringLiteral("game.bsz"), testing::realState("bsnes-standalone-3slots.bsz"));

    QString title;
    QStringList items;
    int current = -1;
    testing::ModalWait wait;
    wait.start<QDialog>([&](QDialog* box) {
        title = box->windowTitle();
        auto* list = box->findChild<QListWidget*>(QStringLiteral("lstStates"));
        for (int i = 0; list && i < list->count(); ++i)
            items << list->item(i)->text();
        current = list ? list->currentRow() : -1;
        box->reject();
    });
    w.load(path);
    QCOMPARE(title, QStringLiteral("Load"));
    QCOMPARE(items.size(), 3);
    QVERIFY(items[0].startsWith(QStringLiteral("Quick/Slot 1.bst")));
    QVERIFY(items[1].startsWith(QStringLiteral("Quick/Undo.bst")));
    QVERIFY(items[2].startsWith(QStringLiteral("Quick/Slot 2.bst")));
    QCOMPARE(current, 2);
    QCOMPARE(w.frm.fileName(), flat);  // Cancel loads nothing
    QCOMPARE(w.errors, QStringList());

    // The earlier state, the one of the same data as the ZSNES state.
    wait.start<QDialog>([&](QDialog* box) {
        auto* list = box->findChild<QListWidget*>(QStringLiteral("lstStates"));
        if (list)
            list->setCurrentRow(1);
        box->accept();
    });
    w.load(path);
    QCOMPARE(w.errors, QStringList());
    QCOMPARE(w.frm.fileName(), path);
    QCOMPARE(shownValues(w), zsnes);
    const testing::Bytes before = testing::readFile(testing::nativePath(path));
    w.control<QLineEdit>("txtCoarl")->setText(QStringLiteral("7"));
    w.save();
    QCOMPARE(w.errors, QStringList());
    const auto old = testing::zipEntries(before),
               now = testing::zipEntries(testing::readFile(testing::nativePath(path)));
    QCOMPARE(now.size(), old.size());
    QCOMPARE(now[0].second, old[0].second);
    QCOMPARE(now[2].second, old[2].second);
    QCOMPARE(testing::slotState(now[1].second)[0x2284 + layout::Coarl], std::uint8_t{7});
}

QTEST_MAIN(EmulatorStatesTest)
#include "test_emulator_states.moc"
