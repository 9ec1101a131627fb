// File, Load and File, Save through the real window on a generated save state.
#include <QtTest>

#include <QCheckBox>
#include <QFile>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/file/file_system.h"
#include "document/layout.h"
#include "harness/editor_window.h"
#include "pages/character/character_page.h"
#include "widgets/click_combo.h"
#include "widgets/limited_line_edit.h"

using namespace tessaril;
using testing::Bytes;

namespace {

// Stores value low byte first at offset and high byte at offset + 1, so 0x1234 becomes 0x34 then
// 0x12; the caller must leave room for both bytes.
void putWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The generated state with a few values that show how the window renders them.
Bytes stateBytes()
{
    // Starts from the harness's generated save state and edits its work RAM through the view
    // WorkRamOf gives, so the writes land in the returned bytes.
    Bytes bytes = testing::MakeSaveStateBytes();
    const auto b = testing::WorkRamOf(bytes);
    // Money spans three bytes: 0xFFFF in the low word and 0x01 in the third make 0x01FFFF =
    // 131071.
    putWord(b, layout::Money, 0xFFFF);
    b[layout::Money + 2] = 0x01;                 // shows 131071
    putWord(b, layout::BattleHP.at(0), 0xFFFF);  // shows -1
    b[layout::PlayMinutes] = 69;                 // shows 59: the field keeps minutes within 0..59
    b[layout::PlaySeconds] = 30;
    b[layout::LockeClothes] = 0x28;  // "40-Soldier"
    // Slot 1 is the character the window selects on load (the load test checks SelectedCharacter
    // is 1), so its level and HPL appear in txtLevel and txtHPL.
    b[layout::slotOffset(1) + layout::record::Level] = 42;
    // 999 is 0x03E7, more than a byte, so it goes in as a word.
    putWord(b, layout::slotOffset(1) + layout::record::HPL, 999);
    return bytes;
}

// What a save with no edit leaves: the second copy of the battle HP takes the first, and the
// minutes the field corrected on load.
Bytes savedWithoutEdit(Bytes bytes)
{
    // Each battle HP word is copied byte by byte onto its second copy, and minutes take the 59 the
    // field clamped 69 to; every other byte must stay as stateBytes() made it.
    const auto b = testing::WorkRamOf(bytes);
    for (std::size_t i = 0; i < layout::BattleHP.count; ++i) {
        b[layout::BattleHPCopy.at(i)] = b[layout::BattleHP.at(i)];
        b[layout::BattleHPCopy.at(i) + 1] = b[layout::BattleHP.at(i) + 1];
    }
    b[layout::PlayMinutes] = 59;
    return bytes;
}

// Returns an empty string when both match; otherwise it names the lengths if they differ, or the
// first differing byte, as in "byte 0x0012 is 0x05, expected 0x07", so a QVERIFY2 failure points
// at the spot.
QString firstDifference(const Bytes& actual, const Bytes& expected)
{
    if (actual.size() != expected.size())
        return QString("length %1, expected %2").arg(actual.size()).arg(expected.size());
    // Stops at the first mismatch, with the index padded to four hex digits and each byte to two.
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return QString("byte 0x%1 is 0x%2, expected 0x%3")
                .arg(i, 4, 16, QChar('0'))
                .arg(actual[i], 2, 16, QChar('0'))
                .arg(expected[i], 2, 16, QChar('0'));
    return {};
}

}  // namespace

class LoadSaveTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadShowsTheFileAndSaveKeepsEveryOtherByte();
    void saveWritesTheEditedField_data();
    void saveWritesTheEditedField();
    void loadFailureChangesNothing_data();
    void loadFailureChangesNothing();
    void saveFailureKeepsFileAndWindow_data();
    void saveFailureKeepsFileAndWindow();
    void cancelledLoadChangesNothing();
    void saveBeforeAnyLoadWritesNothing();
    void firstSaveOfEachFileKeepsItsBackup();
    void ctrlSReachesSaveFromAnyControl_data();
    void ctrlSReachesSaveFromAnyControl();
    void ownSaveIsNotAChangeOnDisk();
    void saveWithoutABackupSaysSoOnce();
    void saveNotMadePermanentSaysSo();
    void saveNotMadePermanentWithoutABackupSaysBoth();
    void emulatorSaveRightAfterTheSaveIsShownAndAskedAbout();

