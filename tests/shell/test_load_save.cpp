// File, Load and File, Save through the real window on a generated save state.
#include <QtTest>

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/layout.h"
#include "fixture/save_state_fixture.h"
#include "pages/character/character_page.h"
#include "shell/frm_editor.h"
#include "shell/widgets/click_combo.h"
#include "shell/widgets/limited_line_edit.h"

using namespace tessaril;
using Bytes = std::vector<std::uint8_t>;

namespace {

void putWord(Bytes& bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The generated state with a few values that show how the window renders them.
Bytes stateBytes()
{
    Bytes b = testing::MakeSaveStateBytes();
    putWord(b, layout::Money, 0xFFFF);
    b[layout::Money + 2] = 0x01;                  // shows 131071
    putWord(b, layout::BattleHP.at(0), 0xFFFF);  // shows -1
    b[layout::PlayMinutes] = 69;                 // shows 59: the field keeps minutes within 0..59
    b[layout::PlaySeconds] = 30;
    b[layout::LockeClothes] = 0x28;              // "40-Soldier"
    b[layout::slotOffset(1) + layout::record::Level] = 42;
    putWord(b, layout::slotOffset(1) + layout::record::HPL, 999);
    return b;
}

// What a save with no edit leaves: the second copy of the battle HP takes the first, and the
// minutes the field corrected on load.
Bytes savedWithoutEdit(Bytes b)
{
    for (std::size_t i = 0; i < layout::BattleHP.count; ++i) {
        b[layout::BattleHPCopy.at(i)] = b[layout::BattleHP.at(i)];
        b[layout::BattleHPCopy.at(i) + 1] = b[layout::BattleHP.at(i) + 1];
    }
    b[layout::PlayMinutes] = 59;
    return b;
}

QString firstDifference(const Bytes& actual, const Bytes& expected)
{
    if (actual.size() != expected.size())
        return QString("length %1, expected %2").arg(actual.size()).arg(expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return QString("byte 0x%1 is 0x%2, expected 0x%3")
                .arg(i, 4, 16, QChar('0')).arg(actual[i], 2, 16, QChar('0')).arg(expected[i], 2, 16, QChar('0'));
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
    void ctrlSReachesSaveFromAnyControl_data();
    void ctrlSReachesSaveFromAnyControl();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    static void write(const QString& file, const Bytes& bytes);
    static Bytes read(const QString& file);
    LimitedLineEdit* box(const QString& name) const { return m_window->findChild<LimitedLineEdit*>(name); }
    void load(const QString& file);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<frmEditor> m_window;
    std::optional<QString> m_chosen;  // what the open dialog answers
    QStringList m_errors;
    QString m_state;                  // the loaded state file
};

void LoadSaveTest::write(const QString& file, const Bytes& bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())), qint64(bytes.size()));
}

Bytes LoadSaveTest::read(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    return Bytes(data.begin(), data.end());
}

void LoadSaveTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_state = path("party.zst");
    write(m_state, stateBytes());

    m_window = std::make_unique<frmEditor>();
    m_errors.clear();
    Dialogs dialogs;
    dialogs.openSaveState = [this](QWidget*) { return m_chosen; };
    dialogs.showError = [this](QWidget*, const QString&, const QString& text) { m_errors << text; };
    m_window->setDialogs(dialogs);
}

void LoadSaveTest::cleanup()
{
    m_window.reset();
    if (m_dir)
        QFile::setPermissions(m_state, QFile::ReadOwner | QFile::WriteOwner);
    m_dir.reset();
}

void LoadSaveTest::load(const QString& file)
{
    m_chosen = file;
    m_window->mnuFileLoad_Click();
}

