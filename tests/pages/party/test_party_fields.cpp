// The party-wide text fields: clamping as typed and as loaded, every field to its bytes
// and back, and texts that do not fit refused at File, Save.

#include <QComboBox>
#include <QTest>

#include "document/layout.h"
#include "harness/editor_window.h"
#include "widgets/limited_line_edit.h"

using namespace tessaril;
using namespace tessaril::testing;
namespace L = tessaril::layout;

namespace {

// Types `keys` into the field as the user does; '\b' is a Backspace.
void type(LimitedLineEdit* field, const QString& keys)
{
    // The field takes focus first, as it would when the user clicks into it, before any key
    // reaches it.
    field->setFocus();
    for (const QChar key : keys) {
        // Each character goes as its own key event, so a field that clamps at every keystroke sees
        // each partial text, such as "3", then "30", then "300".
        if (key == '\b')
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, QString(key));
    }
}

// Empties the field with Ctrl+A and Delete, so the emptying goes through the same key handling as
// typing does.
void clearByKeyboard(LimitedLineEdit* field)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
}

// Reads a little-endian word, low byte first: bytes 0x28, 0x23 give 0x2328, which is 9000.
std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Adds a third byte above the word: bytes FF FF 01 give 0x01FFFF, which is 131071.
std::uint32_t value24At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return wordAt(bytes, offset) | (std::uint32_t(bytes[offset + 2]) << 16);
}

}  // namespace

// Each test opens its own editor window and loads the generated save state first, so no test
// depends on another.
class TestPartyFields : public QObject {
    Q_OBJECT
private slots:
    void typedTexts_data();
    void typedTexts();
    void loadedBytes_data();
    void loadedBytes();
    void everyFieldToItsBytesAndBack();
    void clothesListKeptWhenTheByteHasNoEntry();
    void textsThatDoNotFitAreRefused_data();
    void textsThatDoNotFitAreRefused();
};

void TestPartyFields::typedTexts_data()
{
    // clang-format off
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");

    // The Minutes and Seconds rows expect a value above 59 to show 59 and a negative one to show
    // 0, while "00" keeps its two zeros.
    QTest::newRow("minutes above 59 become 59") << "txtMinutes" << "75" << "59";
    QTest::newRow("seconds above 59 become 59") << "txtSeconds" << "99" << "59";
    QTest::newRow("minutes below 0 become 0") << "txtMinutes" << "-1" << "0";
    QTest::newRow("seconds 59 stay") << "txtSeconds" << "59" << "59";
    QTest::newRow("minutes 00 stay") << "txtMinutes" << "00" << "00";
    QTest::newRow("timer 1 above 255 becomes 255") << "txtBTime(0)" << "300" << "255";
    // A text that is not a number is left alone; the timer rows clamp only numbers above 255 or
    // below 0.
    QTest::newRow("timer 2 with a letter stays as typed") << "txtBTime(1)" << "12a" << "12a";
    QTest::newRow("timer 3 at 255 stays") << "txtBTime(2)" << "255" << "255";
    QTest::newRow("timer 4 below 0 becomes 0") << "txtBTime(3)" << "-5" << "0";
    QTest::newRow("Coarl above 255 becomes 255") << "txtCoarl" << "300" << "255";
    // After "300" becomes 255, the next "0" makes "2550", which this row expects to clamp to 255
    // again.
    QTest::newRow("Coarl clamps again at every key") << "txtCoarl" << "3000" << "255";
    QTest::newRow("Coarl below 0 becomes 0") << "txtCoarl" << "-5" << "0";
    // &H1FF is 511, so a hexadecimal text is clamped like a decimal one.
    QTest::newRow("Coarl in hexadecimal above 255") << "txtCoarl" << "&H1FF" << "255";
    // Typing 7 and then a Backspace leaves an empty text, and this row expects it to stay empty
    // rather than turn into 0.
    QTest::newRow("Coarl emptied stays empty") << "txtCoarl" << "7\b" << "";
    QTest::newRow("hours take any two characters") << "txtHours" << "99" << "99";
    QTest::newRow("morph power is not clamped") << "txtMorph" << "-5" << "-5";
    // clang-format on
}

void TestPartyFields::typedTexts()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    EditorWindow w;
    w.load();
    auto* box = w.control<LimitedLineEdit>(field);
    // The field already shows the loaded value, so it is cleared first; otherwise the keys would
    // be added to the old text.
    clearByKeyboard(box);
    type(box, keys);
    QCOMPARE(box->text(), shown);
}