private:
    // Looks a box up by object name; names such as "txtBHP(0)" carry their index inside the name.
    LimitedLineEdit* box(const QString& name) const { return m_w->control<LimitedLineEdit>(name); }

    // Built anew by init and dropped by cleanup for each test.
    std::unique_ptr<testing::EditorWindow> m_w;
};

void LoadSaveTest::init()
{
    // The file starts as stateBytes(), so a test can compare the disk with it after a refused or
    // failed action.
    m_w = std::make_unique<testing::EditorWindow>(stateBytes(), QStringLiteral("party.zst"));
    // Fails the current test at once if the window did not come up.
    QVERIFY(m_w->ready());
}

void LoadSaveTest::cleanup()
{
    // Gives the owner read and write again, since the read-only row of
    // saveFailureKeepsFileAndWindow leaves the file without write permission.
    if (m_w)
        QFile::setPermissions(m_w->path, QFile::ReadOwner | QFile::WriteOwner);
    m_w.reset();
}

void LoadSaveTest::loadShowsTheFileAndSaveKeepsEveryOtherByte()
{
    // With no argument, load opens the window's own path.
    m_w->load();
    QCOMPARE(m_w->errors, QStringList());
    QCOMPARE(m_w->frm.fileName(), m_w->path);
    QCOMPARE(box("txtMoney")->text(), QStringLiteral("131071"));
    QCOMPARE(box("txtBHP(0)")->text(), QStringLiteral("-1"));
    QCOMPARE(box("txtMinutes")->text(), QStringLiteral("59"));
    QCOMPARE(box("txtSeconds")->text(), QStringLiteral("30"));
    QCOMPARE(m_w->frm.findChild<ClickCombo*>("cboLocke")->currentText(), QStringLiteral("40-Soldier"));
    QCOMPARE(box("txtLevel")->text(), QStringLiteral("42"));
    QCOMPARE(box("txtHPL")->text(), QStringLiteral("999"));
    QCOMPARE(m_w->frm.characterPage().state().SelectedCharacter, 1);

    // Even with no edit the save rewrites the battle HP copies and the corrected minutes, so the
    // expected bytes come from savedWithoutEdit and not stateBytes.
    m_w->save();
    QCOMPARE(m_w->errors, QStringList());
    const QString difference =
        firstDifference(testing::readFile(testing::nativePath(m_w->path)), savedWithoutEdit(stateBytes()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Still 59 after the save, so what the window shows matches what it wrote.
    QCOMPARE(box("txtMinutes")->text(), QStringLiteral("59"));

    // A second save with no edit writes the same bytes again.
    m_w->save();
    QVERIFY(firstDifference(testing::readFile(testing::nativePath(m_w->path)), savedWithoutEdit(stateBytes()))
                .isEmpty());
}

// Each row gives the field, the text typed into it, the text it shows after the save, the file
// offset of the bytes written and those bytes.
void LoadSaveTest::saveWritesTheEditedField_data()
{
    // clang-format off
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shownAfterSave");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("written");

    // Leading zeros are dropped once saved; 12345 is 0x003039, stored low byte first as 39 30 00.
    QTest::newRow("money, three bytes low first, shown as the file now holds it")
        << "txtMoney" << "0012345" << "12345" << int(testing::ZsnesOffset(layout::Money)) << QByteArray("\x39\x30\x00", 3);
    // -2 as a 16-bit word is 0xFFFE, stored as FE FF.
    QTest::newRow("battle HP -2 into a word")
        << "txtBHP(2)" << "-2" << "-2" << int(testing::ZsnesOffset(layout::BattleHP.at(2))) << QByteArray("\xFE\xFF", 2);
    // 300 does not fit a byte; this row expects the save to clamp it to 255 rather than refuse it.
    QTest::newRow("Coarl above a byte is kept at 255")
        << "txtCoarl" << "300" << "255" << int(testing::ZsnesOffset(layout::Coarl)) << QByteArray("\xFF", 1);
    QTest::newRow("level of the shown character")
        << "txtLevel" << "7" << "7" << int(testing::ZsnesOffset(layout::slotOffset(1) + layout::record::Level)) << QByteArray("\x07", 1);
    // 0x30 is 48, the number leading the entry's name.
    QTest::newRow("clothes from the list")
        << "cboLocke" << "48-Merchant" << "48-Merchant" << int(testing::ZsnesOffset(layout::LockeClothes)) << QByteArray("\x30", 1);
    // clang-format on
}

void LoadSaveTest::saveWritesTheEditedField()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, shownAfterSave);
    QFETCH(int, offset);
    QFETCH(QByteArray, written);

    m_w->load();
    // A combo is set by list index of the row's text; any other field must be a LimitedLineEdit,
    // and the QVERIFY catches a mistyped name.
    if (auto* list = m_w->frm.findChild<ClickCombo*>(field)) {
        list->setListIndex(list->findText(text));
    } else {
        QVERIFY(box(field));
        box(field)->setText(text);
    }
    m_w->save();
    QCOMPARE(m_w->errors, QStringList());

    // The expected file is the no-edit save with just the row's bytes replaced.
    Bytes expected = savedWithoutEdit(stateBytes());
    for (int i = 0; i < written.size(); ++i)
        expected[std::size_t(offset + i)] = static_cast<std::uint8_t>(written[i]);
    if (field == "txtBHP(2)")  // the second copy follows the first
        for (int i = 0; i < written.size(); ++i)
            expected[testing::ZsnesOffset(layout::BattleHPCopy.at(2)) + std::size_t(i)] =
                static_cast<std::uint8_t>(written[i]);
    const QString difference = firstDifference(testing::readFile(testing::nativePath(m_w->path)), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    const auto* list = m_w->frm.findChild<ClickCombo*>(field);
    // Reads back from the combo or the box, whichever the row named.
    QCOMPARE(list ? list->currentText() : box(field)->text(), shownAfterSave);
}

void LoadSaveTest::loadFailureChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    // Rows: a missing file, a 100-byte file too short to be a save state, and a folder.
    QTest::addColumn<QByteArray>("content");  // empty: no such file is made
    QTest::newRow("missing file") << "missing.zst" << QByteArray();
    QTest::newRow("short file") << "short.zst" << QByteArray(100, 'x');
    QTest::newRow("a folder") << "folder.zs1" << QByteArray("/");
}