void LoadSaveTest::loadShowsTheFileAndSaveKeepsEveryOtherByte()
{
    load(m_state);
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_window->fileName(), m_state);
    QCOMPARE(box("txtMoney")->text(), QStringLiteral("131071"));
    QCOMPARE(box("txtBHP(0)")->text(), QStringLiteral("-1"));
    QCOMPARE(box("txtMinutes")->text(), QStringLiteral("59"));
    QCOMPARE(box("txtSeconds")->text(), QStringLiteral("30"));
    QCOMPARE(m_window->findChild<ClickCombo*>("cboLocke")->currentText(), QStringLiteral("40-Soldier"));
    QCOMPARE(box("txtLevel")->text(), QStringLiteral("42"));
    QCOMPARE(box("txtHPL")->text(), QStringLiteral("999"));
    QCOMPARE(m_window->characterPage().state().SelectedCharacter, 1);

    m_window->mnuFileSave_Click();
    QCOMPARE(m_errors, QStringList());
    const QString difference = firstDifference(read(m_state), savedWithoutEdit(stateBytes()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(box("txtMinutes")->text(), QStringLiteral("59"));

    // A second save with no edit writes the same bytes again.
    m_window->mnuFileSave_Click();
    QVERIFY(firstDifference(read(m_state), savedWithoutEdit(stateBytes())).isEmpty());
}

void LoadSaveTest::saveWritesTheEditedField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shownAfterSave");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("money, three bytes low first, shown as the file now holds it")
        << "txtMoney" << "0012345" << "12345" << int(layout::Money) << QByteArray("\x39\x30\x00", 3);
    QTest::newRow("battle HP -2 into a word")
        << "txtBHP(2)" << "-2" << "-2" << int(layout::BattleHP.at(2)) << QByteArray("\xFE\xFF", 2);
    QTest::newRow("Coarl above a byte is kept at 255")
        << "txtCoarl" << "300" << "255" << int(layout::Coarl) << QByteArray("\xFF", 1);
    QTest::newRow("level of the shown character")
        << "txtLevel" << "7" << "7" << int(layout::slotOffset(1) + layout::record::Level) << QByteArray("\x07", 1);
    QTest::newRow("clothes from the list")
        << "cboLocke" << "48-Merchant" << "48-Merchant" << int(layout::LockeClothes) << QByteArray("\x30", 1);
}

void LoadSaveTest::saveWritesTheEditedField()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, shownAfterSave);
    QFETCH(int, offset);
    QFETCH(QByteArray, written);

    load(m_state);
    if (auto* list = m_window->findChild<ClickCombo*>(field)) {
        list->setListIndex(list->findText(text));
    } else {
        QVERIFY(box(field));
        box(field)->setText(text);
    }
    m_window->mnuFileSave_Click();
    QCOMPARE(m_errors, QStringList());

    Bytes expected = savedWithoutEdit(stateBytes());
    for (int i = 0; i < written.size(); ++i)
        expected[std::size_t(offset + i)] = static_cast<std::uint8_t>(written[i]);
    if (field == "txtBHP(2)")  // the second copy follows the first
        for (int i = 0; i < written.size(); ++i)
            expected[layout::BattleHPCopy.at(2) + std::size_t(i)] = static_cast<std::uint8_t>(written[i]);
    const QString difference = firstDifference(read(m_state), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    const auto* list = m_window->findChild<ClickCombo*>(field);
    QCOMPARE(list ? list->currentText() : box(field)->text(), shownAfterSave);
}

void LoadSaveTest::loadFailureChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");  // empty: no such file is made
    QTest::newRow("missing file") << "missing.zst" << QByteArray();
    QTest::newRow("short file") << "short.zst" << QByteArray(100, 'x');
    QTest::newRow("a folder") << "folder.zs1" << QByteArray("/");
}

void LoadSaveTest::loadFailureChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    const QString bad = path(file);
    if (content == "/")
        QVERIFY(QDir().mkdir(bad));
    else if (!content.isEmpty())
        write(bad, Bytes(content.begin(), content.end()));

    load(m_state);
    box("txtMoney")->setText("77");
    box("txtLevel")->setText("9");
    const EditorState before = m_window->characterPage().state();

    load(bad);
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors[0].contains(file), qPrintable(m_errors[0]));
    QCOMPARE(m_window->fileName(), m_state);
    QCOMPARE(box("txtMoney")->text(), QStringLiteral("77"));
    QCOMPARE(box("txtLevel")->text(), QStringLiteral("9"));
    QCOMPARE(box("txtBHP(0)")->text(), QStringLiteral("-1"));
    const EditorState& after = m_window->characterPage().state();
    QVERIFY(after.Slots == before.Slots);
    QVERIFY(after.Working == before.Working);
    QCOMPARE(after.SelectedCharacter, before.SelectedCharacter);
    QVERIFY(firstDifference(read(m_state), stateBytes()).isEmpty());
}