void TestPartyFields::loadedBytes_data()
{
    // clang-format off
    QTest::addColumn<qulonglong>("offset");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("saved");

    // Each row puts one byte into the loaded work RAM; "saved" is the byte the file should hold
    // after File, Save.
    QTest::newRow("minutes 75 show 59 and save as 59") << qulonglong(L::PlayMinutes) << 75 << "txtMinutes"
                                                        << "59" << 59;
    QTest::newRow("seconds 200 show 59") << qulonglong(L::PlaySeconds) << 200 << "txtSeconds" << "59" << 59;
    QTest::newRow("minutes 59 stay") << qulonglong(L::PlayMinutes) << 59 << "txtMinutes" << "59" << 59;
    QTest::newRow("seconds 0 stay") << qulonglong(L::PlaySeconds) << 0 << "txtSeconds" << "0" << 0;
    // Hours and morph power show 200 as loaded, unlike minutes and seconds, which clamp to 59.
    QTest::newRow("hours 200 are not clamped") << qulonglong(L::PlayHours) << 200 << "txtHours" << "200"
                                               << 200;
    QTest::newRow("timer 255 fits") << qulonglong(L::BattleTimer.at(2)) << 255 << "txtBTime(2)" << "255"
                                    << 255;
    QTest::newRow("Coarl 255 fits") << qulonglong(L::Coarl) << 255 << "txtCoarl" << "255" << 255;
    QTest::newRow("morph power 200 is not clamped") << qulonglong(L::MorphPower) << 200 << "txtMorph"
                                                    << "200" << 200;
    // clang-format on
}

void TestPartyFields::loadedBytes()
{
    QFETCH(qulonglong, offset);
    QFETCH(int, byte);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(int, saved);
    auto bytes = MakeSaveStateBytes();
    // Only the byte at this offset differs from the generated save, so any other change would come
    // from the editor.
    WorkRamOf(bytes)[offset] = static_cast<std::uint8_t>(byte);
    EditorWindow w(bytes);
    w.load();
    QCOMPARE(w.control<LimitedLineEdit>(field)->text(), shown);
    w.save();
    QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    // A clamped value is written back clamped, so a loaded 75 minutes reaches the file as 59.
    QCOMPARE(int(WorkRamOf(w.fileBytes())[offset]), saved);
    // The save is followed by a reload, which must show the same clamped text again.
    QCOMPARE(w.control<LimitedLineEdit>(field)->text(), shown);
}

void TestPartyFields::everyFieldToItsBytesAndBack()
{
    // Each field gets a value of its own, so a field read into the wrong place shows.
    struct FieldValue {
        QString field;
        std::size_t offset;
        int width;  // 1 byte, 2 word, 3 24-bit
        int value;
    };
    // The widths give how many bytes each field holds; Money 131071 and Steps 9999999 both fit in
    // 24 bits, whose top is 16777215.
    std::vector<FieldValue> values{
        {"txtMoney", L::Money, 3, 131071},     {"txtSteps", L::Steps, 3, 9999999},
        {"txtHours", L::PlayHours, 1, 99},     {"txtMinutes", L::PlayMinutes, 1, 58},
        {"txtSeconds", L::PlaySeconds, 1, 57}, {"txtMorph", L::MorphPower, 1, 98},
        {"txtCoarl", L::Coarl, 1, 254},
    };
    // Each of the four characters gets an HP, an MP and a timer; the negative MP values check that
    // words are stored signed.
    for (int i = 0; i < 4; ++i) {
        values.push_back({QStringLiteral("txtBHP(%1)").arg(i), L::BattleHP.at(i), 2, 9000 + i});
        values.push_back({QStringLiteral("txtBMP(%1)").arg(i), L::BattleMP.at(i), 2, -100 - i});
        values.push_back({QStringLiteral("txtBTime(%1)").arg(i), L::BattleTimer.at(i), 1, 200 + i});
    }
    // The sixth enemy gets -1, which must come back from the two bytes 0xFF 0xFF.
    for (int i = 0; i < 6; ++i)
        values.push_back({QStringLiteral("txtEHP(%1)").arg(i), L::EnemyHP.at(i), 2, i == 5 ? -1 : 8000 + i});

    EditorWindow w;
    w.load();
    for (const FieldValue& v : values) {
        auto* box = w.control<LimitedLineEdit>(v.field);
        clearByKeyboard(box);
        type(box, QString::number(v.value));
    }
    w.save();
    QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    const auto bytes = w.fileBytes();
    const auto workRam = WorkRamOf(bytes);
    for (const FieldValue& v : values) {
        // Words are read as signed 16-bit, so -100 stored as 0xFF9C compares equal to -100.
        const int stored = v.width == 1   ? workRam[v.offset]
                           : v.width == 2 ? std::int16_t(wordAt(workRam, v.offset))
                                          : int(value24At(workRam, v.offset));
        QVERIFY2(stored == v.value, qPrintable(QStringLiteral("%1 stored %2").arg(v.field).arg(stored)));
    }
    // The save must write each battle HP to its copy as well, so the two words match.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(wordAt(workRam, L::BattleHPCopy.at(i)), wordAt(workRam, L::BattleHP.at(i)));

    // The reload shows the same values; so does a fresh load of the file.
    for (const FieldValue& v : values)
        QCOMPARE(w.control<LimitedLineEdit>(v.field)->text(), QString::number(v.value));
    // A second window loads the saved bytes from scratch, so values that only survive inside the
    // first window's state would show here.
    EditorWindow again(bytes);
    again.load();
    for (const FieldValue& v : values)
        QCOMPARE(again.control<LimitedLineEdit>(v.field)->text(), QString::number(v.value));
}