void LoadSaveTest::loadFailureChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    const QString bad = m_w->filePath(file);
    // "/" marks the folder row, which makes a directory at the path; empty content writes nothing,
    // which leaves the file missing.
    if (content == "/")
        QVERIFY(QDir().mkdir(bad));
    else if (!content.isEmpty())
        QVERIFY(testing::writeFile(testing::nativePath(bad), Bytes(content.begin(), content.end())));

    // The good file is loaded and edited first, so the test can tell whether the failed load drops
    // the edits.
    m_w->load();
    box("txtMoney")->setText("77");
    box("txtLevel")->setText("9");
    const EditorState before = m_w->frm.characterPage().state();

    m_w->load(bad);
    // Exactly one message, and it must name the bad file.
    QCOMPARE(m_w->errors.size(), 1);
    QVERIFY2(m_w->errors[0].contains(file), qPrintable(m_w->errors[0]));
    // The window keeps its old file name, so the next save still goes to the good file.
    QCOMPARE(m_w->frm.fileName(), m_w->path);
    QCOMPARE(box("txtMoney")->text(), QStringLiteral("77"));
    QCOMPARE(box("txtLevel")->text(), QStringLiteral("9"));
    QCOMPARE(box("txtBHP(0)")->text(), QStringLiteral("-1"));
    const EditorState& after = m_w->frm.characterPage().state();
    QVERIFY(after.Slots == before.Slots);
    QVERIFY(after.Working == before.Working);
    QCOMPARE(after.SelectedCharacter, before.SelectedCharacter);
    // The failed load leaves the good file on disk as it was.
    QVERIFY(firstDifference(testing::readFile(testing::nativePath(m_w->path)), stateBytes()).isEmpty());
}