void LoadSaveTest::saveFailureKeepsFileAndWindow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trouble");  // what happens to the file after the load
    QTest::addColumn<QString>("named");    // what the message must name

    QTest::newRow("read-only file") << "txtMoney" << "5" << "read-only" << "party.zst";
    QTest::newRow("file gone") << "txtMoney" << "5" << "removed" << "party.zst";
    QTest::newRow("money beyond any number") << "txtMoney" << "1e999" << "" << "Money";
    QTest::newRow("negative money") << "txtMoney" << "-5" << "" << "Money";
    QTest::newRow("hours beyond a byte") << "txtHours" << "300" << "" << "hours";
}

void LoadSaveTest::saveFailureKeepsFileAndWindow()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, trouble);
    QFETCH(QString, named);

    load(m_state);
    box(field)->setText(text);
    box("txtLevel")->setText("9");
    if (trouble == "read-only")
        QVERIFY(QFile::setPermissions(m_state, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (trouble == "removed")
        QVERIFY(QFile::remove(m_state));
    const Bytes before = read(m_state);

    m_window->mnuFileSave_Click();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors[0].contains(named, Qt::CaseInsensitive), qPrintable(m_errors[0]));
    QVERIFY(firstDifference(read(m_state), before).isEmpty());
    QCOMPARE(QFile::exists(m_state), trouble != "removed");
    QCOMPARE(box(field)->text(), text);
    QCOMPARE(box("txtLevel")->text(), QStringLiteral("9"));
    QCOMPARE(m_window->fileName(), m_state);
}

void LoadSaveTest::cancelledLoadChangesNothing()
{
    load(m_state);
    box("txtMoney")->setText("5");
    box("txtLevel")->setText("7");
    const EditorState before = m_window->characterPage().state();

    m_chosen.reset();
    m_window->mnuFileLoad_Click();
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_window->fileName(), m_state);
    QCOMPARE(box("txtMoney")->text(), QStringLiteral("5"));
    QCOMPARE(box("txtLevel")->text(), QStringLiteral("7"));
    QVERIFY(m_window->characterPage().state().Working == before.Working);
    QVERIFY(m_window->characterPage().state().Slots == before.Slots);
    QVERIFY(firstDifference(read(m_state), stateBytes()).isEmpty());
}

void LoadSaveTest::saveBeforeAnyLoadWritesNothing()
{
    box("txtMoney")->setText("5");
    const QDateTime modified = QFileInfo(m_state).lastModified();
    m_window->mnuFileSave_Click();
    QCOMPARE(m_errors, QStringList());
    QVERIFY(m_window->fileName().isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"party.zst"});
    QCOMPARE(QFileInfo(m_state).lastModified(), modified);
}

void LoadSaveTest::ctrlSReachesSaveFromAnyControl_data()
{
    QTest::addColumn<QString>("focused");
    for (const char* name : {"txtName", "cboFace", "chkFloat", "tbsOptions", "tbsOptions1", "txtEHP(3)"})
        QTest::newRow(name) << QString(name);
}

void LoadSaveTest::ctrlSReachesSaveFromAnyControl()
{
    QFETCH(QString, focused);
    load(m_state);
    write(m_state, stateBytes());  // the save will show in the second battle HP copy

    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* w = m_window->findChild<QWidget*>(focused);
    QVERIFY(w);
    w->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), w);
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_errors, QStringList());
    const QString difference = firstDifference(read(m_state), savedWithoutEdit(stateBytes()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_MAIN(LoadSaveTest)
#include "test_load_save.moc"