void TestPartyFields::clothesListKeptWhenTheByteHasNoEntry()
{
    auto soldier = MakeSaveStateBytes();
    WorkRamOf(soldier)[L::LockeClothes] = 0x28;
    auto unknown = MakeSaveStateBytes();
    WorkRamOf(unknown)[L::LockeClothes] = 0x07;

    EditorWindow w(unknown);
    w.load();
    auto* cboLocke = w.control<QComboBox>("cboLocke");
    // 0x07 has no entry in the list, so nothing is selected.
    QCOMPARE(cboLocke->currentIndex(), -1);
    w.save();
    QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    QCOMPARE(int(WorkRamOf(w.fileBytes())[L::LockeClothes]),
             0x07);  // no entry shown: the byte is not written

    // 0x28 is 40, which matches the "40-Soldier" entry, so this file gives the list a real
    // selection.
    const QString second = w.filePath("soldier.zs2");
    QVERIFY(writeFile(nativePath(second), soldier));
    w.load(second);
    QCOMPARE(cboLocke->currentText(), QStringLiteral("40-Soldier"));

    // A byte without an entry leaves the list as it is, and the save writes what it shows.
    w.load();
    // Loading the byte without an entry keeps the earlier selection rather than clearing it.
    QCOMPARE(cboLocke->currentText(), QStringLiteral("40-Soldier"));
    w.save();
    QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    // The save writes the entry the list shows, 40, over the 0x07 that the file held.
    QCOMPARE(int(WorkRamOf(w.fileBytes())[L::LockeClothes]), 0x28);
}

void TestPartyFields::textsThatDoNotFitAreRefused_data()
{
    // clang-format off
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("named");  // what the message calls the field

    QTest::newRow("hours below 0") << "txtHours" << "-1" << "Time (hours)";
    QTest::newRow("morph power below 0") << "txtMorph" << "-5" << "Morph Power";
    // Exponent texts such as 1E10 are numbers that lie far outside what the field's bytes can
    // hold.
    QTest::newRow("battle HP beyond a word") << "txtBHP(1)" << "1E10" << "HP of Chr #2";
    QTest::newRow("battle MP below a word") << "txtBMP(3)" << "-1E9" << "MP of Chr #4";
    QTest::newRow("enemy HP beyond a word") << "txtEHP(5)" << "9E99" << "HP #6";
    QTest::newRow("money beyond 24 bits") << "txtMoney" << "1E9" << "Money";
    QTest::newRow("steps below 0") << "txtSteps" << "-1" << "Steps";
    // clang-format on
}

void TestPartyFields::textsThatDoNotFitAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, named);
    EditorWindow w;
    w.load();
    const auto before = w.fileBytes();
    auto* box = w.control<LimitedLineEdit>(field);
    clearByKeyboard(box);
    type(box, keys);
    // The field takes the text as typed; the refusal comes only at File, Save.
    QCOMPARE(box->text(), keys);
    w.save();
    // Exactly one error is reported, and it must name the field the way the message does.
    QCOMPARE(w.errors.size(), 1);
    QVERIFY2(w.errors.first().contains(named), qPrintable(w.errors.first()));
    // A refused save leaves the file's bytes exactly as they were before.
    QVERIFY(w.fileBytes() == before);
    QCOMPARE(box->text(), keys);  // nothing was reloaded over the user's text
}

QTEST_MAIN(TestPartyFields)
#include "test_party_fields.moc"