void LoadSaveTest::saveFailureKeepsFileAndWindow_data()
{
    // clang-format off
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // "read-only" and "removed" alter the file after the load; an empty value leaves it alone, and
    // the refusal then comes from the field's text.
    QTest::addColumn<QString>("trouble");  // what happens to the file after the load
    QTest::addColumn<QString>("named");    // what the message must name

    QTest::newRow("read-only file") << "txtMoney" << "5" << "read-only" << "party.zst";
    QTest::newRow("file gone") << "txtMoney" << "5" << "removed" << "party.zst";
    // 1e999 overflows any number type and -5 is below Money's range; both must be refused and
    // named.
    QTest::newRow("money beyond any number") << "txtMoney" << "1e999" << "" << "Money";
    QTest::newRow("negative money") << "txtMoney" << "-5" << "" << "Money";
    // Unlike Coarl, which is clamped to 255, hours above a byte make the save refuse.
    QTest::newRow("hours beyond a byte") << "txtHours" << "300" << "" << "hours";
    // clang-format on
}

void LoadSaveTest::saveFailureKeepsFileAndWindow()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, trouble);
    QFETCH(QString, named);

    m_w->load();
    box(field)->setText(text);
    box("txtLevel")->setText("9");
    // The file changes only after the load, so the window holds a file it can no longer write.
    if (trouble == "read-only")
        QVERIFY(QFile::setPermissions(m_w->path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (trouble == "removed")
        QVERIFY(QFile::remove(m_w->path));
    // The disk content before the save, which the failed save must leave unchanged.
    const Bytes before = testing::readFile(testing::nativePath(m_w->path));

    m_w->save();
    QCOMPARE(m_w->errors.size(), 1);
    QVERIFY2(m_w->errors[0].contains(named, Qt::CaseInsensitive), qPrintable(m_w->errors[0]));
    QVERIFY(firstDifference(testing::readFile(testing::nativePath(m_w->path)), before).isEmpty());
    // The save must not create the removed file anew.
    QCOMPARE(QFile::exists(m_w->path), trouble != "removed");
    // The typed text stays in the window, so no edit is lost to the failure.
    QCOMPARE(box(field)->text(), text);
    QCOMPARE(box("txtLevel")->text(), QStringLiteral("9"));
    QCOMPARE(m_w->frm.fileName(), m_w->path);
}

void LoadSaveTest::cancelledLoadChangesNothing()
{
    m_w->load();
    box("txtMoney")->setText("5");
    box("txtLevel")->setText("7");
    const EditorState before = m_w->frm.characterPage().state();

    // A cancelled load shows no error and leaves file name, edits and state as they were.
    m_w->cancelLoad();
    QCOMPARE(m_w->errors, QStringList());
    QCOMPARE(m_w->frm.fileName(), m_w->path);
    QCOMPARE(box("txtMoney")->text(), QStringLiteral("5"));
    QCOMPARE(box("txtLevel")->text(), QStringLiteral("7"));
    QVERIFY(m_w->frm.characterPage().state().Working == before.Working);
    QVERIFY(m_w->frm.characterPage().state().Slots == before.Slots);
    // None of the edits reached the disk.
    QVERIFY(firstDifference(testing::readFile(testing::nativePath(m_w->path)), stateBytes()).isEmpty());
}

void LoadSaveTest::saveBeforeAnyLoadWritesNothing()
{
    box("txtMoney")->setText("5");
    const QDateTime modified = QFileInfo(m_w->path).lastModified();
    m_w->save();
    QCOMPARE(m_w->errors, QStringList());
    // With nothing loaded the window has no file name, and the save must neither write nor report
    // anything.
    QVERIFY(m_w->frm.fileName().isEmpty());
    // The folder still holds only party.zst, hidden files included, so no backup or other file
    // appeared.
    QCOMPARE(QFileInfo(m_w->path).dir().entryList(QDir::Files | QDir::Hidden), QStringList{"party.zst"});
    QCOMPARE(QFileInfo(m_w->path).lastModified(), modified);
}

void LoadSaveTest::firstSaveOfEachFileKeepsItsBackup()
{
    // The backup's path is the file's path plus ".bak".
    const QString backup = m_w->path + ".bak";
    m_w->load();
    box("txtHours")->setText("300");  // refused: no backup either
    m_w->save();
    // errors gathers messages over the whole test, so a count still at 1 after later saves means
    // those saves raised none.
    QCOMPARE(m_w->errors.size(), 1);
    QVERIFY(!QFile::exists(backup));

    box("txtHours")->setText("3");
    m_w->save();
    QCOMPARE(m_w->errors.size(), 1);
    // The first successful save kept the file as it was loaded.
    QVERIFY(firstDifference(testing::readFile(testing::nativePath(backup)), stateBytes()).isEmpty());
    const Bytes firstSave = testing::readFile(testing::nativePath(m_w->path));

    // Later saves of the same file in this run leave the backup as the file stood at first.
    box("txtMoney")->setText("77");
    m_w->save();
    QCOMPARE(m_w->errors.size(), 1);
    // The file changed, yet the backup still holds the first state.
    QVERIFY(testing::readFile(testing::nativePath(m_w->path)) != firstSave);
    QVERIFY(firstDifference(testing::readFile(testing::nativePath(backup)), stateBytes()).isEmpty());

    // Another file's first save keeps its own backup.
    const QString other = m_w->filePath("other.zs1");
    QVERIFY(testing::writeFile(testing::nativePath(other), savedWithoutEdit(stateBytes())));
    m_w->load(other);
    box("txtHours")->setText("4");  // a save of the same bytes writes nothing, and keeps no backup
    m_w->save();
    QCOMPARE(m_w->errors.size(), 1);
    // The other file's backup holds that file as loaded, apart from party.zst's.
    QVERIFY(firstDifference(testing::readFile(testing::nativePath(other + ".bak")),
                            savedWithoutEdit(stateBytes()))
                .isEmpty());
}

void LoadSaveTest::ctrlSReachesSaveFromAnyControl_data()
{
    QTest::addColumn<QString>("focused");
    // One row per named control, of several kinds; Ctrl+S must save from whichever one holds
    // focus.
    for (const char* name : {"txtName", "cboFace", "chkFloat", "tbsOptions", "tbsOptions1", "txtEHP(3)"})
        QTest::newRow(name) << QString(name);
}

void LoadSaveTest::ctrlSReachesSaveFromAnyControl()
{
    QFETCH(QString, focused);
    m_w->load();
    QVERIFY(testing::writeFile(testing::nativePath(m_w->path),
                               stateBytes()));  // the save will show in the second battle HP copy

    // The window must be shown and active before focus can land; the check after setFocus confirms
    // it did.
    QVERIFY(m_w->showActive());
    auto* w = m_w->frm.findChild<QWidget*>(focused);
    QVERIFY(w);
    w->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), w);
    // Sends press and release of Ctrl+S to the focused control; the save must be reached from
    // there.
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_w->errors, QStringList());
    const QString difference =
        firstDifference(testing::readFile(testing::nativePath(m_w->path)), savedWithoutEdit(stateBytes()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// The reload after a save is what the next save compares with: it asks nothing.
void LoadSaveTest::ownSaveIsNotAChangeOnDisk()
{
    m_w->load();
    box("txtHours")->setText("5");
    m_w->save();
    box("txtHours")->setText("6");
    m_w->save();
    box("txtMoney")->setText("7");
    m_w->save();
    QCOMPARE(m_w->questions, QStringList());
    QCOMPARE(m_w->errors, QStringList());
    // Hours end at 6 from the second save, and Money's low byte at 7 from the third.
    QCOMPARE(m_w->fileBytes()[testing::ZsnesOffset(layout::PlayHours)], std::uint8_t{6});
    QCOMPARE(m_w->fileBytes()[testing::ZsnesOffset(layout::Money)], std::uint8_t{7});
}

// A file whose name leaves no room for ".bak" is saved; the window says once that it has no
// backup, and why.
void LoadSaveTest::saveWithoutABackupSaysSoOnce()
{
#ifdef _WIN32
    QSKIP("a backup's name past 255 bytes is Linux's limit; Windows counts 255 UTF-16 units, and its paths "
          "end at 260");
#endif
    // 248 letters plus ".zst" make 252 bytes; ".bak" would make 256, one past the 255-byte name
    // limit, so the file fits but its backup cannot.
    const QString name = QString(248, QChar('n')) + QStringLiteral(".zst");
    const QString path = m_w->filePath(name);
    QVERIFY(testing::writeFile(testing::nativePath(path), stateBytes()));
    m_w->load(path);
    box("txtHours")->setText("5");
    m_w->save();
    // One message, under the title Save.
    QCOMPARE(m_w->titles, QStringList{"Save"});
    QCOMPARE(
        m_w->errors,
        QStringList{"\"" + path + "\" was saved, but no backup of it could be kept: its name is too long."});
    // The file is saved whole.
    QCOMPARE(m_w->fileBytes().size(), stateBytes().size());
    QCOMPARE(testing::readFile(testing::nativePath(path))[testing::ZsnesOffset(layout::PlayHours)],
             std::uint8_t{5});
    box("txtHours")->setText("6");
    m_w->save();
    // The second save adds no message: the missing backup is told once.
    QCOMPARE(m_w->errors.size(), 1);
    QCOMPARE(testing::readFile(testing::nativePath(path))[testing::ZsnesOffset(layout::PlayHours)],
             std::uint8_t{6});
}

// The flush of the folder after the new file took the name fails: the file holds the new
// bytes, and the window says that they are saved but may not be permanent, and where the
// state from before is.
void LoadSaveTest::saveNotMadePermanentSaysSo()
{
    // failure returns an errno to inject for a system call, or 0 to let it run; after the first
    // exchange every fsync fails with EIO.
    class FolderFlushFails : public sys::FaultPlan {
    public:
        int failure(sys::Call call) override
        {
            exchanged = exchanged || call == sys::Call::Exchange;
            return exchanged && call == sys::Call::Fsync ? EIO : 0;
        }
        // The backup's name and the file's are given by exchanges, with no flush between.
        bool exchanged = false;
    } plan;
    m_w->load();
    box("txtHours")->setText("5");
    // Active only for the save and cleared right after, so later reads and cleanup meet no faults.
    sys::setFaultPlan(&plan);
    m_w->save();
    sys::setFaultPlan(nullptr);
    QCOMPARE(m_w->titles, QStringList{"Save"});
    QCOMPARE(m_w->errors,
             QStringList{"\"" + m_w->path +
                         "\" was saved, but making it permanent failed: the disk reported an error. The "
                         "state from before the save is in \"" +
                         m_w->path + ".bak\"."});
    QCOMPARE(m_w->fileBytes()[testing::ZsnesOffset(layout::PlayHours)], std::uint8_t{5});
    // The backup still holds the state from before the save.
    QVERIFY(
        firstDifference(testing::readFile(testing::nativePath(m_w->path + ".bak")), stateBytes()).isEmpty());
}

// A name that leaves no room for ".bak" is saved with no backup, and the flush of the folder
// after the new file took the name fails: one message says both.
void LoadSaveTest::saveNotMadePermanentWithoutABackupSaysBoth()
{
#ifdef _WIN32
    QSKIP("a backup's name past 255 bytes is Linux's limit; Windows counts 255 UTF-16 units, and its paths "
          "end at 260");
#endif
    class FolderFlushFails : public sys::FaultPlan {
    public:
        int failure(sys::Call call) override
        {
            renamed = renamed || call == sys::Call::Exchange;
            return renamed && call == sys::Call::Fsync ? EIO : 0;
        }
        bool renamed = false;  // no backup: the file's name is the only exchange
    } plan;
    // The same 252-byte name, so no backup can be kept.
    const QString name = QString(248, QChar('n')) + QStringLiteral(".zst");
    const QString path = m_w->filePath(name);
    QVERIFY(testing::writeFile(testing::nativePath(path), stateBytes()));
    m_w->load(path);
    box("txtHours")->setText("5");
    sys::setFaultPlan(&plan);
    m_w->save();
    sys::setFaultPlan(nullptr);
    QCOMPARE(m_w->titles, QStringList{"Save"});
    // Both troubles go into a single message under one title.
    QCOMPARE(m_w->errors, QStringList{"\"" + path +
                                      "\" was saved, but making it permanent failed: the disk reported an "
                                      "error, and no backup of it could be kept: its name is too long."});
    QCOMPARE(testing::readFile(testing::nativePath(path))[testing::ZsnesOffset(layout::PlayHours)],
             std::uint8_t{5});
}

// Defines main, which runs every private slot; the test defined after it is still a slot, since
// the class declares it.
QTEST_MAIN(LoadSaveTest)
// The emulator saves between the save and its read-back: the window says so once, every page
// shows the emulator's state (the shown character too, not the working copy of the loaded
// one), and the next Ctrl+S asks before writing over it.
void LoadSaveTest::emulatorSaveRightAfterTheSaveIsShownAndAskedAbout()
{
    // Writes to the file as another program would, at the moment the save reads its file back.
    class EmulatorAfterTheSave : public sys::FaultPlan {
    public:
        explicit EmulatorAfterTheSave(std::function<void()> save) : m_save(std::move(save)) {}
        int failure(sys::Call call) override
        {
            // The file's name is given last; the read-back opens the file next.
            if (call == sys::Call::Exchange)
                ++m_exchanges;
            // The second exchange is the file's own name, after the backup's; m_done lets the
            // write happen only once.
            if (call == sys::Call::Open && m_exchanges == 2 && !m_done) {
                m_done = true;
                // The plan steps aside while the callback writes, so the callback's own opens and
                // exchanges are not counted, then puts itself back.
                sys::setFaultPlan(nullptr);
                m_save();
                sys::setFaultPlan(this);
            }
            // It never fails a call.
            return 0;
        }

    private:
        std::function<void()> m_save;
        int m_exchanges = 0;
        bool m_done = false;
    };
    // File offset of slot 1's level, the character shown.
    const std::size_t level = testing::ZsnesOffset(layout::slotOffset(1) + layout::record::Level);
    m_w->load();
    QCOMPARE(box("txtLevel")->text(), QStringLiteral("42"));
    box("txtHours")->setText("5");
    // Sets level 61 in the file as the save left it, hours 5 included.
    EmulatorAfterTheSave plan([&] {
        Bytes bytes = m_w->fileBytes();
        bytes[level] = 61;
        QVERIFY(testing::writeFile(testing::nativePath(m_w->path), bytes));
    });
    sys::setFaultPlan(&plan);
    m_w->save();
    sys::setFaultPlan(nullptr);
    QCOMPARE(m_w->errors.size(), 1);
    QVERIFY2(m_w->errors[0].contains("the file changed right after the save"), qPrintable(m_w->errors[0]));
    // The page shows the disk's level, not the 42 of the loaded working copy.
    QCOMPARE(box("txtLevel")->text(), QStringLiteral("61"));
    QCOMPARE(m_w->fileBytes()[level], std::uint8_t{61});
    // So far the change is only reported, not asked about.
    QCOMPARE(m_w->questions, QStringList());

    // With saveOver false the overwrite question is declined.
    m_w->saveOver = false;
    m_w->save();
    QCOMPARE(m_w->questions.size(), 1);
    QVERIFY2(m_w->questions[0].startsWith("Save: \"" + m_w->path + "\" has changed on disk"),
             qPrintable(m_w->questions[0]));
    // Declining keeps the file as the other writer left it.
    QCOMPARE(m_w->fileBytes()[level], std::uint8_t{61});
    QCOMPARE(m_w->fileBytes()[testing::ZsnesOffset(layout::PlayHours)], std::uint8_t{5});
    // Declining adds no further message.
    QCOMPARE(m_w->errors.size(), 1);
}

#include "test_load_save.moc"
